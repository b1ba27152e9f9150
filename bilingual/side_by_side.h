#pragma once
// The qpdf side of the export. Each page of the source document is changed in
// place: its content becomes a form XObject drawn unchanged on the left half,
// the page grows to twice its width and the translation page is drawn on the
// right half. Because the page objects stay the same objects, links, the
// outline, named destinations and other annotations keep pointing at them;
// annotation rectangles stay where they were, on the left half.

#include <QRectF>

#include <qpdf/QPDF.hh>

#include <vector>

namespace bilingual {

// Makes every page upright (a /Rotate is folded into the content and the
// annotations) and returns each page's shown box in PDF user space.
std::vector<QRectF> PrepareSourcePages(QPDF& source);

// translationPagesPerSource[i] pages of `translation` belong to source page i,
// in order; the first goes beside it, the others become continuation pages
// right after it (an empty left half). Returns the number of continuation pages.
int PlaceBeside(QPDF& source, const std::vector<QRectF>& shownBoxes, QPDF& translation,
                const std::vector<int>& translationPagesPerSource);

}  // namespace bilingual
