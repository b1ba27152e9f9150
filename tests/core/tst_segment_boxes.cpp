// A PDF's paragraphs with the boxes a reader gave for spans of its pages'
// texts: after re-flow each segment carries the box of the spans that hold
// its characters.
#include "core/segments.h"

#include <QtTest>

namespace {

using Segments = QList<core::Segment>;

core::PageBox Span(const QString& page, const QString& part, QRectF box) {
  return {page.indexOf(part), part.size(), box};
}

}  // namespace

class SegmentBoxesTest : public QObject {
  Q_OBJECT
 private slots:
  void boxesEndOnTheirSegments();
  void spansOutOfThePageAreLeftOut();
  void withoutBoxesAsBefore();
};

void SegmentBoxesTest::boxesEndOnTheirSegments() {
  const QString first = QStringLiteral(
      "First sentence. Second\r\nsentence goes on.\r\nHeading\r\nBody text.\r\nRuns over");
  const QString second = QStringLiteral("the page.\r\nNo boxes here.");
  const QRectF paragraph(72, 80, 400, 30), heading(72, 150, 80, 12), body(72, 170, 300, 12), runs(72, 700, 60, 12);
  const QList<QList<core::PageBox>> boxes{
      {Span(first, QStringLiteral("First sentence. Second\r\nsentence goes on."), paragraph),
       Span(first, QStringLiteral("Heading"), heading), Span(first, QStringLiteral("Body text."), body),
       Span(first, QStringLiteral("Runs over"), runs)},
      {}};
  const Segments expected{
      {QStringLiteral("First sentence."), 0, paragraph},
      {QStringLiteral("Second sentence goes on."), 0, paragraph},
      // A heading joined to its paragraph: the box around both.
      {QStringLiteral("Heading Body text."), 0, heading.united(body)},
      // Over a page end: the boxes of the page it starts on.
      {QStringLiteral("Runs over the page."), 0, runs},
      {QStringLiteral("No boxes here."), 1, std::nullopt},
  };
  QCOMPARE(core::SegmentsOfPages({first, second}, boxes), expected);
}

void SegmentBoxesTest::spansOutOfThePageAreLeftOut() {
  const QString page = QStringLiteral("Short page.");
  const QRectF box(1, 2, 3, 4);
  // Past the text, of no length, negative: none of them holds a character.
  const QList<QList<core::PageBox>> boxes{{{100, 5, box}, {3, 0, box}, {-10, 5, box}, {0, -4, box}}};
  const Segments segments = core::SegmentsOfPages({page}, boxes);
  QCOMPARE(segments, (Segments{{QStringLiteral("Short page."), 0, std::nullopt}}));
  // More boxes than pages, and a span running past its page's end.
  const QList<QList<core::PageBox>> more{{{6, 100, box}}, {{0, 1, box}}};
  QCOMPARE(core::SegmentsOfPages({page}, more), (Segments{{QStringLiteral("Short page."), 0, box}}));
}

void SegmentBoxesTest::withoutBoxesAsBefore() {
  const QStringList pages{QStringLiteral("One. Two\r\nthree."), QString(), QStringLiteral("Four.")};
  QCOMPARE(core::SegmentsOfPages(pages, {}), core::SegmentsOfPages(pages));
  for (const core::Segment& segment : core::SegmentsOfPages(pages)) QVERIFY(!segment.box);
}

QTEST_GUILESS_MAIN(SegmentBoxesTest)
#include "tst_segment_boxes.moc"
