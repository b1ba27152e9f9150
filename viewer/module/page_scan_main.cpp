// quorvel-pagescan, the page-text reader's helper for what its own engine
// cannot do, kept apart so that the reader starts quickly:
//   quorvel-pagescan view FILE          every page's text through the view's
//                                       engine, as the reader's records
//   quorvel-pagescan recognise FILE N   page N (from 0) rendered at 300 dpi and
//                                       recognised: a NOTICE when recognition
//                                       data is missing, then its PAGE record
// The password, if any, is the first line of standard input.

#include <QCoreApplication>
#include <QPdfDocument>
#include <QPdfSelection>
#include <cstdio>
#include <new>

#include "ocr_reader.h"
#include "page_text.h"
#include "page_text_protocol.h"
#include "poppler_page_image.h"
#include "poppler_pages.h"
#include "reader_process.h"
#include "recognition_resolution.h"

namespace {

using namespace viewer::module;

int ReadWithViewEngine(const QString& path, const QByteArray& password) {
  QPdfDocument document;
  document.setPassword(QString::fromUtf8(password));
  if (document.load(path) != QPdfDocument::Error::None) {
    WriteRecord("END open\n");
    return 1;
  }
  const int pages = document.pageCount();
  WriteRecord("PAGES " + QByteArray::number(pages) + "\n");
  const int readable = qMin(pages, kPageBudget);
  for (int page = 0; page < readable; ++page)
    WritePage(page, PreparedPageText(document.getAllText(page).text()));
  WriteEnd(readable, pages);
  return 0;
}

int Recognise(const QString& path, const QByteArray& password, int page) {
  const auto document = PopplerPages::open(path, password);
  if (!document || page < 0 || page >= document->pageCount()) return 1;
  const QSizeF size = PageSize(*document, page);
  const double dpi = RecognitionDpi(size);
  if (dpi <= 0) {
    WriteUnreadable(page, PageTooLargeReason(size));
    return 0;
  }
  OcrReader reader;
  if (!reader.isReady()) WriteNotice(MissingOcrDataMessage(reader.missingPackages()));
  if (!reader.canRead()) {
    WritePage(page, QString());
    return 0;
  }
  const QImage image = RenderPage(*document, page, dpi);
  if (image.isNull()) {
    WriteUnreadable(page, QStringLiteral("无法绘制该页"));
    return 0;
  }
  WritePage(page, RepairPageText(WithoutPageEnd(reader.read(image, qRound(dpi)))));
  return 0;
}

int RecogniseWithinMemory(const QString& path, const QByteArray& password, int page) {
  try {
    return Recognise(path, password, page);
  } catch (const std::bad_alloc&) {
    WriteUnreadable(page, QStringLiteral("超出内存限度"));
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  EndWithParent();
  LimitMemory();
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString mode = args.value(1);
  if (!((mode == u"view" && args.size() == 3) || (mode == u"recognise" && args.size() == 4))) {
    std::fprintf(stderr, "usage: %s view FILE | recognise FILE PAGE  (password on the first line of stdin)\n",
                 kPageScanName);
    return 2;
  }
  const QByteArray password = ReadPassword();
  if (mode == u"view") return ReadWithViewEngine(args.at(2), password);
  return RecogniseWithinMemory(args.at(2), password, args.at(3).toInt());
}
