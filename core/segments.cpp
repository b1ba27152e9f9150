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
  qreal textSize = 0;
  bool bold = false;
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
      if (to > from) boxes[page].append({from, to, span.box, span.textSize, span.bold});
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

namespace {

// Where the document's text is cut into segments: at each paragraph a
// reader found, and at both ends of every page it found paragraphs on (its
// paragraphs end there). `paragraph` tells a paragraph's start from a page's
// edge: the text that follows a paragraph's start up to the next cut is that
// paragraph.
struct Cut {
  qsizetype ink = 0;
  int page = 0;
  bool paragraph = false;
};

QList<Cut> CutsOf(const QList<QList<InkBox>>& boxes, const QList<qsizetype>& pageStarts, qsizetype totalInk) {
  QList<Cut> cuts;
  for (qsizetype page = 0; page < boxes.size(); ++page) {
    if (boxes.at(page).isEmpty()) continue;
    cuts.append({pageStarts.at(page), int(page), false});
    for (const InkBox& box : boxes.at(page)) cuts.append({box.from, int(page), true});
    cuts.append({page + 1 < pageStarts.size() ? pageStarts.at(page + 1) : totalInk, int(page), false});
  }
  // In the text's order; of two cuts at one place the paragraph's start wins
  // (a page's start is its first paragraph's).
  std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
    return a.ink < b.ink || (a.ink == b.ink && a.paragraph && !b.paragraph);
  });
  cuts.erase(std::unique(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.ink == b.ink; }),
             cuts.end());
  return cuts;
}

// The unit of `text` where the character with ink `ink` stands (the text's
// end when there is none), walking on from `from`, whose ink is `counted`.
qsizetype UnitOfInk(QStringView text, qsizetype ink, qsizetype from, qsizetype counted) {
  qsizetype i = from;
  while (i < text.size()) {
    const QChar c = text[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (counted == ink) return i;
    ++counted;
    i += c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
  }
  return text.size();
}

// Sentence ends that take no blank before the next sentence.
bool EndsWideSentence(const QString& line) {
  if (line.isEmpty()) return false;
  const QChar last = line.back();
  return last == u'\u3002' || last == u'\uFF01' || last == u'\uFF1F' || last == u'\uFF1B';
}

// A paragraph's re-flowed lines (its sentences, a line each) as one line.
QString OneParagraph(QStringView text) {
  QString paragraph;
  for (const QString& line : LinesOf(text.toString())) {
    if (text::IsBlank(line)) continue;
    if (!paragraph.isEmpty() && !EndsWideSentence(paragraph)) paragraph += u' ';
    paragraph += text::Trim(line);
  }
  return paragraph;
}

const InkBox* SpanAt(const QList<InkBox>& boxes, qsizetype ink) {
  for (const InkBox& box : boxes)
    if (box.from == ink) return &box;
  return nullptr;
}

// The text size most of the document's characters have; 0 when none is known.
qreal BodySize(const QList<Segment>& segments) {
  QList<QPair<qreal, qsizetype>> sizes;
  for (const Segment& segment : segments) {
    if (segment.textSize <= 0) continue;
    auto same = std::find_if(sizes.begin(), sizes.end(),
                             [&](const auto& size) { return qAbs(size.first - segment.textSize) < 0.25; });
    if (same == sizes.end()) sizes.append({segment.textSize, segment.text.size()});
    else same->second += segment.text.size();
  }
  const auto most = std::max_element(sizes.cbegin(), sizes.cend(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == sizes.cend() ? 0 : most->first;
}

// On entry `heading` says bold; on return, whether the segment is a heading:
// short, and larger than the body, or bold on at most two of the body's
// lines without a sentence end.
void MarkHeadings(QList<Segment>& segments) {
  constexpr qsizetype kLongestHeading = 200;
  constexpr qreal kLarger = 1.12;
  const qreal body = BodySize(segments);
  static const QRegularExpression sentenceEnd(QStringLiteral(u"[.;:!?。；：！？]$"));
  for (Segment& segment : segments) {
    const bool bold = segment.heading;
    segment.heading = false;
    if (body <= 0 || segment.textSize <= 0 || segment.text.size() > kLongestHeading) continue;
    const bool larger = segment.textSize >= kLarger * body;
    const bool boldLine = bold && segment.textSize >= body * 0.95 && segment.box &&
                          segment.box->height() <= 3 * body && !sentenceEnd.match(segment.text).hasMatch();
    segment.heading = larger || boldLine;
  }
}

// Each non-blank line of a stretch of the re-flowed text (whose first
// character has ink `ink`) as a segment, on the page where the line starts.
void AppendLineSegments(QStringView text, qsizetype ink, const QList<qsizetype>& pageStarts,
                        const QList<QList<InkBox>>& boxes, QList<Segment>& segments) {
  qsizetype lineStart = 0;
  qsizetype counted = 0;  // units of `text` whose ink is in `ink`
  while (lineStart <= text.size()) {
    qsizetype lineEnd = lineStart;
    while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n') ++lineEnd;
    const QString line = text.sliced(lineStart, lineEnd - lineStart).toString();
    if (!text::IsBlank(line)) {
      ink = InkBefore(text, lineStart, counted, ink);
      counted = lineStart;
      // The last page whose ink starts at or before this line's first
      // character: an empty page before it has the same start and loses.
      const auto after = std::upper_bound(pageStarts.cbegin(), pageStarts.cend(), ink);
      const int page = std::max(int(after - pageStarts.cbegin()) - 1, 0);
      std::optional<QRectF> box;
      if (page < boxes.size()) box = BoxAround(boxes.at(page), ink, InkBefore(line, line.size(), 0, ink));
      segments.append({text::Trim(line), page, box});
    }
    if (lineEnd >= text.size()) break;
    lineStart = lineEnd + 1;
  }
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
  const QList<Cut> cuts = CutsOf(boxes, pageStarts, ink);

  QList<Segment> segments;
  // The text between two cuts (before the first, after the last: the whole
  // text when a reader found no paragraphs). After a paragraph's start it is
  // that paragraph, one segment; elsewhere each re-flowed line is one.
  qsizetype regionStart = 0;
  qsizetype regionInk = 0;
  for (qsizetype c = 0; c <= cuts.size(); ++c) {
    const qsizetype endInk = c < cuts.size() ? cuts[c].ink : ink;
    const qsizetype regionEnd = c < cuts.size() ? UnitOfInk(prepared, endInk, regionStart, regionInk) : prepared.size();
    const QStringView region = QStringView(prepared).sliced(regionStart, regionEnd - regionStart);
    if (c > 0 && cuts[c - 1].paragraph) {
      const int page = cuts[c - 1].page;
      const QString paragraph = OneParagraph(region);
      if (!paragraph.isEmpty()) {
        Segment segment{paragraph, page, BoxAround(boxes.at(page), regionInk, endInk)};
        if (const InkBox* span = SpanAt(boxes.at(page), regionInk)) {
          segment.textSize = span->textSize;
          segment.heading = span->bold;  // weighed against the body's size below
        }
        segments.append(segment);
      }
    } else {
      AppendLineSegments(region, regionInk, pageStarts, boxes, segments);
    }
    regionStart = regionEnd;
    regionInk = endInk;
  }
  MarkHeadings(segments);
  return segments;
}

}  // namespace core
