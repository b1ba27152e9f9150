// The page-text reader process: reads every page's text of one PDF in order
// and writes it to standard output. Runs apart from the window so that a
// hostile file costs this process, not the window, and can be stopped at once.

#include <QCoreApplication>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <cstdio>

#include "page_text.h"
#include "page_text_protocol.h"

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

}  // namespace

int main(int argc, char** argv) {
  LimitMemory();
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: %s FILE.pdf  (password, if any, on the first line of stdin)\n",
                 viewer::module::kPageTextReaderName);
    return 2;
  }
  QFile input;
  input.open(stdin, QIODevice::ReadOnly);
  QByteArray passwordLine = input.readLine();
  while (passwordLine.endsWith('\n') || passwordLine.endsWith('\r')) passwordLine.chop(1);
  const QString password = QString::fromUtf8(passwordLine);

  QPdfDocument document;
  document.setPassword(password);
  if (document.load(args.at(1)) != QPdfDocument::Error::None) {
    Write("END open\n");
    return 1;
  }
  const int pages = document.pageCount();
  Write("PAGES " + QByteArray::number(pages) + "\n");
  const int readable = qMin(pages, viewer::module::kPageBudget);
  for (int page = 0; page < readable; ++page) {
    const QByteArray text = viewer::module::WithCrLfBreaks(document.getAllText(page).text()).toUtf8();
    Write("PAGE " + QByteArray::number(page) + ' ' + QByteArray::number(text.size()) + '\n' + text);
  }
  Write(readable < pages ? "END pages\n" : "END done\n");
  return 0;
}
