#include "bilingual/translation_fonts.h"

#include <QStringList>

namespace bilingual {

QFont FontFor(qreal pointSize, bool bold) {
  static const QString cjk = QStringLiteral("Noto Sans CJK SC");
  static const QString latin = QStringLiteral("Liberation Serif");
  // DejaVu covers most symbols and scripts the first two lack.
  static const QString symbols = QStringLiteral("DejaVu Sans");
  QFont font;
  // The Latin face comes first even in Chinese text: Noto CJK draws Latin
  // letters and digits in Chinese text with glyphs its character map does not
  // name, so Qt left them out of the text map and copying lost them.
  font.setFamilies({latin, cjk, symbols});
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  font.setKerning(true);
  return font;
}

}  // namespace bilingual
