/*
 * Counts the single-character edits that separate two texts. The public counters differ only in
 * how they treat white space; both hand the normalised texts to Count, so the distance and the
 * reference length come from the same string. CharErrorRate divides one by the other.
 */
#include "char_error_rate.h"

#include <QList>
#include <algorithm>
#include <vector>

namespace test_support {
namespace {

QString WithoutSpace(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (!c.isSpace()) out.append(c);
  return out;
}

CharErrors Count(const QString& reference, const QString& recognised) {
  return {EditDistance(reference, recognised), reference.toUcs4().size()};
}

}  // namespace

qsizetype EditDistance(const QString& a, const QString& b) {
  const QList<uint> from = a.toUcs4();
  const QList<uint> to = b.toUcs4();
  // One row of the table at a time.
  std::vector<qsizetype> row(to.size() + 1);
  // An empty prefix of `from` needs j insertions to become the first j characters of `to`.
  for (qsizetype j = 0; j <= to.size(); ++j) row[j] = j;
  for (qsizetype i = 1; i <= from.size(); ++i) {
    qsizetype diagonal = row[0];
    row[0] = i;
    for (qsizetype j = 1; j <= to.size(); ++j) {
      // The old value must be read before it is overwritten, as it is the diagonal of the next
      // column.
      const qsizetype above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[to.size()];
}

CharErrors CountCharErrors(const QString& reference, const QString& recognised) {
  return Count(WithoutSpace(reference), WithoutSpace(recognised));
}

CharErrors CountCharErrorsWithWordSpaces(const QString& reference, const QString& recognised) {
  return Count(reference.simplified(), recognised.simplified());
}

double CharErrorRate(const QString& reference, const QString& recognised) {
  return CountCharErrors(reference, recognised).rate();
}

}  // namespace test_support
