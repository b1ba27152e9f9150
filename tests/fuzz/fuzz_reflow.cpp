// Re-flow of broken lines on arbitrary UTF-16 text, lone surrogates included.
// The library's result is compared with a plain character loop that follows
// the rules literally:
//   join:  a character other than . ; ! 。 ； ！ directly followed by CR LF
//          keeps its place, the CR LF becomes one space; scanning resumes
//          after the removed CR LF (a consumed character never starts a match);
//   split: after each of . ? ! ; 。 ？ ！ ； … not preceded by an ASCII digit,
//          CR LF is added.
// A character is a code point; a lone surrogate counts as one character.
// Besides equality, the properties that follow from the rules are checked
// directly so that a failure says which one broke.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "text/text.h"

namespace {

bool StopsJoin(char32_t c) {
  return c == U'.' || c == U';' || c == U'!' || c == U'\u3002' || c == U'\uFF1B' || c == U'\uFF01';
}

bool EndsSentence(char32_t c) {
  return c == U'.' || c == U'?' || c == U'!' || c == U';' || c == U'\u3002' || c == U'\uFF1F' ||
         c == U'\uFF01' || c == U'\uFF1B' || c == U'\u2026';
}

// Length in units of the character starting at i.
qsizetype CharLength(const QString& s, qsizetype i) {
  return (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

char32_t CodePoint(const QString& s, qsizetype i) {
  if (CharLength(s, i) == 2) return QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
  return s.at(i).unicode();
}

bool CrLfAt(const QString& s, qsizetype i) {
  return i + 1 < s.size() && s.at(i) == u'\r' && s.at(i + 1) == u'\n';
}

struct Joined {
  QString text;
  std::vector<bool> inserted;  // per unit of `text`: a space put in by the join
};

Joined ReferenceJoin(const QString& s) {
  Joined out;
  for (qsizetype i = 0; i < s.size();) {
    const qsizetype len = CharLength(s, i);
    out.text.append(s.mid(i, len));
    out.inserted.insert(out.inserted.end(), size_t(len), false);
    const bool joins = !StopsJoin(CodePoint(s, i)) && CrLfAt(s, i + len);
    i += len;
    if (joins) {
      out.text.append(u' ');
      out.inserted.push_back(true);
      i += 2;
    }
  }
  return out;
}

QString ReferenceSplit(const QString& s) {
  QString out;
  for (qsizetype i = 0; i < s.size();) {
    const qsizetype len = CharLength(s, i);
    out.append(s.mid(i, len));
    const bool afterDigit = i > 0 && s.at(i - 1) >= u'0' && s.at(i - 1) <= u'9';
    if (EndsSentence(CodePoint(s, i)) && !afterDigit) out.append(QStringLiteral("\r\n"));
    i += len;
  }
  return out;
}

// Every CR LF left after the join follows a character that stops the join,
// a space the join put in, or nothing.
void CheckNoJoinableBreakLeft(const Joined& joined) {
  const QString& t = joined.text;
  for (qsizetype i = 0; i + 1 < t.size(); ++i) {
    if (!CrLfAt(t, i) || i == 0) continue;
    if (joined.inserted[size_t(i - 1)]) continue;
    // The character before: step back over a whole surrogate pair.
    qsizetype start = i - 1;
    if (t.at(start).isLowSurrogate() && start > 0 && t.at(start - 1).isHighSurrogate()) --start;
    FUZZ_CHECK(StopsJoin(CodePoint(t, start)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString input = fuzz::Utf16Units(data, size);

  const QString joined = text::JoinBrokenLines(input);
  const Joined expectedJoin = ReferenceJoin(input);
  if (joined != expectedJoin.text) {
    std::fprintf(stderr, "input:    %s\nlibrary:  %s\nexpected: %s\n", fuzz::Escaped(input).constData(),
                 fuzz::Escaped(joined).constData(), fuzz::Escaped(expectedJoin.text).constData());
  }
  FUZZ_CHECK(joined == expectedJoin.text);
  CheckNoJoinableBreakLeft(expectedJoin);
  // Each join trades two units for one; nothing else changes length.
  FUZZ_CHECK(joined.size() <= input.size());
  // No surrogate is split or orphaned.
  FUZZ_CHECK(fuzz::LoneSurrogates(joined) == fuzz::LoneSurrogates(input));

  const QString split = text::SplitSentences(joined);
  FUZZ_CHECK(split == ReferenceSplit(joined));
  FUZZ_CHECK(split.size() >= joined.size());
  FUZZ_CHECK(fuzz::LoneSurrogates(split) == fuzz::LoneSurrogates(input));

  FUZZ_CHECK(text::ReflowText(input) == split);
  return 0;
}
