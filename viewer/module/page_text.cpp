/*
 * Normalises line breaks in a single pass, so running it on its own output changes nothing.
 */
#include "page_text.h"

namespace viewer::module {

QString WithCrLfBreaks(const QString& text) {
  QString result;
  result.reserve(text.size() + text.size() / 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'\r') {
      // Without this skip, "\r\n" would come out as two breaks.
      if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
      result += QLatin1String("\r\n");
    } else if (c == u'\n') {
      result += QLatin1String("\r\n");
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace viewer::module
