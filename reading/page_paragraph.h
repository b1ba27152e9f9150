#pragma once
// A paragraph of a page as the page-text reader finds it: where it stands on
// the page and which part of the page's text it is. What a reader hands on
// beside the text, for work that goes paragraph by paragraph (segments of a
// document's translation, a translation set beside its original).

#include <QList>
#include <QRectF>

namespace reading {

struct PageParagraph {
  int page = -1;  // from 0
  // In PDF points from the page's top left corner (its crop box, unrotated).
  QRectF box;
  // The paragraph's span of the page's text (UTF-16 code units), as the
  // reader hands that text on: repaired, lines ending in CR LF.
  int start = 0;
  int length = 0;
  // The size (points) and weight of most of its characters' font; 0 and
  // false when not known (a recognised page).
  qreal textSize = 0;
  bool bold = false;
};

using PageParagraphs = QList<PageParagraph>;

}  // namespace reading
