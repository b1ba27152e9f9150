#include "bilingual/translation_fonts.h"

#include <QStringList>

namespace bilingual {

bool HasCjk(const QString& text) {
  for (const QChar c : text) {
    const ushort u = c.unicode();
    if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) ||
        (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF))
      return true;
  }
  return false;
}

QFont FontFor(const QString& text, qreal pointSize, bool bold) {
  static const QString cjk = QStringLiteral("Noto Sans CJK SC");
  static const QString latin = QStringLiteral("Liberation Serif");
  // DejaVu covers most symbols and scripts the first two lack.
  static const QString symbols = QStringLiteral("DejaVu Sans");
  QFont font;
  font.setFamilies(HasCjk(text) ? QStringList{cjk, latin, symbols}
                                : QStringList{latin, cjk, symbols});
  font.setPointSizeF(pointSize);
  font.setBold(bold);
  font.setKerning(true);
  return font;
}

}  // namespace bilingual
