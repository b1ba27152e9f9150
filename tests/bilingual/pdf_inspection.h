#pragma once
// Reading a written PDF back the way a reader sees it: words and their boxes
// (Poppler), links and the outline with the pages they point at (qpdf), font
// embedding (pdffonts) and the colour of drawn text (Poppler's renderer).

#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

namespace poppler { class document; }

namespace bilingual::testing {

struct Word {
  QString text;
  QRectF box;  // points, from the top-left corner of the shown page
};

class PdfReadBack {
 public:
  explicit PdfReadBack(const QString& path, const QString& password = {});
  ~PdfReadBack();
  bool isOpen() const { return document_ != nullptr; }
  int pageCount() const;
  QSizeF pageSize(int page) const;
  QList<Word> words(int page) const;
  // The words whose box lies in [left, right) horizontally.
  QList<Word> wordsBetween(int page, qreal left, qreal right) const;
  // The page's text inside the rectangle, without any white space.
  QString textIn(int page, const QRectF& area) const;
  // The darkest pixel inside area at 144 dpi, as its (r, g, b) spread and value.
  struct Ink { int darkest = 255; int spread = 0; };
  Ink inkIn(int page, const QRectF& area) const;

 private:
  std::unique_ptr<poppler::document> document_;
};

// "page 0 link to page 2 at [x y x y]", "page 1 link to https://... at [...]",
// in page order; rectangles rounded to points.
QStringList LinksOf(const QString& path, const QString& password = {});
// "title -> page N", depth first, children indented by two spaces.
QStringList OutlineOf(const QString& path, const QString& password = {});
// The points that the top-level outline entries with /XYZ destinations open:
// page index and point from the top-left corner of the page's media box.
QList<QPair<int, QPointF>> PointTargetsOf(const QString& path);
// pdffonts' lines for the fonts that are not embedded (empty when all are),
// or a line saying pdffonts could not run.
QStringList FontsNotEmbedded(const QString& path);
// pdffonts' lines for the fonts whose name contains `family`.
QStringList FontLines(const QString& path, const QString& family);

}  // namespace bilingual::testing
