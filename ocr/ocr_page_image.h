#pragma once
// The page image as the recogniser reads it best: the scan as it is, cleaned
// only when it is noisy.

#include <QImage>

namespace ocr {

// An 8-bit grey copy of the page, transparent parts as white paper.
QImage GreyPage(const QImage& page);

// The standard deviation of the page's pixel noise in grey levels, estimated
// from how much each pixel differs from its neighbours' plane (Immerkær's
// fast estimate; text edges add a little). Clean 300 dpi scans of print
// gave 0.7; one with grey noise added, 3.3 (read at 0.4 % CER cleaned, 5.5 %
// as it was).
double NoiseLevel(const QImage& grey);

// Above this the page is cleaned before it is read.
inline constexpr double kNoisyPageLevel = 2;

// An 8-bit grey copy of the page with transparent parts as white paper and
// each pixel replaced by the median of its 3x3 neighbourhood. The median takes
// out scanner noise and dust of a pixel or two, which Tesseract otherwise
// reads as letters or diacritics, while strokes two pixels wide and more (all
// text from 8 pt up at 300 dpi) keep their shape. The outermost pixels stay
// as they are. On a clean scan it only blurs what the recogniser reads.
QImage OcrPageImage(const QImage& page);

// What is read: the grey page, cleaned (OcrPageImage) only when noisy.
// `noisy` says which.
QImage PageToRead(const QImage& page, bool* noisy = nullptr);

}  // namespace ocr
