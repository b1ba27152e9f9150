/*
 * Runs the drawing process and turns page requests into drawn or refused signals. want() fills the
 * queue, sendNext() writes one request and starts the timer, and takeOutput() cuts the replies out
 * of a buffer. One request is in flight at a time, and its answer sends the next. When the process
 * dies, processEnded() refuses the page in hand, and the next request starts a new process.
 */
#include "page_drawer.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <cstring>

#include "reading/own_module_path.h"
#include "page_draw_protocol.h"
#include "reading/page_text_protocol.h"

namespace viewer::module {
namespace {

// A record line is a few numbers; anything longer is not the protocol.
constexpr qsizetype kLongestRecordLine = 64;

QString DrawingProgram() {
  QString name = QLatin1String(kPageDrawName);
#ifdef Q_OS_WIN
  name += QLatin1String(".exe");
#endif
  return QFileInfo(reading::OwnModulePath()).dir().filePath(name);
}

QString OverMemoryReason() {
  return QStringLiteral("此页未显示：绘制它超出了内存限制（%1 MB），或使绘制程序出错。")
      .arg(reading::kMemoryBudgetBytes / (1024 * 1024));
}

QString OverTimeReason() {
  return QStringLiteral("此页未显示：绘制它超过了 %1 秒的时间限制。").arg(kDrawTimeBudgetMs / 1000);
}

QString NotDrawnReason() { return QStringLiteral("此页未显示：PDF引擎无法绘制它。"); }

QString OpeningOverMemoryReason() {
  // The %2 stays open here; the caller fills in the file name.
  return QStringLiteral("打开这个PDF文件超出了内存限制（%1 MB），文件未打开：%2")
      .arg(reading::kMemoryBudgetBytes / (1024 * 1024));
}

QString OpeningOverTimeReason() {
  return QStringLiteral("打开这个PDF文件超过了 %1 秒的时间限制，文件未打开：%2").arg(kDrawTimeBudgetMs / 1000);
}

QString CannotOpenReason() { return QStringLiteral("此页未显示：绘制程序无法打开或读懂这个文件。"); }

}  // namespace

PageDrawer::PageDrawer(QObject* parent) : QObject(parent) {
  timeBudget_.setSingleShot(true);
  timeBudget_.setInterval(kDrawTimeBudgetMs);
  connect(&timeBudget_, &QTimer::timeout, this, [this] {
    // Set before the kill, so that processEnded() gives time and not memory as the reason.
    timedOut_ = true;
    process_.kill();
  });
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.setStandardErrorFile(QProcess::nullDevice());
  connect(&process_, &QProcess::readyReadStandardOutput, this, &PageDrawer::takeOutput);
  connect(&process_, &QProcess::finished, this, &PageDrawer::processEnded);
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    // A process that never started sends no finished signal, so waiting requests must be refused
    // here.
    if (error != QProcess::FailedToStart) return;
    cannotDraw_ = true;
    refuseAll(CannotOpenReason());
  });
}

PageDrawer::~PageDrawer() {
  // Disconnected first, so that ending the process cannot call back into an object being
  // destroyed.
  process_.disconnect(this);
  close();
}

void PageDrawer::open(const QString& path, const QString& password) {
  close();
  path_ = path;
  password_ = password;
  cannotDraw_ = false;
}

QString PageDrawer::openWithinBudget(const QString& path, const QString& password) {
  open(path, password);
  ensureStarted();
  QEventLoop loop;
  QTimer budget;
  budget.setSingleShot(true);
  connect(&budget, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(this, &PageDrawer::readied, &loop, &QEventLoop::quit);
  connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
  connect(&process_, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  budget.start(kDrawTimeBudgetMs);
  // The state is checked first because a start that has already failed sent its signal earlier,
  // and the loop would then wait out the whole budget.
  if (!ready_ && process_.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
  const QString file = QDir::toNativeSeparators(path);
  // Empty also when the program did not start or reported END; want() then refuses the pages with
  // that reason.
  if (ready_ || cannotDraw_) return {};
  if (process_.state() != QProcess::NotRunning) {
    const QSignalBlocker quiet(&process_);
    process_.kill();
    process_.waitForFinished(1000);
    return OpeningOverTimeReason().arg(file);
  }
  return OpeningOverMemoryReason().arg(file);
}

void PageDrawer::close() {
  timeBudget_.stop();
  if (process_.state() != QProcess::NotRunning) {
    // Blocked signals keep processEnded() from running and starting the process again during the
    // close.
    const QSignalBlocker quiet(&process_);
    process_.kill();
    process_.waitForFinished(1000);
  }
  path_.clear();
  password_.clear();
  pending_.clear();
  inFlight_.reset();
  buffer_.clear();
  timedOut_ = false;
}

void PageDrawer::want(const QList<Request>& requests) {
  pending_.clear();
  for (const Request& request : requests) {
    // The page being drawn is not queued again, nor is a request listed twice; the given order is
    // kept.
    if (inFlight_ != request && !pending_.contains(request)) pending_.append(request);
  }
  if (cannotDraw_) {
    refuseAll(CannotOpenReason());
    return;
  }
  sendNext();
}

void PageDrawer::sendNext() {
  if (inFlight_ || pending_.isEmpty() || path_.isEmpty() || cannotDraw_) return;
  ensureStarted();
  inFlight_ = pending_.takeFirst();
  process_.write("DRAW " + QByteArray::number(inFlight_->page) + ' ' + QByteArray::number(inFlight_->size.width()) +
                 ' ' + QByteArray::number(inFlight_->size.height()) + '\n');
  // If the process was just started, the time it takes to open the file counts against this page's
  // budget.
  timeBudget_.start();
}

void PageDrawer::ensureStarted() {
  if (process_.state() != QProcess::NotRunning) return;
  buffer_.clear();
  timedOut_ = false;
  ready_ = false;
  process_.start(DrawingProgram(), {path_});
  // QProcess buffers this until the program runs. The line is sent even for an empty password, or
  // the first request would be read as one.
  process_.write(password_.toUtf8() + '\n');
}

void PageDrawer::takeOutput() {
  buffer_ += process_.readAllStandardOutput();
  while (takeRecord()) {
  }
}

bool PageDrawer::takeRecord() {
  const qsizetype lineEnd = buffer_.indexOf('\n');
  // Without a line feed, a short buffer is the start of a record and waits for more; beyond 64
  // bytes the process is killed.
  if (lineEnd < 0 || lineEnd > kLongestRecordLine) {
    // Not the protocol: the process is of no more use.
    if (buffer_.size() > kLongestRecordLine) {
      buffer_.clear();
      process_.kill();
    }
    return false;
  }
  const QList<QByteArray> fields = buffer_.left(lineEnd).split(' ');
  const QByteArray kind = fields.value(0);
  const int page = fields.value(1).toInt();
  if (kind == "IMAGE") {
    const QSize size(fields.value(2).toInt(), fields.value(3).toInt());
    // The header must match the request in flight before its size is used to count or allocate
    // bytes.
    if (!inFlight_ || inFlight_->page != page || inFlight_->size != size) {
      buffer_.clear();
      process_.kill();
      return false;
    }
    const qsizetype rowBytes = qsizetype(size.width()) * 4;
    // The header stays in the buffer and is parsed again when more arrives: a 100 x 50 image needs
    // 20000 bytes after its line.
    if (buffer_.size() < lineEnd + 1 + rowBytes * size.height()) return false;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const char* rows = buffer_.constData() + lineEnd + 1;
    for (int y = 0; y < size.height() && !image.isNull(); ++y)
      std::memcpy(image.scanLine(y), rows + y * rowBytes, size_t(rowBytes));
    buffer_.remove(0, lineEnd + 1 + rowBytes * size.height());
    timeBudget_.stop();
    // Cleared before the signal, so that a slot calling want() can send its next request at once.
    inFlight_.reset();
    if (image.isNull())
      emit refused(page, OverMemoryReason());
    else
      emit drawn(page, image);
    sendNext();
    return true;
  }
  buffer_.remove(0, lineEnd + 1);
  if (kind == "FAILED" && inFlight_ && inFlight_->page == page) {
    refuseInFlight(NotDrawnReason());
    sendNext();
  } else if (kind == "READY") {
    ready_ = true;
    emit readied();
  } else if (kind == "END") {
    // The requests are refused in processEnded(), once the process has exited.
    cannotDraw_ = true;
  }
  return true;
}

void PageDrawer::refuseInFlight(const QString& reason) {
  timeBudget_.stop();
  if (!inFlight_) return;
  const int page = inFlight_->page;
  inFlight_.reset();
  emit refused(page, reason);
}

void PageDrawer::refuseAll(const QString& reason) {
  refuseInFlight(reason);
  // Moved out first, so that a slot calling want() cannot change the list being walked.
  const QList<Request> pending = std::exchange(pending_, {});
  for (const Request& request : pending) emit refused(request.page, reason);
}

void PageDrawer::processEnded() {
  // The last output may hold an END record or a finished image, which decides what is refused
  // below.
  takeOutput();
  if (cannotDraw_) {
    refuseAll(CannotOpenReason());
    return;
  }
  // A process that ends with a page in hand ran out of its budget.
  refuseInFlight(timedOut_ ? OverTimeReason() : OverMemoryReason());
  timedOut_ = false;
  // The refused page is not retried. Each restart takes one request off the queue, so a file whose
  // pages all fail still comes to an end.
  sendNext();
}

}  // namespace viewer::module
