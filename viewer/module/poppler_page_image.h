#pragma once
// A page as a reader sees it, for recognising a scanned page.

#include <QImage>

namespace viewer::module {

class PopplerPages;

QImage RenderPage(const PopplerPages& pages, int index, double dpi);

}  // namespace viewer::module
