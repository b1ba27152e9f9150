#pragma once
// The resolution a page without a text layer is drawn at to be recognised:
// 300 dpi, less for a page so large that 300 dpi would not fit the helper's
// memory budget, and none for a page too large even at the least resolution
// that still reads. The reader and its helper both decide by it.

#include <QSizeF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace reading {

inline constexpr double kRecognitionDpi = 300;
inline constexpr double kLeastRecognitionDpi = 150;
// The drawn page (4 bytes a pixel), its grey copies and the recogniser's own
// images stay well inside the helper's 1.5 GB at this many pixels (an A1
// page at 254 dpi, an A0 page at 203 dpi).
inline constexpr double kMostRecognitionPixels = 50e6;

// 0 when the page is too large to be drawn for recognition.
inline double RecognitionDpi(QSizeF pagePoints) {
  const double squareInches = (pagePoints.width() / 72) * (pagePoints.height() / 72);
  if (!(squareInches > 0)) return kRecognitionDpi;
  const double dpi = std::min(kRecognitionDpi, std::sqrt(kMostRecognitionPixels / squareInches));
  return dpi >= kLeastRecognitionDpi ? dpi : 0;
}

// Why such a page is not recognised, for the user.
inline QString PageTooLargeReason(QSizeF pagePoints) {
  // A file's box may hold any number; what is said stays a number.
  const auto inches = [](double points) { return qRound64(std::clamp(points / 72, 0.0, 1e12)); };
  return QStringLiteral("页面太大（%1×%2 英寸），无法绘制")
      .arg(inches(pagePoints.width()))
      .arg(inches(pagePoints.height()));
}

}  // namespace reading
