// A recognised page's paragraph boxes paired with the paragraphs of its text.
#include "reading/reader/recognised_paragraphs.h"

#include <QtTest>

namespace {

using Spans = QList<QPair<int, int>>;  // start, length

// Keeps just start and length, so that a row's expected spans compare in one QCOMPARE; page and
// box are checked apart in pairs().
Spans SpansOf(const reading::PageParagraphs& paragraphs) {
  Spans spans;
  for (const reading::PageParagraph& paragraph : paragraphs) spans.append({paragraph.start, paragraph.length});
  return spans;
}

}  // namespace

class RecognisedParagraphsTest : public QObject {
  Q_OBJECT
 private slots:
  void pairs_data();
  void pairs();
  void boxesRecord_data();
  void boxesRecord();
};

void RecognisedParagraphsTest::pairs_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("boxes");
  QTest::addColumn<Spans>("expected");
  // Each \r\n counts as two characters: 8 + 2 + 8 gives the first length, 18, and the four
  // characters of the blank line put the second start at 22. The break inside a paragraph belongs
  // to its span, the one after it does not.
  QTest::newRow("two paragraphs") << "One line\r\ntwo line\r\n\r\nSecond" << 2 << Spans{{0, 18}, {22, 6}};
  // A line holding just a space parts paragraphs as an empty one does: First ends at 9, and \r\n,
  // the space and two more \r\n bring Second to 16.
  QTest::newRow("blank lines around") << "\r\n\r\nFirst\r\n \r\n\r\nSecond\r\n\r\n" << 2
                                      << Spans{{4, 5}, {16, 6}};
  QTest::newRow("one") << "Only\r\nthis" << 1 << Spans{{0, 10}};
  // A box on the wrong paragraph is worse than none.
  QTest::newRow("more boxes") << "First\r\n\r\nSecond" << 3 << Spans{};
  QTest::newRow("fewer boxes") << "First\r\n\r\nSecond" << 1 << Spans{};
  QTest::newRow("empty") << "" << 0 << Spans{};
}

void RecognisedParagraphsTest::pairs() {
  QFETCH(QString, text);
  QFETCH(int, boxes);
  QFETCH(Spans, expected);
  QList<QRectF> rects;
  // Boxes 50 apart and 40 high differ from each other, so a box given to the wrong paragraph shows
  // in the comparison below.
  for (int i = 0; i < boxes; ++i) rects.append(QRectF(10, 10 + 50 * i, 100, 40));
  const reading::PageParagraphs paragraphs = reading::RecognisedParagraphs(3, text, rects);
  QCOMPARE(SpansOf(paragraphs), expected);
  // Where the counts disagree the result is empty and this loop checks nothing; the spans compared
  // above have already settled that.
  for (qsizetype i = 0; i < paragraphs.size(); ++i) {
    QCOMPARE(paragraphs.at(i).page, 3);
    QCOMPARE(paragraphs.at(i).box, rects.at(i));
  }
}

void RecognisedParagraphsTest::boxesRecord_data() {
  QTest::addColumn<QByteArray>("lines");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<int>("count");
  QTest::newRow("two") << QByteArray("72.0 80.5 400.0 30.0\n72.0 130.0 380.5 12.0\n") << true << 2;
  // An empty record is a valid list of no boxes, which is not the same as a record refused.
  QTest::newRow("none") << QByteArray() << true << 0;
  QTest::newRow("three numbers") << QByteArray("1 2 3\n") << false << 0;
  QTest::newRow("negative width") << QByteArray("1 2 -3 4\n") << false << 0;
  QTest::newRow("not a number") << QByteArray("1 2 x 4\n") << false << 0;
  // 1e300 is a finite double, so parsing alone does not refuse it; that takes a limit on the
  // range.
  QTest::newRow("off any page") << QByteArray("1e300 2 3 4\n") << false << 0;
  // NaN compares false with every number, so a test for values too small or too large would let it
  // through.
  QTest::newRow("nan") << QByteArray("nan 2 3 4\n") << false << 0;
}

void RecognisedParagraphsTest::boxesRecord() {
  QFETCH(QByteArray, lines);
  QFETCH(bool, valid);
  QFETCH(int, count);
  const std::optional<QList<QRectF>> boxes = reading::ParagraphBoxes(lines);
  // A mismatch returns from the test here, so the next line never reads the size of a list that is
  // not there.
  QCOMPARE(boxes.has_value(), valid);
  if (valid) QCOMPARE(boxes->size(), count);
}

QTEST_GUILESS_MAIN(RecognisedParagraphsTest)
#include "tst_recognised_paragraphs.moc"
