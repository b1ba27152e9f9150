// quorvel-pagescan, the page-text reader's helper for what its own engine
// cannot do, kept apart so that the reader starts quickly:
//   quorvel-pagescan view FILE          every page's text through the view's
//                                       engine, as the reader's records
//   quorvel-pagescan recognise FILE     the pages asked for on standard input
//                                       rendered at 300 dpi and recognised, the
//                                       language models loaded once
//                                       (page_scan_protocol.h)
// The password, if any, is the first line of standard input.

#include <QCoreApplication>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <cstdio>
#include <new>
#include <optional>

#include "ocr/ocr_reader.h"
#include "reading/page_text.h"
#include "reading/page_scan_protocol.h"
#include "reading/page_text_protocol.h"
#include "ocr/poppler_page_image.h"
#include "ocr/poppler_pages.h"
#include "reading/reader_process.h"
#include "reading/recognition_resolution.h"

namespace {

using namespace ocr;

int ReadWithViewEngine(const QString& path, const QByteArray& password) {
  QPdfDocument document;
  document.setPassword(QString::fromUtf8(password));
  if (document.load(path) != QPdfDocument::Error::None) {
    reading::WriteRecord("END open\n");
    return 1;
  }
  const int pages = document.pageCount();
  reading::WriteRecord("PAGES " + QByteArray::number(pages) + "\n");
  const int readable = qMin(pages, reading::kPageBudget);
  for (int page = 0; page < readable; ++page)
    reading::WritePage(page, reading::PreparedPageText(document.getAllText(page).text()));
  reading::WriteEnd(readable, pages);
  return 0;
}

// The paragraphs' boxes in points, one "x y width height" line each.
QByteArray ParagraphBoxes(const QList<QRect>& boxes, double dpi) {
  QByteArray lines;
  const double points = 72 / dpi;
  for (const QRect& box : boxes)
    lines += QByteArray::number(box.x() * points, 'f', 1) + ' ' + QByteArray::number(box.y() * points, 'f', 1) + ' ' +
             QByteArray::number(box.width() * points, 'f', 1) + ' ' +
             QByteArray::number(box.height() * points, 'f', 1) + '\n';
  return lines;
}

void Recognise(const PopplerPages& document, OcrReader& reader, int page) {
  if (page < 0 || page >= document.pageCount()) {
    reading::WriteUnreadable(page, QStringLiteral("没有这一页"));
    return;
  }
  const QSizeF size = PageSize(document, page);
  const double dpi = reading::RecognitionDpi(size);
  if (dpi <= 0) {
    reading::WriteUnreadable(page, reading::PageTooLargeReason(size));
    return;
  }
  if (!reader.canRead()) {
    reading::WritePage(page, QString());
    return;
  }
  const QImage image = RenderPage(document, page, dpi);
  if (image.isNull()) {
    reading::WriteUnreadable(page, QStringLiteral("无法绘制该页"));
    return;
  }
  const OcrPage read = reader.readPage(image, qRound(dpi));
  const QByteArray boxes = ParagraphBoxes(read.paragraphs, dpi);
  reading::WriteRecord(QByteArray(reading::kParagraphsRecord) + ' ' + QByteArray::number(page) + ' ' +
              QByteArray::number(boxes.size()) + '\n' + boxes);
  reading::WritePage(page, reading::RepairPageText(reading::WithoutPageEnd(read.text)));
}

// Pages as they are asked for, until standard input ends. Out of memory, the
// helper ends: the reader starts a new one for the next page.
int RecognisePages(const QString& path, QFile& input) {
  const QByteArray password = reading::ReadPassword(input);
  const auto document = PopplerPages::open(path, password);
  std::optional<OcrReader> reader;
  if (document) reader.emplace();
  if (reader && !reader->isReady()) reading::WriteNotice(MissingOcrDataMessage(reader->missingPackages()));
  while (true) {
    const QByteArray line = input.readLine().trimmed();
    if (line.isEmpty()) return 0;
    bool isNumber = false;
    const int page = line.toInt(&isNumber);
    if (!isNumber) return 2;
    if (!document) {
      reading::WriteUnreadable(page, QStringLiteral("无法打开该文件"));
      continue;
    }
    try {
      Recognise(*document, *reader, page);
    } catch (const std::bad_alloc&) {
      reading::WriteUnreadable(page, QStringLiteral("超出内存限度"));
      return 1;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto app = reading::StartHelper(argc, argv);
  const QStringList args = app->arguments();
  const QString mode = args.value(1);
  if (!((mode == u"view" || mode == QLatin1String(reading::kRecogniseMode)) && args.size() == 3)) {
    std::fprintf(stderr,
                 "usage: %s view FILE | recognise FILE  (password on the first line of stdin; "
                 "then, to recognise, one page index a line)\n",
                 reading::kPageScanName);
    return 2;
  }
  if (mode == u"view") return ReadWithViewEngine(args.at(2), reading::ReadPassword());
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) return 1;
  return RecognisePages(args.at(2), input);
}
