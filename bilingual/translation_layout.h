#pragma once
// Where the translated lines of one source page go on the right half, and on
// continuation pages when they do not fit beside the original.
//
// Rules: each paragraph starts at the height of its source paragraph, in its
// source column widened to the right up to the text's right edge or the next
// column. When its text is taller than the room before the next paragraph
// below it, the font shrinks step by step down to kMinimumFontSize; at that
// size the text flows on into the free space below, pushing later paragraphs
// down. No line ever overlaps another. When the page's bottom is reached, the
// rest of that paragraph and all later ones (reading order is kept) go onto a
// continuation page of the same size, top to bottom.

#include "bilingual/bilingual_request.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPaintDevice;

namespace bilingual {

inline constexpr qreal kMinimumFontSize = 7.0;
inline constexpr qreal kBodyFontSize = 10.0;
inline constexpr qreal kHeadingFontSize = 13.0;
// Shown before the source text of a paragraph that has no translation.
QString UntranslatedMark();
QColor UntranslatedColour();

struct PlacedLine {
  int layout = 0;   // index into TranslationPage::layouts
  int line = 0;     // line number within that layout
  QPointF origin;   // QTextLine::draw position
  QRectF rect;      // what the line takes on the page (its column's width)
  int paragraph = -1;  // index in the page's paragraph list; -1 for a note
};

struct TranslationPage {
  QSizeF size;
  std::vector<std::unique_ptr<QTextLayout>> layouts;
  std::vector<QColor> colours;  // one per layout
  std::vector<PlacedLine> lines;
};

// pages[0] goes beside the original page, the others are its continuations.
// device gives the font metrics (the QPdfWriter the pages are painted on).
// pageNumber (1-based) names the page in the continuation's note.
std::vector<TranslationPage> LayOutTranslation(const QList<Paragraph>& paragraphs,
                                               QSizeF pageSize, int pageNumber,
                                               QPaintDevice* device);

}  // namespace bilingual
