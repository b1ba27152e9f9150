#pragma once
// The faces the translation is set in: a Latin face (Liberation Serif) for
// Latin letters, digits and punctuation, Noto Sans CJK for Chinese (and other
// CJK) characters, and DejaVu Sans after them, so that Qt finds every glyph
// somewhere instead of drawing a box.

#include <QFont>

namespace bilingual {

QFont FontFor(qreal pointSize, bool bold);

}  // namespace bilingual
