#pragma once
// A document's re-flowed text as paragraphs (segments), each with the page
// it starts on and, where a reader gave one, its box on that page. Every
// later step (parts, memory, placing a translation beside its source) works
// on these, so the same text always gives the same segments.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace core {

// The rules that cut a document into segments, as a number that grows when
// they change: a document's segments kept under other rules are not the ones
// it would be read to today (the job that kept them goes on with them).
// 1: a PDF's re-flowed lines; 2: a PDF's paragraphs as its reader found them;
// 3: the same with their text sizes and headings.
inline constexpr int kSegmentationRules = 3;

struct Segment {
  QString text;                 // one paragraph, without line breaks
  int page = -1;                // 0-based; -1 for a text without pages
  std::optional<QRectF> box;    // on the page, in points, when known
  qreal textSize = 0;           // points, of most of its text; 0 when not known
  bool heading = false;         // set apart from the text by its size or weight

  bool operator==(const Segment&) const = default;
};

// The non-blank lines of an already re-flowed text, all on `page`.
QList<Segment> SegmentsOfText(const QString& reflowed, int page = -1);

// A PDF's page texts prepared as the window prepares them (pages joined,
// radicals unified, lines re-flowed), each paragraph on the page where its
// first character stands, also when it runs on to the next page.
QList<Segment> SegmentsOfPages(const QStringList& pageTexts);

// Where a span of a page's text (UTF-16 units of the text given for that
// page) stands on the page, in points.
struct PageBox {
  qsizetype start = 0;
  qsizetype length = 0;
  QRectF box;
  qreal textSize = 0;  // of most of the span's text, in points; 0 when not known
  bool bold = false;   // most of the span's text
};

// The same, cut where a reader found paragraphs: each span (a paragraph,
// a heading) is one segment with the span's box, its lines repaired by the
// same re-flow and then joined into one line. A page's paragraphs end with
// the page. Text on pages without spans is cut as above, into the re-flow's
// lines, with no box. `pageBoxes[i]` are page i's spans, if any. A span's
// segment is a heading when it is short and its text larger than most of
// the document's text (or bold, on at most two lines, without a sentence end).
QList<Segment> SegmentsOfPages(const QStringList& pageTexts, const QList<QList<PageBox>>& pageBoxes);

}  // namespace core
