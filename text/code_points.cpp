/*
 * Counts and cuts text by code points, where QString counts UTF-16 units: a surrogate pair is one
 * step, a lone surrogate also one.
 */
#include "text/text.h"

namespace text {

namespace {

bool PairAt(const QString& text, qsizetype i) {
  return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

}  // namespace

qsizetype CodePointCount(const QString& text) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++count)
    if (PairAt(text, i)) ++i;
  return count;
}

QString FirstCodePoints(const QString& text, qsizetype count) {
  qsizetype i = 0;
  for (qsizetype n = 0; n < count && i < text.size(); ++n, ++i)
    if (PairAt(text, i)) ++i;
  // Here i is in units and never between the halves of a pair.
  return text.left(i);
}

}  // namespace text
