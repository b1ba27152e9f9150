#pragma once
// The page image as the recogniser reads it best.

#include <QImage>

namespace viewer::module {

// An 8-bit grey copy of the page with transparent parts as white paper and
// each pixel replaced by the median of its 3x3 neighbourhood. The median takes
// out scanner noise and dust of a pixel or two, which Tesseract otherwise
// reads as letters or diacritics, while strokes two pixels wide and more (all
// text from 8 pt up at 300 dpi) keep their shape. The outermost pixels stay
// as they are.
QImage OcrPageImage(const QImage& page);

}  // namespace viewer::module
