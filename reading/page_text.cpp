#include "reading/page_text.h"

#include "text/text.h"

namespace reading {

QString WithCrLfBreaks(const QString& text) {
  QString result;
  result.reserve(text.size() + text.size() / 16);
  const QChar* const end = text.constData() + text.size();
  const QChar* run = text.constData();
  for (const QChar* c = run; c < end; ++c) {
    if (*c != u'\r' && *c != u'\n') continue;
    result.append(run, c - run);
    result.append(QLatin1String("\r\n"));
    if (*c == u'\r' && c + 1 < end && c[1] == u'\n') ++c;
    run = c + 1;
  }
  result.append(run, end - run);
  return result;
}

namespace {

bool IsHyphenationMark(QChar c) { return c == QChar(0xFFFE) || c == QChar(0x00AD); }

bool IsLigature(QChar c) { return c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06; }

// The combining mark of a spacing accent, or 0.
char16_t CombiningFormOf(QChar c) {
  switch (c.unicode()) {
    case 0x02CB: return 0x0300;  // grave
    case 0x00B4: return 0x0301;  // acute
    case 0x02C6: return 0x0302;  // circumflex
    case 0x02DC: return 0x0303;  // tilde
    case 0x00AF: return 0x0304;  // macron
    case 0x02D8: return 0x0306;  // breve
    case 0x02D9: return 0x0307;  // dot above
    case 0x00A8: return 0x0308;  // diaeresis
    case 0x02DA: return 0x030A;  // ring above
    case 0x02DD: return 0x030B;  // double acute
    case 0x02C7: return 0x030C;  // caron
    case 0x00B8: return 0x0327;  // cedilla
    case 0x02DB: return 0x0328;  // ogonek
    default: return 0;
  }
}

bool IsPlainCharacter(char16_t c) { return c < 0xD800 || c > 0xDFFF; }

// "Br¨oker": TeX puts the accent before its letter. Only where the pair
// composes into one letter; ASCII's ^ and ` are left to code and quotes.
bool TakeSpacingAccent(const QString& text, qsizetype i, QString& out) {
  const char16_t mark = CombiningFormOf(text.at(i));
  if (!mark || i == 0 || i + 1 >= text.size()) return false;
  const QChar before = out.isEmpty() ? QChar() : out.back();
  const QChar letter = text.at(i + 1);
  if (!before.isLetter() || !letter.isLetter() || !IsPlainCharacter(letter.unicode())) return false;
  const QString composed = (QString(letter) + QChar(mark)).normalized(QString::NormalizationForm_C);
  if (composed.size() != 1) return false;
  out += composed;
  return true;
}

// After a hyphenation mark: the line break that follows it, if the word goes
// on after the break.
qsizetype SkipBreakInsideWord(const QString& text, qsizetype next) {
  qsizetype after = next;
  if (after < text.size() && text.at(after) == u'\r') ++after;
  if (after < text.size() && text.at(after) == u'\n') ++after;
  return (after < text.size() && text.at(after).isLetter()) ? after : next;
}

bool NeedsRepair(const QString& text) {
  for (const QChar c : text) {
    if (IsHyphenationMark(c) || IsLigature(c) || CombiningFormOf(c)) return true;
  }
  return false;
}

}  // namespace

QString RepairPageText(const QString& text) {
  QString out = text;
  if (NeedsRepair(text)) {
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text.at(i);
      if (IsHyphenationMark(c)) {
        i = SkipBreakInsideWord(text, i + 1) - 1;
      } else if (IsLigature(c)) {
        out += QString(c).normalized(QString::NormalizationForm_KC);
      } else if (TakeSpacingAccent(text, i, out)) {
        ++i;
      } else {
        out += c;
      }
    }
  }
  // Leaders go before the re-flow, which would break the text after each dot.
  return text::UnifyCjkRadicals(text::WithoutLeaderDots(out.normalized(QString::NormalizationForm_C)));
}

QString WithoutPageEnd(QString text) {
  while (!text.isEmpty() && (text.back() == u'\f' || text.back() == u'\n' || text.back() == u'\r')) text.chop(1);
  return text;
}

QString PreparedPageText(const QString& engineText) { return RepairPageText(WithCrLfBreaks(engineText)); }

}  // namespace reading
