#include "text/text.h"

namespace text {

namespace {
bool EndsExtensionSearch(QChar c) {
  return c == u'\\' || c == u'/' || c == u':';
}

// Only a to z change: a locale-aware upper-casing could turn "i" into a
// dotted capital and make ".pdf" fail to compare.
QString AsciiUpper(QString s) {
  for (QChar& c : s) {
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
  }
  return s;
}
}  // namespace

QString ExtensionOf(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    const QChar c = path.at(i);
    if (c == u'.') return AsciiUpper(path.mid(i));
    if (EndsExtensionSearch(c)) break;
  }
  return QString();
}

bool HasPdfExtension(const QString& path) {
  return ExtensionOf(path) == QLatin1String(".PDF");
}

}  // namespace text
