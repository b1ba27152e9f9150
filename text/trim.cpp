#include "text/text.h"

#include <QStringEncoder>

namespace text {

namespace {
bool IsTrimmed(QChar c) { return c.unicode() <= 32; }
}  // namespace

QString Trim(const QString& s) {
  qsizetype begin = 0;
  qsizetype end = s.size();
  while (begin < end && IsTrimmed(s.at(begin))) ++begin;
  while (end > begin && IsTrimmed(s.at(end - 1))) --end;
  if (begin == 0 && end == s.size()) return s;
  return s.mid(begin, end - begin);
}

bool IsBlank(const QString& s) {
  for (QChar c : s) {
    if (!IsTrimmed(c)) return false;
  }
  return true;
}

qsizetype Gb18030ByteCount(const QString& s) {
  if (s.isEmpty()) return 0;
  // GB18030 encodes every code point, so the count is defined for all text;
  // a lone surrogate becomes the encoder's replacement and counts as such.
  QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
  return QByteArray(encoder(s)).size();
}

}  // namespace text
