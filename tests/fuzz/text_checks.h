#pragma once
// What the RTF and document harnesses compare: text with every kind of line
// and paragraph break removed, since the document model turns CR, LF and the
// Unicode separators into its own block and line breaks.

#include <QString>

namespace fuzz {

inline QString WithoutBreaks(QString s) {
  s.remove(u'\r');
  s.remove(u'\n');
  s.remove(QChar(QChar::LineSeparator));
  s.remove(QChar(QChar::ParagraphSeparator));
  return s;
}

}  // namespace fuzz
