/*
 * Turns a page into 8-bit grey on white paper, then filters it with a 3x3 median; a null page
 * gives a null image.
 */
#include "ocr_page_image.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace viewer::module {
namespace {

QImage GreyOnWhite(const QImage& page) {
  if (!page.hasAlphaChannel()) return page.convertToFormat(QImage::Format_Grayscale8);
  QImage grey(page.size(), QImage::Format_Grayscale8);
  grey.fill(Qt::white);
  QPainter painter(&grey);
  painter.drawImage(0, 0, page);
  return grey;
}

QImage Median3x3(const QImage& grey) {
  // The filter reads `grey` and writes `out`, so filtered pixels do not feed their neighbours.
  // Border pixels keep their copied values.
  QImage out = grey.copy();
  for (int y = 1; y + 1 < grey.height(); ++y) {
    const std::array<const uchar*, 3> rows = {grey.constScanLine(y - 1), grey.constScanLine(y),
                                              grey.constScanLine(y + 1)};
    uchar* target = out.scanLine(y);
    for (int x = 1; x + 1 < grey.width(); ++x) {
      std::array<uchar, 9> window;
      auto next = window.begin();
      for (const uchar* row : rows) next = std::copy(row + x - 1, row + x + 2, next);
      // Index 4 of nine sorted values is the median: one black 0 among eight 255s gives 255, and
      // the speck is gone.
      std::nth_element(window.begin(), window.begin() + 4, window.end());
      target[x] = window[4];
    }
  }
  return out;
}

}  // namespace

QImage OcrPageImage(const QImage& page) {
  if (page.isNull()) return {};
  return Median3x3(GreyOnWhite(page));
}

}  // namespace viewer::module
