#include "text/text.h"

namespace text {

namespace {

bool IsWideTerminator(QChar c) {
  return c == u'\u3002' || c == u'\uFF1F' || c == u'\uFF01' || c == u'\uFF1B' || c == u'\u2026';
}

bool EndsSentence(QChar c) {
  return c == u'.' || c == u'?' || c == u'!' || c == u';' || c == u'\n' || IsWideTerminator(c);
}

// Units of the longest start of `rest` with at most `max` code points.
qsizetype UnitsFitting(QStringView rest, qsizetype max) {
  qsizetype i = 0;
  for (qsizetype n = 0; n < max && i < rest.size(); ++n, ++i)
    if (rest[i].isHighSurrogate() && i + 1 < rest.size() && rest[i + 1].isLowSurrogate()) ++i;
  return i;
}

// Where to cut a window that is full: after the last line break or sentence
// end (with the space that follows it), else after the last space, else at
// its end.
qsizetype CutPoint(QStringView window) {
  for (qsizetype i = window.size(); i > 0; --i) {
    if (window[i - 1] == u'\n') return i;
    if (EndsSentence(window[i - 1]) && i < window.size() && window[i].isSpace()) return i + 1;
    // A wide terminator needs no space after it; a full stop does (3.14).
    if (IsWideTerminator(window[i - 1])) return i;
  }
  for (qsizetype i = window.size(); i > 0; --i)
    if (window[i - 1].isSpace()) return i;
  return window.size();
}

}  // namespace

QStringList SplitIntoParts(const QString& text, qsizetype maxCodePoints) {
  QStringList parts;
  if (maxCodePoints < 1) return {text};
  QStringView rest(text);
  while (!rest.isEmpty()) {
    const qsizetype fitting = UnitsFitting(rest, maxCodePoints);
    const qsizetype cut = fitting == rest.size() ? fitting : CutPoint(rest.first(fitting));
    parts.append(rest.first(cut).toString());
    rest = rest.sliced(cut);
  }
  return parts;
}

}  // namespace text
