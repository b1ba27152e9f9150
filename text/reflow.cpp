#include "text/text.h"

#include <QRegularExpression>

namespace text {

namespace {

// One character that does not close a clause, then CR LF; the character is
// group 1. QRegularExpression always runs PCRE2 in UTF mode, so the class
// takes a whole code point and a surrogate pair is never cut.
const QRegularExpression& LineJoinPattern() {
  static const QRegularExpression pattern(
      QStringLiteral(u"([^\\.;!\u3002\uFF1B\uFF01])\\r\\n"));
  return pattern;
}

// . ? ! ; 。 ？ ！ ； … : all in the BMP, so one UTF-16 unit each. The four
// ASCII ones lie below 64, so one mask answers for the common case.
constexpr quint64 kAsciiTerminators =
    (quint64(1) << '.') | (quint64(1) << '?') | (quint64(1) << '!') | (quint64(1) << ';');

// Written without branches: letters, ideographs and marks come in no
// predictable order, and mispredicted jumps would cost more than the tests.
bool IsSentenceTerminator(char16_t c) {
  const bool ascii = (c < 64) & bool((kAsciiTerminators >> (c & 63)) & 1);
  const bool wide = (c == u'\u2026') | (c == u'\u3002') | (c == u'\uFF1F') | (c == u'\uFF01') |
                    (c == u'\uFF1B');
  return ascii | wide;
}

QString WithLoneSurrogatesReplaced(const QString& text) {
  QString copy = text;
  const qsizetype n = copy.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = copy.at(i);
    if (c.isHighSurrogate() && i + 1 < n && copy.at(i + 1).isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      copy[i] = QChar::ReplacementCharacter;
    }
  }
  return copy;
}

bool IsAsciiDigit(char16_t c) { return char16_t(c - u'0') < 10; }

// A terminator at i gets a break unless the code point before it is a digit.
// A digit and every terminator are single units, so looking at the unit
// before is the same as looking at the code point before.
bool BreaksAfter(const char16_t* s, qsizetype i) {
  return IsSentenceTerminator(s[i]) & !((i > 0) && IsAsciiDigit(s[i - 1]));
}

qsizetype CountBreaks(const char16_t* s, qsizetype n) {
  qsizetype breaks = 0;
  for (qsizetype i = 0; i < n; ++i) breaks += BreaksAfter(s, i) ? 1 : 0;
  return breaks;
}

}  // namespace

QString JoinBrokenLines(const QString& text) {
  // Only CR LF is joined; without an LF nothing can match.
  if (!text.contains(u'\n')) return text;

  // PCRE2 refuses to search invalid UTF-16 at all. A lone surrogate is one
  // character that the class accepts, like U+FFFD, so matches are found on a
  // copy with that stand-in (same length, same positions) and applied to
  // the original text.
  QString validCopy;
  if (!text.isValidUtf16()) validCopy = WithLoneSurrogatesReplaced(text);
  const QString& subject = validCopy.isNull() ? text : validCopy;

  QString result;
  result.reserve(text.size());
  qsizetype copied = 0;
  QRegularExpressionMatchIterator matches = LineJoinPattern().globalMatch(subject);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    // Keep everything up to and including the captured character, then one
    // space in place of the CR LF.
    result.append(QStringView(text).sliced(copied, match.capturedEnd(1) - copied));
    result.append(u' ');
    copied = match.capturedEnd(0);
  }
  if (copied == 0) return text;
  result.append(QStringView(text).sliced(copied));
  return result;
}

QString SplitSentences(const QString& text) {
  const auto* in = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype n = text.size();
  const qsizetype breaks = CountBreaks(in, n);
  if (breaks == 0) return text;

  QString result(n + 2 * breaks, Qt::Uninitialized);
  auto* out = reinterpret_cast<char16_t*>(result.data());
  for (qsizetype i = 0; i < n; ++i) {
    *out++ = in[i];
    if (BreaksAfter(in, i)) {
      *out++ = u'\r';
      *out++ = u'\n';
    }
  }
  return result;
}

QString ReflowText(const QString& text) {
  // The joined text is our own copy: growing it and spreading it out from
  // the end spares a second buffer of the whole text.
  QString result = JoinBrokenLines(text);
  const qsizetype n = result.size();
  const qsizetype breaks = CountBreaks(reinterpret_cast<const char16_t*>(result.constData()), n);
  if (breaks == 0) return result;

  result.resize(n + 2 * breaks);
  auto* s = reinterpret_cast<char16_t*>(result.data());
  // Writing from the back never overtakes the reading position, and the
  // unit before i is still the original one when i is looked at.
  qsizetype w = n + 2 * breaks;
  for (qsizetype i = n - 1; i >= 0; --i) {
    if (BreaksAfter(s, i)) {
      s[--w] = u'\n';
      s[--w] = u'\r';
    }
    s[--w] = s[i];
  }
  return result;
}

}  // namespace text
