#include "web/request_parts.h"

namespace web {
namespace {

bool IsSentenceEnd(QChar c) {
  static const QString ends = QStringLiteral(".!?;。！？；…\n");
  return ends.contains(c);
}

// Where the part that starts at `start` ends: after the last sentence end
// (with the blanks that follow it) that fits, else after the last blank.
qsizetype CutPoint(const QString& text, qsizetype start, qsizetype limit) {
  const qsizetype end = start + limit;  // first unit that does not fit
  if (end >= text.size()) return text.size();
  qsizetype blank = -1;
  for (qsizetype i = end; i > start; --i) {
    const QChar before = text[i - 1];
    const QChar at = text[i];
    // A Chinese sentence end needs no blank after it; "3.5" is no sentence end.
    const bool sentence = IsSentenceEnd(before) && (at.isSpace() || before.unicode() >= 0x2000 || before == u'\n');
    if (sentence) return i;
    if (blank < 0 && at.isSpace()) blank = i;
  }
  if (blank > start) return blank;
  qsizetype cut = end;
  if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate()) --cut;
  return cut;
}

}  // namespace

QList<RequestPart> SplitIntoRequests(const QString& text, qsizetype limit) {
  QList<RequestPart> parts;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype cut = CutPoint(text, start, limit);
    RequestPart part;
    part.text = text.mid(start, cut - start);
    // The blanks at the cut travel between the parts, not to the server.
    qsizetype next = cut;
    while (next < text.size() && text[next].isSpace()) ++next;
    qsizetype textEnd = part.text.size();
    while (textEnd > 0 && part.text[textEnd - 1].isSpace()) --textEnd;
    part.separator = part.text.mid(textEnd) + text.mid(cut, next - cut);
    part.text.truncate(textEnd);
    if (!part.text.isEmpty() || parts.isEmpty()) {
      parts.append(part);
    } else {
      parts.last().separator += part.separator;
    }
    start = next;
  }
  return parts;
}

}  // namespace web
