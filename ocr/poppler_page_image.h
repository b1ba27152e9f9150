#pragma once
// A page as a reader sees it, for recognising a scanned page.

#include <QImage>
#include <QSizeF>

namespace ocr {

class PopplerPages;

QImage RenderPage(const PopplerPages& pages, int index, double dpi);
// The page's size as drawn (its crop box), in points; empty when it is not there.
QSizeF PageSize(const PopplerPages& pages, int index);

}  // namespace ocr
