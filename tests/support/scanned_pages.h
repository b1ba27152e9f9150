#pragma once
// Pages as a scanner delivers them: known text typeset on paper, then turned
// a little and speckled. Deterministic for a given seed, so tests and the OCR
// benchmark know exactly what the page says.

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace test_support {

struct PageLook {
  QString fontFamily = QStringLiteral("Liberation Serif");
  double pointSize = 12;
  QSizeF paperInches{8.27, 11.69};  // A4; a height of 0 makes the paper as tall as the text
  double marginInches = 1.0;
  double skewDegrees = 0;  // the paper turned on the scanner's glass, counter-clockwise
  int noise = 0;           // grey levels of random deviation per pixel (0 to 255), plus dark specks
  quint32 seed = 1;
};

struct ScannedPage {
  QImage image;         // 8-bit grey, its resolution set to the dpi it was made at
  QString text;         // the paragraphs that fit, separated by "\n\n"
  int paragraphs = 0;   // how many of the given paragraphs fit on the page
};

// Typesets the paragraphs, in order and wrapped at the margins, until the
// next one would not fit (the first one is always set, even if it overflows).
ScannedPage MakeScannedPage(const QStringList& paragraphs, const PageLook& look, int dpi = 300);

}  // namespace test_support
