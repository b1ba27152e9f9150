// A PDF's paragraphs with the boxes a reader gave for spans of its pages'
// texts: each span is one segment with its box, its text re-flowed as the
// window re-flows it.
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
  void paragraphsAsTheReaderFoundThem();
  void spansOutOfThePageAreLeftOut();
  void withoutBoxesAsBefore();
  void headingsBySizeOrWeight();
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
      // One paragraph, one segment: its broken line joined, its sentences
      // kept together.
      {QStringLiteral("First sentence. Second sentence goes on."), 0, paragraph},
      // A heading stands alone, on its own box.
      {QStringLiteral("Heading"), 0, heading},
      {QStringLiteral("Body text."), 0, body},
      // A page's paragraphs end with it.
      {QStringLiteral("Runs over"), 0, runs},
      // A page without spans is cut into the re-flow's lines.
      {QStringLiteral("the page."), 1, std::nullopt},
      {QStringLiteral("No boxes here."), 1, std::nullopt},
  };
  QCOMPARE(core::SegmentsOfPages({first, second}, boxes), expected);
}

void SegmentBoxesTest::paragraphsAsTheReaderFoundThem() {
  // Text before the page's first span (a word the reader did not place),
  // text between two spans, Chinese sentences, a paragraph over a page end
  // and an empty page between two pages with spans.
  const QString first = QStringLiteral("12\r\n\u7b2c\u4e00\u53e5\u3002\u7b2c\u4e8c\r\n\u53e5\u3002\r\nTitle\r\nlost words here. Kept\r\ntoo");
  const QString third = QStringLiteral("goes on. Last one.");
  const QRectF chinese(10, 10, 100, 20), title(10, 40, 50, 14), kept(10, 60, 100, 20), goes(10, 10, 80, 10);
  const QList<QList<core::PageBox>> boxes{
      {Span(first, QStringLiteral("\u7b2c\u4e00\u53e5\u3002\u7b2c\u4e8c\r\n\u53e5\u3002"), chinese),
       Span(first, QStringLiteral("Title"), title), Span(first, QStringLiteral("Kept\r\ntoo"), kept)},
      {},
      {Span(third, third, goes)}};
  const Segments expected{
      {QStringLiteral("12"), 0, std::nullopt},
      // The re-flow's blank at the joined break stays, as the window has it.
      {QStringLiteral("\u7b2c\u4e00\u53e5\u3002\u7b2c\u4e8c \u53e5\u3002"), 0, chinese},
      // What follows a span up to the next one is that span's paragraph.
      {QStringLiteral("Title lost words here."), 0, title},
      {QStringLiteral("Kept too"), 0, kept},
      {QStringLiteral("goes on. Last one."), 2, goes},
  };
  QCOMPARE(core::SegmentsOfPages({first, QString(), third}, boxes), expected);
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
  // The span starts a paragraph; the word before it is not in one.
  QCOMPARE(core::SegmentsOfPages({page}, more),
           (Segments{{QStringLiteral("Short"), 0, std::nullopt}, {QStringLiteral("page."), 0, box}}));
}

void SegmentBoxesTest::withoutBoxesAsBefore() {
  const QStringList pages{QStringLiteral("One. Two\r\nthree."), QString(), QStringLiteral("Four.")};
  QCOMPARE(core::SegmentsOfPages(pages, {}), core::SegmentsOfPages(pages));
  for (const core::Segment& segment : core::SegmentsOfPages(pages)) QVERIFY(!segment.box);
}

// Against the size most of the text has: a larger short span is a heading;
// a bold one too when it is a line or two without a sentence end; long text
// or a sentence is not, whatever its size or weight.
void SegmentBoxesTest::headingsBySizeOrWeight() {
  const QString body = QStringLiteral("Body text that goes on for a while in the usual size of this document. ")
                           .repeated(3)
                           .trimmed();
  const QString longLarge = QString(210, u'x');
  const QStringList parts{QStringLiteral("Large title"), body, QStringLiteral("Bold line"),
                          QStringLiteral("Bold sentence."), longLarge, QStringLiteral("Plain line"), body};
  const QString page = parts.join(QStringLiteral("\r\n"));
  struct Case {
    qreal size;
    bool bold;
    bool heading;
  };
  const QList<Case> cases{{16, true, true},  {10, false, false}, {10, true, true}, {10, true, false},
                          {16, false, false}, {10, false, false}, {10, false, false}};
  QList<core::PageBox> spans;
  qreal top = 0;
  for (int i = 0; i < parts.size(); ++i) {
    spans.append({page.indexOf(parts[i], i == parts.size() - 1 ? page.lastIndexOf(body) : 0), parts[i].size(),
                  QRectF(72, top, 300, 12), cases[i].size, cases[i].bold});
    top += 20;
  }
  const Segments segments = core::SegmentsOfPages({page}, {spans});
  QCOMPARE(segments.size(), parts.size());
  for (int i = 0; i < parts.size(); ++i) {
    QCOMPARE(segments[i].text, parts[i]);
    QCOMPARE(segments[i].textSize, cases[i].size);
    QVERIFY2(segments[i].heading == cases[i].heading, qPrintable(parts[i]));
  }
  // Without sizes nothing is a heading.
  for (core::PageBox& span : spans) span.textSize = 0;
  for (const core::Segment& segment : core::SegmentsOfPages({page}, {spans})) QVERIFY(!segment.heading);
}

QTEST_GUILESS_MAIN(SegmentBoxesTest)
#include "tst_segment_boxes.moc"
