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

// Walks the text as the line join leaves it: keep(from, to) for each stretch
// of the text that stays, joinedBreak() in place of each CR LF that becomes a
// space. Returns the number of joined breaks.
template <typename Keep, typename JoinedBreak>
qsizetype WalkJoinedText(const QString& text, Keep keep, JoinedBreak joinedBreak) {
  // Only CR LF is joined; without an LF nothing can match.
  if (!text.contains(u'\n')) {
    keep(0, text.size());
    return 0;
  }
  // PCRE2 refuses to search invalid UTF-16 at all. A lone surrogate is one
  // character that the class accepts, like U+FFFD, so matches are found on a
  // copy with that stand-in (same length, same positions) and applied to
  // the original text.
  QString validCopy;
  if (!text.isValidUtf16()) validCopy = WithLoneSurrogatesReplaced(text);
  const QString& subject = validCopy.isNull() ? text : validCopy;

  // Every match ends in CR LF, so the pattern is tried only where one is: on
  // the code point before it and the CR LF. Letting PCRE2 try every position
  // of a long text costs several times more. A code point that an earlier
  // match consumed (the LF of "x\r\n\r\n") cannot start a match, as in a
  // global search.
  const QStringView view(subject);
  qsizetype joined = 0;
  qsizetype kept = 0;
  for (qsizetype lf = view.indexOf(u'\n'); lf >= 0; lf = view.indexOf(u'\n', lf + 1)) {
    if (lf < 2 || view[lf - 1] != u'\r') continue;
    const qsizetype cr = lf - 1;
    qsizetype start = cr - 1;
    if (start > 0 && view[start].isLowSurrogate() && view[start - 1].isHighSurrogate()) --start;
    if (start < kept) continue;
    const QRegularExpressionMatch match =
        LineJoinPattern().match(view.sliced(start, lf + 1 - start), 0,
                                QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch()) continue;
    // Everything up to and including the captured character stays.
    keep(kept, start + match.capturedEnd(1));
    joinedBreak();
    kept = lf + 1;
    ++joined;
  }
  keep(kept, text.size());
  return joined;
}

// Writes units into a buffer sized beforehand, adding CR LF after each
// sentence end; `previous` is the unit before in the joined text.
class SentenceWriter {
 public:
  explicit SentenceWriter(char16_t* out) : out_(out) {}

  void put(char16_t c) {
    *out_++ = c;
    if (IsSentenceTerminator(c) & !IsAsciiDigit(previous_)) {
      *out_++ = u'\r';
      *out_++ = u'\n';
    }
    previous_ = c;
  }
  char16_t* end() const { return out_; }

 private:
  char16_t* out_;
  char16_t previous_ = 0;  // the first character has none before it
};

}  // namespace

QString JoinBrokenLines(const QString& text) {
  QString result;
  const QStringView view(text);
  const qsizetype joined = WalkJoinedText(
      text,
      [&](qsizetype from, qsizetype to) {
        if (result.isNull()) result.reserve(text.size());
        result.append(view.sliced(from, to - from));
      },
      [&] { result.append(u' '); });
  return joined == 0 ? text : result;
}

QString SplitSentences(const QString& text) {
  const auto* in = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype n = text.size();
  const qsizetype breaks = CountBreaks(in, n);
  if (breaks == 0) return text;

  QString result(n + 2 * breaks, Qt::Uninitialized);
  SentenceWriter writer(reinterpret_cast<char16_t*>(result.data()));
  for (qsizetype i = 0; i < n; ++i) writer.put(in[i]);
  return result;
}

QString ReflowText(const QString& text) {
  // Join and split in one pass into one buffer. The join removes no
  // terminator and never puts a digit before one, so the breaks counted on
  // the original text are those the split will add; the buffer is at most
  // that much longer than the text.
  const auto* in = reinterpret_cast<const char16_t*>(text.constData());
  const qsizetype breaks = CountBreaks(in, text.size());
  QString result(text.size() + 2 * breaks, Qt::Uninitialized);
  auto* begin = reinterpret_cast<char16_t*>(result.data());
  SentenceWriter writer(begin);
  WalkJoinedText(
      text,
      [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) writer.put(in[i]);
      },
      [&] { writer.put(u' '); });
  result.truncate(writer.end() - begin);
  return result;
}

}  // namespace text
