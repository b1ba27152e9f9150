// The page-text reader process: reads every page's text of one PDF in order
// and writes it to standard output. Runs apart from the window so that a
// hostile file costs this process, not the window, and can be stopped at once.
// It links only what text reading needs, so that it starts quickly; scanned
// pages and files its engine cannot read go to quorvel-pagescan.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <optional>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "reading/reader/blank_page_recognition.h"
#include "reading/page_text_protocol.h"
#include "reading/reader/parallel_page_reading.h"
#include "reading/reader/poppler_text_document.h"
#include "reading/reader_process.h"

namespace {

using namespace reading;

int ReadingThreads() { return std::clamp(QThread::idealThreadCount(), 1, 4); }

double ReadingCpuBudgetSeconds() {
  bool ok = false;
  const double seconds = qEnvironmentVariable(kReadingCpuBudgetVariable).toDouble(&ok);
  return ok && seconds > 0 ? seconds : kReadingCpuBudgetSeconds;
}

// This process's processor time, all threads, is within the budget.
ParallelPageReading::WithinBudget ReadingCpuBudget() {
  const std::clock_t limit = std::clock_t(ReadingCpuBudgetSeconds() * CLOCKS_PER_SEC);
  return [limit] { return std::clock() < limit; };
}

void WritePageRead(int page, const PageRead& read, bool withParagraphs) {
  if (withParagraphs) WriteParagraphs(page, read.paragraphs);
  if (read.recognised) WriteRecord("RECOGNISED " + QByteArray::number(page) + "\n");
  if (!read.unreadable.isEmpty()) WriteUnreadable(page, read.unreadable);
  WritePage(page, read.text);
}

// The view's page count, once the view has opened the file, or `own` when
// no view shows it; nothing when the window gave up on it (it then ends this
// process too).
std::optional<int> ViewPageCount(QFile& input, int own) {
  const QByteArray line = input.readLine().trimmed();
  if (line == kNoViewPageCount) return own;
  bool ok = false;
  const int count = line.toInt(&ok);
  return ok ? std::optional<int>(count) : std::nullopt;
}

// Pages are read from the start; the records follow once the view's count
// agrees with Poppler's. Nothing when it does not.
std::optional<int> ReadWithPoppler(std::unique_ptr<PopplerTextDocument> document, const QString& path,
                                   const QByteArray& password, bool withParagraphs, QFile& input) {
  const int pages = document->pageCount();
  const int readable = qMin(pages, kPageBudget);
  bool budgetSpent = false;
  {
    const int threads = ReadingThreads();
    // The recognition posts notices to the reading, and the reading's threads
    // recognise pages until they end: on every way out of this block the
    // recognition is stopped, the reading's threads joined, and only then is
    // the recognition destroyed.
    std::unique_ptr<ParallelPageReading> reading;
    BlankPageRecognition recognition(path, password, [&](const QString& notice) { reading->postNotice(notice); });
    const auto endReadingFirst = qScopeGuard([&] {
      recognition.stop();
      reading.reset();
    });
    reading = std::make_unique<ParallelPageReading>(
        std::move(document), [&](const PopplerTextDocument& first) { return first.openAgain(password); }, readable,
        threads,
        [&](PopplerTextDocument& pages, int page, int, const std::function<void()>& recognising) {
          return recognition.read(pages, page, recognising);
        },
        ReadingCpuBudget());
    if (withParagraphs) reading->withParagraphs();
    reading->start();
    const std::optional<int> viewPages = ViewPageCount(input, pages);
    if (!viewPages) return 1;
    // A damaged page tree is read differently by different engines; the page
    // numbers must be the ones the view shows.
    if (*viewPages != pages) return std::nullopt;
    WriteRecord("PAGES " + QByteArray::number(pages) + "\n");
    const ParallelPageReading::Waiting waiting{
        [](int page) { WriteRecord("OCR " + QByteArray::number(page) + "\n"); }, WriteNotice};
    for (int page = 0; page < readable && !budgetSpent; ++page) {
      const std::optional<PageRead> read = reading->takePage(page, waiting);
      if (read)
        WritePageRead(page, *read, withParagraphs);
      else
        budgetSpent = true;
    }
  }
  if (budgetSpent)
    WriteRecord("END time\n");
  else
    WriteEnd(readable, pages);
  return 0;
}

// Files that Poppler refuses are read with the view's own engine, so that
// whatever the view shows still gives its text; its records pass straight on.
int ReadWithViewEngine(const QString& path, const QByteArray& password, QFile& input) {
  if (input.isOpen() && !ViewPageCount(input, -1)) return 1;
  QProcess scan;
  scan.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  scan.start(SiblingProgram(kPageScanName), {QStringLiteral("view"), path});
  scan.write(password + '\n');
  scan.closeWriteChannel();
  if (!scan.waitForFinished(-1) || scan.exitStatus() != QProcess::NormalExit) return 1;
  return scan.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
  LimitMemory();
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments();
  const bool withParagraphs = args.size() == 3 && args.at(1) == QLatin1String(kParagraphsOption);
  if (withParagraphs) args.removeAt(1);
  if (args.size() != 2) {
    std::fprintf(stderr,
                 "usage: %s [%s] FILE.pdf  (on stdin: the password line, then the view's page count)\n",
                 kPageTextReaderName, kParagraphsOption);
    return 2;
  }
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) return 2;
  const QByteArray password = ReadPassword(input);
  const QString path = args.at(1);
  const PopplerTextEngine engine;
  if (auto document = PopplerTextDocument::open(path, password)) {
    if (const auto code = ReadWithPoppler(std::move(document), path, password, withParagraphs, input)) return *code;
    input.close();  // the view's count was taken
  }
  return ReadWithViewEngine(path, password, input);
}
