/*
 * Turns a page into 8-bit grey and smooths specks away with a 3x3 median. One entry point filters
 * every page; another measures the noise first and returns a quiet page unfiltered, which keeps
 * fine strokes sharp.
 */
#include "ocr/ocr_page_image.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace ocr {
namespace {

QImage GreyOnWhite(const QImage& page) {
  if (page.format() == QImage::Format_Grayscale8) return page;
  if (!page.hasAlphaChannel()) return page.convertToFormat(QImage::Format_Grayscale8);
  // A plain conversion drops the alpha channel, so transparent black pixels would turn into black
  // areas; painting over white makes them paper.
  QImage grey(page.size(), QImage::Format_Grayscale8);
  grey.fill(Qt::white);
  QPainter painter(&grey);
  painter.drawImage(0, 0, page);
  return grey;
}

QImage Median3x3(const QImage& grey) {
  // The copy supplies the outermost pixels, which the loops skip for lack of neighbours.
  QImage out = grey.copy();
  for (int y = 1; y + 1 < grey.height(); ++y) {
    const std::array<const uchar*, 3> rows = {grey.constScanLine(y - 1), grey.constScanLine(y),
                                              grey.constScanLine(y + 1)};
    uchar* target = out.scanLine(y);
    for (int x = 1; x + 1 < grey.width(); ++x) {
      std::array<uchar, 9> window;
      auto next = window.begin();
      for (const uchar* row : rows) next = std::copy(row + x - 1, row + x + 2, next);
      // The fifth smallest of nine is the median: one black speck among eight white pixels becomes
      // white.
      std::nth_element(window.begin(), window.begin() + 4, window.end());
      target[x] = window[4];
    }
  }
  return out;
}

}  // namespace

QImage GreyPage(const QImage& page) {
  if (page.isNull()) return {};
  return GreyOnWhite(page);
}

double NoiseLevel(const QImage& grey) {
  if (grey.format() != QImage::Format_Grayscale8 || grey.width() < 3 || grey.height() < 3) return 0;
  // Every fourth row is enough for a page's worth of pixels.
  double sum = 0;
  qint64 count = 0;
  for (int y = 1; y + 1 < grey.height(); y += 4) {
    const uchar* above = grey.constScanLine(y - 1);
    const uchar* row = grey.constScanLine(y);
    const uchar* below = grey.constScanLine(y + 1);
    for (int x = 1; x + 1 < grey.width(); ++x) {
      const int corners = above[x - 1] + above[x + 1] + below[x - 1] + below[x + 1];
      const int sides = above[x] + below[x] + row[x - 1] + row[x + 1];
      // Flat areas and even gradients cancel to 0; a lone pixel 10 levels off its surroundings
      // gives 40 at its centre.
      sum += std::abs(corners - 2 * sides + 4 * row[x]);
      ++count;
    }
  }
  // For Gaussian noise this is the standard deviation in grey levels: 6 is the root of the squared
  // weights' sum (36), and the square root undoes the mean of absolute values.
  return count ? sum * std::sqrt(M_PI / 2) / (6.0 * double(count)) : 0;
}

QImage OcrPageImage(const QImage& page) {
  if (page.isNull()) return {};
  return Median3x3(GreyOnWhite(page));
}

QImage PageToRead(const QImage& page, bool* noisy) {
  QImage grey = GreyPage(page);
  const bool clean = NoiseLevel(grey) <= kNoisyPageLevel;
  if (noisy) *noisy = !clean;
  return clean ? grey : Median3x3(grey);
}

}  // namespace ocr
