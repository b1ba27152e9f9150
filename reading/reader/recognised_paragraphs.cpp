/*
 * Reads box lines into rectangles and cuts a page's text into runs of non-blank lines, then joins
 * the two lists purely by position. Both steps are all or nothing: one malformed line, or one run
 * more or fewer than there are boxes, gives no result instead of a partial one.
 */
#include "reading/reader/recognised_paragraphs.h"

#include <QStringView>

namespace reading {

std::optional<QList<QRectF>> ParagraphBoxes(const QByteArray& lines) {
  QList<QRectF> boxes;
  for (const QByteArray& line : lines.split('\n')) {
    if (line.isEmpty()) continue;
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 4) return std::nullopt;
    double numbers[4];
    for (int i = 0; i < 4; ++i) {
      bool ok = false;
      numbers[i] = fields.at(i).toDouble(&ok);
      if (!ok || !(qAbs(numbers[i]) <= 1e6) || (i >= 2 && numbers[i] < 0)) return std::nullopt;
    }
    boxes.append(QRectF(numbers[0], numbers[1], numbers[2], numbers[3]));
  }
  return boxes;
}

namespace {

bool BlankLine(QStringView line) { return line.trimmed().isEmpty(); }

}  // namespace

PageParagraphs RecognisedParagraphs(int page, const QString& text, const QList<QRectF>& boxes) {
  QList<std::pair<int, int>> spans;  // start, end
  int start = -1;
  int lastEnd = -1;
  qsizetype lineStart = 0;
  // Offsets count QString units: "ab\r\ncd\n\nef" gives the spans 0 to 6 and 8 to 10, so a '\r'
  // inside a run stays in it.
  while (lineStart <= text.size()) {
    qsizetype lineEnd = text.indexOf(u'\n', lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    qsizetype contentEnd = lineEnd;
    if (contentEnd > lineStart && text.at(contentEnd - 1) == u'\r') --contentEnd;
    if (BlankLine(QStringView(text).sliced(lineStart, contentEnd - lineStart))) {
      if (start >= 0) spans.append({start, lastEnd});
      start = -1;
    } else {
      if (start < 0) start = int(lineStart);
      lastEnd = int(contentEnd);
    }
    lineStart = lineEnd + 1;
  }
  // Text that does not end in a blank line leaves its last run open until here.
  if (start >= 0) spans.append({start, lastEnd});
  if (spans.size() != boxes.size()) return {};
  PageParagraphs paragraphs;
  for (qsizetype i = 0; i < spans.size(); ++i)
    paragraphs.append(PageParagraph{page, boxes.at(i), spans.at(i).first, spans.at(i).second - spans.at(i).first});
  return paragraphs;
}

}  // namespace reading
