#include "core/segments.h"

#include <QRegularExpression>
#include <algorithm>

#include "text/pdf_pages.h"
#include "text/text.h"

namespace core {
namespace {

// The re-flow keeps every character but line breaks and blanks in order
// (a joined break becomes a blank, a sentence end gains a break), and the
// radical repair maps one code point to one: so counting the code points
// that are not white space finds the same place before and after.
qsizetype InkBefore(QStringView text, qsizetype end, qsizetype from = 0, qsizetype counted = 0) {
  for (qsizetype i = from; i < end; ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < end && text[i + 1].isLowSurrogate()) {
      ++counted;
      ++i;
    } else if (!c.isSpace()) {
      ++counted;
    }
  }
  return counted;
}

QStringList LinesOf(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\n|\\r"));
  return text.split(breaks);
}

}  // namespace

QList<Segment> SegmentsOfText(const QString& reflowed, int page) {
  QList<Segment> segments;
  for (const QString& line : LinesOf(reflowed))
    if (!text::IsBlank(line)) segments.append({text::Trim(line), page, std::nullopt});
  return segments;
}

QList<Segment> SegmentsOfPages(const QStringList& pageTexts) { return SegmentsOfPages(pageTexts, {}); }

namespace {

// A page's box by the characters it holds, counted over the whole document.
struct InkBox {
  qsizetype from = 0;
  qsizetype to = 0;  // past its last character
  QRectF box;
};

// Each page's boxes, in ink of the whole document; spans out of the page's
// text are cut to it, and those without a character left out.
QList<QList<InkBox>> InkBoxes(const QStringList& pageTexts, const QList<qsizetype>& pageStarts,
                              const QList<QList<PageBox>>& pageBoxes) {
  QList<QList<InkBox>> boxes(pageTexts.size());
  for (qsizetype page = 0; page < pageTexts.size() && page < pageBoxes.size(); ++page) {
    const QString& text = pageTexts.at(page);
    for (const PageBox& span : pageBoxes.at(page)) {
      const qsizetype start = std::clamp<qsizetype>(span.start, 0, text.size());
      const qsizetype end = std::clamp<qsizetype>(span.start + std::max<qsizetype>(span.length, 0), start, text.size());
      const qsizetype from = pageStarts.at(page) + InkBefore(text, start);
      const qsizetype to = pageStarts.at(page) + InkBefore(text, end);
      if (to > from) boxes[page].append({from, to, span.box});
    }
  }
  return boxes;
}

std::optional<QRectF> BoxAround(const QList<InkBox>& boxes, qsizetype from, qsizetype to) {
  std::optional<QRectF> around;
  for (const InkBox& box : boxes) {
    if (box.from >= to || box.to <= from) continue;
    around = around ? around->united(box.box) : box.box;
  }
  return around;
}

}  // namespace

QList<Segment> SegmentsOfPages(const QStringList& pageTexts, const QList<QList<PageBox>>& pageBoxes) {
  QString joined;
  QList<qsizetype> pageStarts;  // ink before each page
  qsizetype ink = 0;
  for (const QString& page : pageTexts) {
    pageStarts.append(ink);
    ink = InkBefore(page, page.size(), 0, ink);
    text::AppendPdfPage(joined, page);
  }
  const QString prepared = text::PreparePdfText(joined);
  const QList<QList<InkBox>> boxes = InkBoxes(pageTexts, pageStarts, pageBoxes);

  QList<Segment> segments;
  qsizetype lineStart = 0;
  qsizetype inkSoFar = 0;
  qsizetype counted = 0;  // units of `prepared` whose ink is in inkSoFar
  while (lineStart <= prepared.size()) {
    qsizetype lineEnd = lineStart;
    while (lineEnd < prepared.size() && prepared[lineEnd] != u'\r' && prepared[lineEnd] != u'\n') ++lineEnd;
    const QString line = prepared.mid(lineStart, lineEnd - lineStart);
    if (!text::IsBlank(line)) {
      inkSoFar = InkBefore(prepared, lineStart, counted, inkSoFar);
      counted = lineStart;
      // The last page whose ink starts at or before this line's first
      // character: an empty page before it has the same start and loses.
      const auto after = std::upper_bound(pageStarts.cbegin(), pageStarts.cend(), inkSoFar);
      const int page = std::max(int(after - pageStarts.cbegin()) - 1, 0);
      std::optional<QRectF> box;
      if (page < boxes.size()) box = BoxAround(boxes.at(page), inkSoFar, InkBefore(line, line.size(), 0, inkSoFar));
      segments.append({text::Trim(line), page, box});
    }
    if (lineEnd >= prepared.size()) break;
    lineStart = lineEnd + 1;
  }
  return segments;
}

}  // namespace core
