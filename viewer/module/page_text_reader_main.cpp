// The page-text reader process: reads every page's text of one PDF in order
// and writes it to standard output. Runs apart from the window so that a
// hostile file costs this process, not the window, and can be stopped at once.

#include <QCoreApplication>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "page_text.h"
#include "page_text_protocol.h"
#include "blank_page_recognition.h"
#include "parallel_page_reading.h"
#include "poppler_pages.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

void LimitMemory() {
  // AddressSanitizer reserves terabytes of address space up front; a limit
  // on it would stop the sanitizer, not the file.
#if defined(Q_OS_UNIX) && !defined(__SANITIZE_ADDRESS__)
  const rlimit limit{rlim_t(viewer::module::kMemoryBudgetBytes), rlim_t(viewer::module::kMemoryBudgetBytes)};
  setrlimit(RLIMIT_AS, &limit);
#endif
}

void Write(const QByteArray& bytes) {
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fflush(stdout);
}

void WritePage(int page, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  Write("PAGE " + QByteArray::number(page) + ' ' + QByteArray::number(bytes.size()) + '\n' + bytes);
}

void WriteNotice(const QString& notice) {
  const QByteArray bytes = notice.toUtf8();
  Write("NOTICE " + QByteArray::number(bytes.size()) + '\n' + bytes);
}

void WriteEnd(int readable, int pages) { Write(readable < pages ? "END pages\n" : "END done\n"); }

int ReadingThreads() { return std::clamp(QThread::idealThreadCount(), 1, 4); }

int ReadWithPoppler(std::unique_ptr<viewer::module::PopplerPages> document, const QByteArray& password) {
  using viewer::module::ParallelPageReading;
  using viewer::module::PopplerPages;
  const int pages = document->pageCount();
  Write("PAGES " + QByteArray::number(pages) + "\n");
  const int readable = qMin(pages, viewer::module::kPageBudget);
  {
    const int threads = ReadingThreads();
    // Declared before the reading, whose threads use it until they end.
    std::unique_ptr<ParallelPageReading> reading;
    viewer::module::BlankPageRecognition recognition(threads, [&](const QString& notice) { reading->postNotice(notice); });
    reading = std::make_unique<ParallelPageReading>(
        std::move(document), [&](const PopplerPages& first) { return first.openAgain(password); }, readable,
        threads, [&](PopplerPages& pages, int page, int thread, const std::function<void()>& recognising) {
          return recognition.read(pages, page, thread, recognising);
        });
    const ParallelPageReading::Waiting waiting{
        [](int page) { Write("OCR " + QByteArray::number(page) + "\n"); }, WriteNotice};
    for (int page = 0; page < readable; ++page) WritePage(page, reading->takePage(page, waiting));
  }
  WriteEnd(readable, pages);
  return 0;
}

// Files that Poppler refuses are read with the view's own engine, so that
// whatever the view shows still gives its text.
int ReadWithViewEngine(const QString& path, const QByteArray& password) {
  QPdfDocument document;
  document.setPassword(QString::fromUtf8(password));
  if (document.load(path) != QPdfDocument::Error::None) {
    Write("END open\n");
    return 1;
  }
  const int pages = document.pageCount();
  Write("PAGES " + QByteArray::number(pages) + "\n");
  const int readable = qMin(pages, viewer::module::kPageBudget);
  for (int page = 0; page < readable; ++page)
    WritePage(page, viewer::module::PreparedPageText(document.getAllText(page).text()));
  WriteEnd(readable, pages);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  LimitMemory();
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: %s FILE.pdf VIEW-PAGE-COUNT  (password, if any, on the first line of stdin)\n",
                 viewer::module::kPageTextReaderName);
    return 2;
  }
  QFile input;
  input.open(stdin, QIODevice::ReadOnly);
  QByteArray password = input.readLine();
  while (password.endsWith('\n') || password.endsWith('\r')) password.chop(1);

  const QString path = args.at(1);
  // A damaged page tree is read differently by different engines; the page
  // numbers must be the ones the view shows.
  auto document = viewer::module::PopplerPages::open(path, password);
  if (document && document->pageCount() == args.at(2).toInt())
    return ReadWithPoppler(std::move(document), password);
  document.reset();
  return ReadWithViewEngine(path, password);
}
