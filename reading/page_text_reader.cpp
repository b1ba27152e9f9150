/*
 * Runs the page-text reader as a child process and turns its standard output into page texts,
 * paragraphs and messages. A reading goes start(), then confirmPageCount() or readWithoutView(),
 * which sends the line the reader needs before it writes pages. Output gathers in buffer_, and
 * takeOutput() cuts records off its front until one is incomplete or the reading ends. All parsing
 * hinges on end_: once it leaves Running, no further record is taken. Signals drive this in an
 * event loop, while waitForPage() drives the same path by blocking.
 */
#include "reading/page_text_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <algorithm>
#include <climits>

#include "reading/background_priority.h"
#include "reading/own_module_path.h"
#include "reading/page_text_protocol.h"

namespace reading {

QString PageTextReaderProgram() {
  QString name = QLatin1String(kPageTextReaderName);
#ifdef Q_OS_WIN
  name += QLatin1String(".exe");
#endif
  return QFileInfo(OwnModulePath()).dir().filePath(name);
}

// How long the window may go without asking for a page before the reader
// counts as unwaited for: pages asked for one after another come closer.
constexpr int kUnwaitedAfterMs = 50;

namespace {

// A record's first line is a word and at most two numbers.
constexpr qsizetype kMaxRecordLineBytes = 64;
// A page's text or a message: never more than the reader's memory budget.
constexpr qint64 kMaxRecordTextBytes = kMemoryBudgetBytes;
// Messages kept for the user; more say nothing new.
constexpr qsizetype kMaxNotices = 100;

// A count, index or length: decimal digits only, within an int.
std::optional<int> Count(const QByteArray& field) {
  // Ten digits hold INT_MAX (2147483647) and cannot overflow the 64-bit parse; "4294967296" passes
  // here and is turned down by the range check below.
  if (field.isEmpty() || field.size() > 10) return std::nullopt;
  for (const char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const qint64 value = field.toLongLong();
  return value <= INT_MAX ? std::optional<int>(int(value)) : std::nullopt;
}

}  // namespace

PageTextReader::PageTextReader(QObject* parent) : PageTextReader(PageTextReaderProgram(), parent) {}

PageTextReader::PageTextReader(QString program, QObject* parent) : QObject(parent), program_(std::move(program)) {
  backgroundSoon_.setSingleShot(true);
  backgroundSoon_.setInterval(kUnwaitedAfterMs);
  connect(&backgroundSoon_, &QTimer::timeout, this, &PageTextReader::readOnInBackground);
  timeBudget_.setSingleShot(true);
  connect(&timeBudget_, &QTimer::timeout, this, [this] {
    onePageOverBudget_ = true;
    finish(End::TimeBudget);
  });
  connect(&process_, &QProcess::readyReadStandardOutput, this, &PageTextReader::takeOutput);
  connect(&process_, &QProcess::finished, this, [this] {
    // Output may still be waiting when the process exits. An END record in it must be taken first,
    // or a complete reading would count as failed.
    takeOutput();
    // A process that ends without saying so ran out of memory or crashed.
    onePageOverBudget_ = end_ == End::Running;
    if (end_ == End::Running) finish(End::Failed);
  });
  // QProcess sends no finished() for a program that never started, so that case needs its own way
  // to End::Failed.
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart && end_ == End::Running) finish(End::Failed);
  });
}

PageTextReader::~PageTextReader() {
  // process_ outlives most other members during destruction, so its signals must not reach this
  // object any more.
  process_.disconnect(this);
  stop();
}

void PageTextReader::start(const QString& path, const QString& password) {
  // The old process must be gone before the state is cleared, or its late output would land in the
  // new reading.
  stop();
  pages_.clear();
  notices_.clear();
  recognised_.clear();
  unreadable_.clear();
  paragraphs_.clear();
  buffer_.clear();
  pageCount_ = -1;
  confirmedPageCount_ = -1;
  recognisingPage_ = -1;
  awaited_ = -1;
  backgroundSoon_.stop();
  end_ = End::Running;
  onePageOverBudget_ = false;
  started_ = true;
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  // Error output is dropped, so it can neither mix with the records nor fill a pipe that nobody
  // reads.
  process_.setStandardErrorFile(QProcess::nullDevice());
  if (cpuBudgetSeconds_ > 0) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kReadingCpuBudgetVariable), QString::number(cpuBudgetSeconds_));
    process_.setProcessEnvironment(environment);
  }
  process_.start(program_, paragraphsWanted_ ? QStringList{QLatin1String(kParagraphsOption), path} : QStringList{path});
  // QProcess holds this until the process is up. An empty password still sends its newline, the
  // empty line the protocol expects.
  process_.write(password.toUtf8() + '\n');
  timeBudget_.start(kTimeBudgetMs);
}

void PageTextReader::confirmPageCount(int viewPageCount) {
  confirmedPageCount_ = viewPageCount;
  process_.write(QByteArray::number(viewPageCount) + '\n');
  process_.closeWriteChannel();
}

void PageTextReader::readWithoutView() {
  // A negative count switches off the comparison made when the PAGES record arrives.
  confirmedPageCount_ = -1;
  process_.write(QByteArray(kNoViewPageCount) + '\n');
  process_.closeWriteChannel();
}

void PageTextReader::stop() {
  timeBudget_.stop();
  if (process_.state() != QProcess::NotRunning) {
    // Without the blocker, finished() would report this deliberate kill as a failed reading. For
    // the same reason stop() emits no progressed().
    const QSignalBlocker quiet(&process_);
    process_.kill();
    process_.waitForFinished(1000);
  }
  if (end_ == End::Running) end_ = End::NotStarted;
  started_ = false;
}

std::optional<QString> PageTextReader::page(int index) const {
  if (index < 0 || index >= pages_.size()) return std::nullopt;
  return pages_.at(index);
}

void PageTextReader::awaitPage(int index) {
  if (end_ != End::Running) return;
  if (index < pagesRead()) {
    // Asked for and already there: the window may have all it needs.
    if (awaited_ < 0) backgroundSoon_.start();
    return;
  }
  // The furthest page wins: waiting for 7 and then 3 keeps 7, since pages arrive in order.
  awaited_ = std::max(awaited_, index);
  backgroundSoon_.stop();
}

void PageTextReader::readOnInBackground() {
  if (awaited_ < 0 && end_ == End::Running) LowerProcessPriority(process_.processId());
}

std::optional<QString> PageTextReader::waitForPage(int index) {
  awaitPage(index);
  while (index >= pagesRead() && end_ == End::Running) {
    // The timer cannot fire while this loop blocks the event loop, so its remaining time is
    // checked by hand. takeOutput() restarts it whenever something arrives, which makes it a limit
    // on silence, not on the whole wait.
    const int left = timeBudget_.remainingTime();
    if (left <= 0 || !process_.waitForReadyRead(left)) {
      takeOutput();
      if (index < pagesRead() || end_ != End::Running) break;
      // Nothing came within the budget, or the process is gone.
      onePageOverBudget_ = true;
      finish(process_.state() == QProcess::NotRunning ? End::Failed : End::TimeBudget);
      break;
    }
    takeOutput();
  }
  return page(index);
}

void PageTextReader::takeOutput() {
  buffer_ += process_.readAllStandardOutput();
  // Comparing before and after gives one progressed() for a whole batch of records instead of one
  // for each.
  const int pagesBefore = pagesRead();
  const int recognisingBefore = recognisingPage_;
  const qsizetype noticesBefore = notices_.size();
  while (takeRecord()) {
  }
  if (pagesRead() != pagesBefore || recognisingPage_ != recognisingBefore || notices_.size() != noticesBefore) {
    // Each page or recognition started shows the file is still being read.
    if (end_ == End::Running) timeBudget_.start(kTimeBudgetMs);
    // Page indexes start at 0, so waiting for page 4 is over once five pages are read.
    if (awaited_ >= 0 && pagesRead() > awaited_) {
      awaited_ = -1;
      backgroundSoon_.start();
    }
    emit progressed();
  }
}

bool PageTextReader::takeRecord() {
  if (end_ != End::Running) return false;
  const qsizetype lineEnd = buffer_.indexOf('\n');
  // The limit also covers a line whose newline has not come yet; otherwise output without newlines
  // would grow the buffer without end.
  if (lineEnd > kMaxRecordLineBytes || (lineEnd < 0 && buffer_.size() > kMaxRecordLineBytes)) return refuse();
  if (lineEnd < 0) return false;
  const QList<QByteArray> fields = buffer_.left(lineEnd).split(' ');
  const QByteArray kind = fields.value(0);
  const bool withText = ((kind == "PAGE" || kind == "UNREADABLE" || kind == "PARAGRAPHS") && fields.size() == 3) ||
                        (kind == "NOTICE" && fields.size() == 2);
  return withText ? takeTextRecord(fields, lineEnd) : takeShortRecord(fields, lineEnd);
}

bool PageTextReader::takeTextRecord(const QList<QByteArray>& fields, qsizetype lineEnd) {
  const QByteArray kind = fields.value(0);
  const std::optional<int> bytes = Count(fields.last());
  if (!bytes || *bytes > kMaxRecordTextBytes) return refuse();
  // Pages come in order, after the count, within the page budget.
  const std::optional<int> page = kind == "NOTICE" ? std::optional<int>(0) : Count(fields.value(1));
  // Before PAGES, pageCount_ is -1, so the limit is -1 and any page record is refused.
  const int pageLimit = std::min(pageCount_, kPageBudget);
  if (!page || (kind != "NOTICE" && *page >= pageLimit) ||
      ((kind == "PAGE" || kind == "PARAGRAPHS") && *page != pagesRead()))
    return refuse();
  // Nothing has been removed yet, so the header is simply parsed again when more arrives. "PAGE 0
  // 5" has its newline at 8 and needs 8 + 1 + 5 = 14 bytes.
  if (buffer_.size() - (lineEnd + 1) < *bytes) return false;
  const QByteArray bytesRead = buffer_.mid(lineEnd + 1, *bytes);
  buffer_.remove(0, lineEnd + 1 + *bytes);
  if (kind == "PARAGRAPHS") return takeParagraphs(*page, bytesRead);
  const QString text = QString::fromUtf8(bytesRead);
  if (kind == "PAGE") {
    // The paragraphs' spans must lie in the text they came with.
    for (const PageParagraph& paragraph : paragraphs_.value(*page)) {
      // Both numbers may be near INT_MAX, so the sum is taken in 64 bits.
      if (qint64(paragraph.start) + paragraph.length > text.size()) return refuse();
    }
  }
  if (kind == "NOTICE") {
    if (notices_.size() < kMaxNotices) notices_.append(text);
  } else if (kind == "UNREADABLE") {
    unreadable_.insert(*page, text);
  } else {
    // The index was checked against pagesRead(), so the appended position is the page number.
    pages_.append(text);
    recognisingPage_ = -1;
  }
  return true;
}

bool PageTextReader::takeShortRecord(const QList<QByteArray>& fields, qsizetype lineEnd) {
  const QByteArray kind = fields.value(0);
  // The line goes first, so that an unknown record is skipped and parsing moves on.
  buffer_.remove(0, lineEnd + 1);
  if (kind == "END") {
    const QByteArray reason = fields.value(1);
    finish(reason == "done"    ? End::Done
           : reason == "pages" ? End::PageBudget
           : reason == "time"  ? End::TimeBudget
                               : End::Failed);
    return false;
  }
  if (kind != "PAGES" && kind != "OCR" && kind != "RECOGNISED") return true;  // not known here
  const std::optional<int> number = fields.size() == 2 ? Count(fields.value(1)) : std::nullopt;
  if (!number) return refuse();
  if (kind == "PAGES") {
    // Once, and the view's count: page numbers must be the ones it shows.
    if (pageCount_ >= 0 || (confirmedPageCount_ >= 0 && *number != confirmedPageCount_)) return refuse();
    pageCount_ = *number;
    return true;
  }
  // These records concern pages still to come: with three pages read, index 2 is refused and 3
  // accepted.
  if (*number >= std::min(pageCount_, kPageBudget) || *number < pagesRead()) return refuse();
  if (kind == "OCR") recognisingPage_ = *number;
  if (kind == "RECOGNISED") recognised_.insert(*number);
  return true;
}

bool PageTextReader::takeParagraphs(int page, const QByteArray& lines) {
  PageParagraphs paragraphs;
  for (const QByteArray& line : lines.split('\n')) {
    if (line.isEmpty()) continue;
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 6 && fields.size() != 8) return refuse();
    double box[4];
    for (int i = 0; i < 4; ++i) {
      bool ok = false;
      // The range test below is written as a negated comparison so that NaN, which compares false
      // with everything, is refused too.
      box[i] = fields.at(i).toDouble(&ok);
      // Points on a page: sizes are not negative, and no page is a million
      // points wide.
      if (!ok || !(qAbs(box[i]) <= 1e6) || (i >= 2 && box[i] < 0)) return refuse();
    }
    const std::optional<int> start = Count(fields.at(4));
    const std::optional<int> length = Count(fields.at(5));
    if (!start || !length) return refuse();
    // Size and weight keep their defaults, 0 and false, when the line has only six fields.
    PageParagraph paragraph{page, QRectF(box[0], box[1], box[2], box[3]), *start, *length};
    if (fields.size() == 8) {
      bool sized = false;
      const double size = fields.at(6).toDouble(&sized);
      // A size is a size on a page; a weight is 0 or 1.
      if (!sized || !(size >= 0 && size <= 1e4) || (fields.at(7) != "0" && fields.at(7) != "1")) return refuse();
      paragraph.textSize = size;
      paragraph.bold = fields.at(7) == "1";
    }
    paragraphs.append(paragraph);
  }
  // Stored only after every line has passed; one bad line refuses the whole record.
  paragraphs_.insert(page, paragraphs);
  return true;
}

bool PageTextReader::refuse() {
  buffer_.clear();
  finish(End::Failed);
  return false;
}

void PageTextReader::finish(End end) {
  // The first ending stands: the finished() that follows a kill cannot replace its reason.
  if (end_ != End::Running) return;
  end_ = end;
  timeBudget_.stop();
  // After Done or PageBudget the reader has announced its own end and is left to exit; other
  // endings kill it.
  if (end != End::Done && end != End::PageBudget && process_.state() != QProcess::NotRunning)
    process_.kill();
  emit progressed();
}

}  // namespace reading
