#pragma once
// The faces the translation is set in: Noto Sans CJK for text with Chinese
// (or other CJK) characters, a Latin face otherwise, and fallbacks after
// them so that Qt finds every glyph somewhere instead of drawing a box.

#include <QFont>
#include <QString>

namespace bilingual {

QFont FontFor(const QString& text, qreal pointSize, bool bold);
bool HasCjk(const QString& text);

}  // namespace bilingual
