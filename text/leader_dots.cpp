#include "text/text.h"

namespace text {

namespace {

// How many dots a character stands for in a leader; 0 when it is none.
// Besides the full stop: the one-, two- and three-dot leaders of Unicode,
// the middle dot and the full-width stop that CJK tables of contents use.
int LeaderDots(QChar c) {
  switch (c.unicode()) {
    case u'.': case 0x2024: case 0x00B7: case 0xFF0E: return 1;
    case 0x2025: return 2;
    case 0x2026: return 3;
    default: return 0;
  }
}

bool IsGap(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == QChar(0x3000); }

bool IsLineEnd(const QString& text, qsizetype i) {
  return i >= text.size() || text.at(i) == u'\r' || text.at(i) == u'\n';
}

bool IsRomanNumeral(QChar c) {
  static const QString kNumerals = QStringLiteral("ivxlcdmIVXLCDM");
  return kNumerals.contains(c);
}

// A page number starts at i: Arabic or Roman digits, and no more of the word
// after them ("12", "xiv", "58, 60"; not "12a", not "Index").
bool IsPageNumberAt(const QString& text, qsizetype i) {
  qsizetype end = i;
  while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128) ++end;
  if (end == i)
    while (end < text.size() && IsRomanNumeral(text.at(end))) ++end;
  if (end == i) return false;
  return end >= text.size() || !text.at(end).isLetterOrNumber();
}

struct LeaderRun {
  qsizetype end = 0;  // after the last dot
  int dots = 0;
};

// Dots from `start` on, with gaps between them; the gaps after the last dot
// are not part of the run.
LeaderRun ReadRun(const QString& text, qsizetype start) {
  LeaderRun run{start, 0};
  for (qsizetype i = start; i < text.size();) {
    if (const int dots = LeaderDots(text.at(i))) {
      run.dots += dots;
      run.end = ++i;
    } else if (IsGap(text.at(i))) {
      ++i;
    } else {
      break;
    }
  }
  return run;
}

qsizetype SkipGaps(const QString& text, qsizetype i) {
  while (i < text.size() && IsGap(text.at(i))) ++i;
  return i;
}

void DropTrailingGaps(QString& out) {
  while (!out.isEmpty() && IsGap(out.back())) out.chop(1);
}

bool StartsLine(const QString& out) { return out.isEmpty() || out.back() == u'\n' || out.back() == u'\r'; }

// After a line that held only a leader: its line break goes with it.
qsizetype SkipLineBreak(const QString& text, qsizetype i) {
  if (i < text.size() && text.at(i) == u'\r') ++i;
  if (i < text.size() && text.at(i) == u'\n') ++i;
  return i;
}

}  // namespace

QString WithoutLeaderDots(const QString& text) {
  QString out;
  qsizetype copied = 0;  // text before this index is in `out` or dropped
  for (qsizetype i = 0; i < text.size();) {
    if (!LeaderDots(text.at(i))) {
      ++i;
      continue;
    }
    const LeaderRun run = ReadRun(text, i);
    const qsizetype after = SkipGaps(text, run.end);
    const bool atLineEnd = IsLineEnd(text, after);
    if (run.dots < 4 || !(atLineEnd || IsPageNumberAt(text, after))) {
      i = run.end;
      continue;
    }
    if (out.isNull()) out.reserve(text.size());
    out.append(QStringView(text).sliced(copied, i - copied));
    DropTrailingGaps(out);
    if (!atLineEnd) {
      out.append(u' ');
      copied = after;
    } else if (StartsLine(out)) {
      copied = SkipLineBreak(text, after);  // the line held only the leader
    } else {
      copied = after;
    }
    i = copied;
  }
  if (out.isNull()) return text;
  out.append(QStringView(text).sliced(copied));
  return out;
}

}  // namespace text
