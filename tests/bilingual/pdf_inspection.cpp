/*
 * Reads a written PDF back so that tests can compare it with plain values. PdfReadBack holds one
 * Poppler document for page sizes, words, text and pixels, and its methods give empty or default
 * results when that document or a page is absent. The link and outline functions each open the
 * file anew with qpdf and turn page objects into numbers through PageNumbers and PageOf. The font
 * functions run the external pdffonts tool and pick lines from its table.
 */
#include "pdf_inspection.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <map>

namespace bilingual::testing {
namespace {

// The byte array has no terminating zero, so its size is passed along with the pointer.
QString FromUstring(const poppler::ustring& text) {
  const poppler::byte_array utf8 = text.to_utf8();
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Maps each page's object id to its index from 0. Links and outline entries refer to pages by
// object, so this is what turns a reference into a number.
std::map<QPDFObjGen, int> PageNumbers(QPDF& pdf) {
  std::map<QPDFObjGen, int> numbers;
  int n = 0;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages())
    numbers[page.getObjectHandle().getObjGen()] = n++;
  return numbers;
}

// Accepts either a destination array, whose first item is the page, or the page itself. Whatever
// is not a page of this document, such as a null, gives -1.
int PageOf(QPDFObjectHandle dest, const std::map<QPDFObjGen, int>& numbers) {
  if (dest.isArray() && dest.getArrayNItems() > 0) dest = dest.getArrayItem(0);
  const auto it = numbers.find(dest.getObjGen());
  return it == numbers.end() ? -1 : it->second;
}

// Writes a parent before its children and adds two spaces of indent at each level, so comparing
// the lines also compares the nesting.
void Walk(const std::vector<QPDFOutlineObjectHelper>& items, const std::map<QPDFObjGen, int>& numbers,
          const QString& indent, QStringList* lines) {
  for (QPDFOutlineObjectHelper item : items) {
    *lines << indent + QString::fromStdString(item.getTitle()) +
                  QStringLiteral(" -> page %1").arg(PageOf(item.getDestPage(), numbers));
    Walk(item.getKids(), numbers, indent + QStringLiteral("  "), lines);
  }
}

}  // namespace

// The one password is tried both as owner and as user password. A failed load and a locked
// document both end as a null document_, which is what isOpen() and the guards in the other
// methods test.
PdfReadBack::PdfReadBack(const QString& path, const QString& password)
    : document_(poppler::document::load_from_file(QFile::encodeName(path).toStdString(),
                                                  password.toStdString(), password.toStdString())) {
  // A locked document has no pages to read.
  if (document_ && document_->is_locked()) document_.reset();
}

// Defined here because the header only forward-declares poppler::document, and unique_ptr needs
// the full type to delete it.
PdfReadBack::~PdfReadBack() = default;

int PdfReadBack::pageCount() const { return document_ ? document_->pages() : 0; }

QSizeF PdfReadBack::pageSize(int page) const {
  if (!document_) return {};
  // create_page hands over ownership, here and in the methods below, so the result goes straight
  // into a unique_ptr.
  std::unique_ptr<poppler::page> p(document_->create_page(page));
  if (!p) return {};
  const poppler::rectf r = p->page_rect();
  // The sides are swapped for a quarter turn to give the size as shown: a 612 x 792 page turned by
  // 90 degrees returns 792 x 612.
  const bool turned = p->orientation() == poppler::page::landscape || p->orientation() == poppler::page::seascape;
  return turned ? QSizeF(r.height(), r.width()) : QSizeF(r.width(), r.height());
}

QList<Word> PdfReadBack::words(int page) const {
  QList<Word> words;
  if (!document_) return words;
  std::unique_ptr<poppler::page> p(document_->create_page(page));
  if (!p) return words;
  for (const poppler::text_box& box : p->text_list()) {
    const poppler::rectf r = box.bbox();
    words << Word{FromUstring(box.text()), QRectF(r.x(), r.y(), r.width(), r.height())};
  }
  return words;
}

QList<Word> PdfReadBack::wordsBetween(int page, qreal left, qreal right) const {
  QList<Word> inside;
  // Both edges must lie inside, with half a point of slack for rounding. With a middle line at
  // 595, a word ending at 595.4 still counts as left, while one that runs well across the line is
  // in neither half.
  for (const Word& word : words(page))
    if (word.box.left() >= left - 0.5 && word.box.right() <= right + 0.5) inside << word;
  return inside;
}

QString PdfReadBack::textIn(int page, const QRectF& area) const {
  if (!document_) return {};
  std::unique_ptr<poppler::page> p(document_->create_page(page));
  if (!p) return {};
  // Raw order follows the page's content stream instead of rebuilding a visual layout. With the
  // white space removed as well, a paragraph broken over several lines can be found as one run of
  // characters.
  QString text = FromUstring(p->text(poppler::rectf(area.x(), area.y(), area.width(), area.height()),
                                     poppler::page::raw_order_layout));
  text.remove(QRegularExpression(QStringLiteral("\\s")));
  return text;
}

PdfReadBack::Ink PdfReadBack::inkIn(int page, const QRectF& area) const {
  if (!document_) return Ink{};
  std::unique_ptr<poppler::page> p(document_->create_page(page));
  Ink ink;
  if (!p) return ink;
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::text_antialiasing);
  const double scale = 2;
  // The rectangle is given in pixels at the chosen resolution, so points are multiplied by the
  // same scale: an area starting at (100, 50) starts at pixel (200, 100).
  const poppler::image image = renderer.render_page(p.get(), 72 * scale, 72 * scale, int(area.x() * scale),
                                                    int(area.y() * scale), int(area.width() * scale),
                                                    int(area.height() * scale));
  // The loop below relies on four bytes per pixel. For another format the default Ink is returned,
  // whose darkest value of 255 reads as blank paper.
  if (!image.is_valid() || image.format() != poppler::image::format_argb32) return ink;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(image.const_data() + y * image.bytes_per_row());
    for (int x = 0; x < image.width(); ++x) {
      // An ARGB32 pixel lies in memory as blue, green, red, alpha on a little-endian machine.
      const int b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2];
      // The brightest channel serves as the pixel's value. Antialiased edges are lighter than the
      // stroke itself, so the minimum comes closest to the true text colour: grey (136, 136, 136)
      // gives darkest 136 and spread 0, while a tinted colour gives a larger spread.
      const int value = std::max({r, g, b});
      if (value < ink.darkest) {
        ink.darkest = value;
        ink.spread = std::max({r, g, b}) - std::min({r, g, b});
      }
    }
  }
  return ink;
}

QStringList LinksOf(const QString& path, const QString& password) {
  QPDF pdf;
  pdf.processFile(QFile::encodeName(path).constData(), password.toUtf8().constData());
  const std::map<QPDFObjGen, int> numbers = PageNumbers(pdf);
  QStringList lines;
  int n = 0;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations("/Link")) {
      QPDFObjectHandle link = annotation.getObjectHandle();
      const QPDFObjectHandle::Rectangle r = annotation.getRect();
      const QString at = QStringLiteral(" at [%1 %2 %3 %4]").arg(qRound(r.llx)).arg(qRound(r.lly)).arg(qRound(r.urx)).arg(qRound(r.ury));
      // An absent /A reads as a null object, so the isDictionary test below is enough to cover it.
      QPDFObjectHandle action = link.getKey("/A");
      // /Dest is looked at first. An action other than a URI, such as a /GoTo, is listed as
      // another kind, so the link still counts.
      if (link.hasKey("/Dest"))
        lines << QStringLiteral("page %1 link to page %2").arg(n).arg(PageOf(link.getKey("/Dest"), numbers)) + at;
      else if (action.isDictionary() && action.getKey("/URI").isString())
        lines << QStringLiteral("page %1 link to %2").arg(n).arg(QString::fromStdString(action.getKey("/URI").getStringValue())) + at;
      else
        lines << QStringLiteral("page %1 link of another kind").arg(n) + at;
    }
    // Counts pages in the same order as PageNumbers, so both numbers in a line are on the same
    // scale.
    ++n;
  }
  return lines;
}

QStringList OutlineOf(const QString& path, const QString& password) {
  QPDF pdf;
  pdf.processFile(QFile::encodeName(path).constData(), password.toUtf8().constData());
  const std::map<QPDFObjGen, int> numbers = PageNumbers(pdf);
  QPDFOutlineDocumentHelper outline(pdf);
  QStringList lines;
  Walk(outline.getTopLevelOutlines(), numbers, QString(), &lines);
  return lines;
}

QList<QPair<int, QPointF>> PointTargetsOf(const QString& path) {
  QPDF pdf;
  pdf.processFile(QFile::encodeName(path).constData());
  const std::map<QPDFObjGen, int> numbers = PageNumbers(pdf);
  QList<QPair<int, QPointF>> targets;
  // Follows the /Next chain of the top level only. A missing key reads as null, which ends the
  // loop.
  for (QPDFObjectHandle item = pdf.getRoot().getKey("/Outlines").getKey("/First"); item.isDictionary();
       item = item.getKey("/Next")) {
    QPDFObjectHandle dest = item.getKey("/Dest");
    // The form wanted is [page /XYZ left top zoom]; four items are the least that make indexes 0
    // to 3 readable.
    if (!dest.isArray() || dest.getArrayNItems() < 4 || !dest.getArrayItem(1).isNameAndEquals("/XYZ")) continue;
    QPDFObjectHandle page = dest.getArrayItem(0);
    const auto number = numbers.find(page.getObjGen());
    if (number == numbers.end() || !dest.getArrayItem(2).isNumber() || !dest.getArrayItem(3).isNumber()) continue;
    const QPDFObjectHandle::Rectangle media = page.getKey("/MediaBox").getArrayAsRectangle();
    // PDF measures y upwards from the bottom, so it is flipped against the top of the media box:
    // with a box from 0 to 792, a top of 692 becomes 100.
    targets.append({number->second, QPointF(dest.getArrayItem(2).getNumericValue() - media.llx,
                                            media.ury - dest.getArrayItem(3).getNumericValue())});
  }
  return targets;
}

QStringList FontsNotEmbedded(const QString& path) {
  QProcess pdffonts;
  pdffonts.start(QStringLiteral("pdffonts"), {path});
  // A failed run returns a line instead of an empty list, because callers take an empty list to
  // mean that all fonts are embedded.
  if (!pdffonts.waitForFinished(60000) || pdffonts.exitCode() != 0) return {QStringLiteral("pdffonts did not run")};
  const QStringList lines = QString::fromUtf8(pdffonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QStringList missing;
  // The first two lines are the column titles and the dashes below them, so a font needs at least
  // a third line.
  if (lines.size() < 3) return {QStringLiteral("pdffonts listed no fonts")};
  // Columns: name type encoding emb sub uni object ID; the type may hold spaces,
  // so "emb" is read from the right.
  for (const QString& line : lines.mid(2)) {
    const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // In a line ending "yes yes no 12 0" the fifth column from the right is the first "yes", which
    // is emb. A line too short to hold the columns is reported as well.
    if (columns.size() < 6 || columns[columns.size() - 5] != QLatin1String("yes")) missing << line;
  }
  return missing;
}

// Failure and no match both give an empty list, so a caller that expects a font must check that
// the list is not empty. Lines are kept whole so that callers can test the other columns.
QStringList FontLines(const QString& path, const QString& family) {
  QProcess pdffonts;
  pdffonts.start(QStringLiteral("pdffonts"), {path});
  if (!pdffonts.waitForFinished(60000) || pdffonts.exitCode() != 0) return {};
  QStringList lines;
  for (const QString& line : QString::fromUtf8(pdffonts.readAllStandardOutput()).split(QLatin1Char('\n')))
    if (line.contains(family)) lines << line;
  return lines;
}

}  // namespace bilingual::testing
