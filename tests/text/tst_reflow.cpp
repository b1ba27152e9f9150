// Re-flow of broken lines: joining CR LF after a non-terminator, then a break
// after every sentence end not preceded by a digit.
#include "text/text.h"

#include <QtTest>

namespace {

// The literal is read up to its terminating zero. A lone surrogate can't be written as an escape
// in it, so the rows that need one append a QChar.
QString S(const char16_t* s) { return QString::fromUtf16(s); }

// 😀 (U+1F600) and 𠀀 (U+20000) need two UTF-16 units each.
const QString kEmoji = S(u"\U0001F600");
const QString kExtB = S(u"\U00020000");

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data; the last two
// tests build their input in loops instead. The join and the split each have a table of their own,
// so a failing re-flow row can be traced to one of the two steps.
class ReflowTest : public QObject {
  Q_OBJECT

 private slots:
  void reflow_data();
  void reflow();
  void joinBrokenLines_data();
  void joinBrokenLines();
  void splitSentences_data();
  void splitSentences();
  void surrogatePairsStayWhole();
  void reflowLargeTextMatchesPieceByPiece();
};

// An expected text here is found by joining first and splitting the outcome. The order matters:
// breaks put in by the split are not joined again, so "end.\r\nNext" keeps its own break and gains
// a second one.
void ReflowTest::reflow_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");

  // The documented examples, exactly.
  QTest::newRow("dot between words") << S(u"Hello.World") << S(u"Hello.\r\nWorld");
  // Both dots follow a digit, 3 and then 4, so even the one that ends the sentence gets no break.
  QTest::newRow("dots after digits") << S(u"Pi is 3.14.") << S(u"Pi is 3.14.");
  QTest::newRow("dot after digit at end") << S(u"it costs 3.") << S(u"it costs 3.");
  QTest::newRow("full stop after digit") << S(u"数3。") << S(u"数3。");
  QTest::newRow("two lines") << S(u"ab\r\ncd") << S(u"ab cd");
  QTest::newRow("three lines, sentence end")
      << S(u"one\r\ntwo\r\nthree.") << S(u"one two three.\r\n");
  QTest::newRow("three short lines") << S(u"a\r\nb\r\nc") << S(u"a b c");
  QTest::newRow("chinese lines") << S(u"第一行\r\n第二行。") << S(u"第一行 第二行。\r\n");
  // A question mark ends a sentence for the split but does not hold a break in the join. The break
  // turns into a space first, then a new one goes in before that space.
  QTest::newRow("question mark joins, then splits")
      << S(u"Why?\r\nBecause.") << S(u"Why?\r\n Because.\r\n");
  QTest::newRow("break after dot survives") << S(u"end.\r\nNext") << S(u"end.\r\n\r\nNext");
  // The x is used up in joining the first break, which leaves the second with no character before
  // it to join to, so it stays.
  QTest::newRow("double break") << S(u"x\r\n\r\ny") << S(u"x \r\ny");
  // The dot holds the first break. The LF of that break then counts as the non-terminator before
  // the second, which becomes the space in front of y.
  QTest::newRow("double break after dot") << S(u"x.\r\n\r\ny") << S(u"x.\r\n\r\n y");
  // A break at the very start has no character before it and stays; its LF lets the second one
  // join.
  QTest::newRow("only two breaks") << S(u"\r\n\r\n") << S(u"\r\n ");
  QTest::newRow("lone LF") << S(u"a\nb") << S(u"a\nb");
  QTest::newRow("lone CR") << S(u"a\rb") << S(u"a\rb");
  QTest::newRow("question and exclamation") << S(u"?!") << S(u"?\r\n!\r\n");
  QTest::newRow("ideographic full stop") << S(u"。") << S(u"。\r\n");
  QTest::newRow("ellipsis") << S(u"…") << S(u"…\r\n");
  QTest::newRow("empty") << QString() << QString();

  // Further cases.
  QTest::newRow("semicolon and exclamation keep breaks")
      << S(u"a;\r\nb!\r\nc") << S(u"a;\r\n\r\nb!\r\n\r\nc");
  QTest::newRow("full-width marks keep breaks")
      << S(u"甲；\r\n乙！\r\n丙") << S(u"甲；\r\n\r\n乙！\r\n\r\n丙");
  QTest::newRow("full-width question mark joins")
      << S(u"为什么？\r\n因为") << S(u"为什么？\r\n 因为");
  QTest::newRow("ellipsis joins") << S(u"等等…\r\n然后") << S(u"等等…\r\n 然后");
  // Only the ASCII digits 0 to 9 suppress the break after a terminator.
  QTest::newRow("full-width digit is no digit") << S(u"第３。") << S(u"第３。\r\n");
  QTest::newRow("every ASCII digit") << S(u"0.1.2.3.4.5.6.7.8.9.") << S(u"0.1.2.3.4.5.6.7.8.9.");
  // Just the one character before a terminator counts: the second dot follows a dot, not the 3.
  QTest::newRow("terminator after terminator after digit")
      << S(u"3..") << S(u"3..\r\n");
  QTest::newRow("space before dot") << S(u"3 .") << S(u"3 .\r\n");
  QTest::newRow("LF CR is no break") << S(u"a\n\rb") << S(u"a\n\rb");
  // The first CR is an ordinary character here, so the CR LF after it is joined and that CR
  // remains.
  QTest::newRow("CR CR LF") << S(u"a\r\r\nb") << S(u"a\r b");
  QTest::newRow("break at start") << S(u"\r\nab") << S(u"\r\nab");
  QTest::newRow("break at end") << S(u"ab\r\n") << S(u"ab ");
  QTest::newRow("trailing CR") << S(u"ab\r") << S(u"ab\r");
  QTest::newRow("tab before break") << S(u"a\t\r\nb") << S(u"a\t b");
  QTest::newRow("space before break") << S(u"a \r\nb") << S(u"a  b");
  QTest::newRow("mixed text")
      << S(u"The cat sat\r\non the mat. 猫坐在\r\n垫子上。Done!")
      << S(u"The cat sat on the mat.\r\n 猫坐在 垫子上。\r\nDone!\r\n");
  QTest::newRow("emoji before break") << kEmoji + S(u"\r\nx") << kEmoji + S(u" x");
  QTest::newRow("extension B before break, then dot")
      << kExtB + S(u"\r\n") + kExtB + S(u".") << kExtB + S(u" ") + kExtB + S(u".\r\n");
  QTest::newRow("lone high surrogate before break")
      << S(u"a") + QChar(0xD800) + S(u"\r\nb") << S(u"a") + QChar(0xD800) + S(u" b");
  // The second break shows that joining goes on past the unpaired unit.
  QTest::newRow("lone low surrogate before break, later breaks too")
      << S(u"a") + QChar(0xDC00) + S(u"\r\nb\r\nc") << S(u"a") + QChar(0xDC00) + S(u" b c");
  QTest::newRow("emoji before dot") << kEmoji + S(u".") << kEmoji + S(u".\r\n");
}

void ReflowTest::reflow() {
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QCOMPARE(text::ReflowText(input), expected);
  // The one-pass re-flow is the split applied to the join.
  QCOMPARE(text::SplitSentences(text::JoinBrokenLines(input)), expected);
}

void ReflowTest::joinBrokenLines_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  QTest::newRow("dot keeps break") << S(u"a.\r\nb") << S(u"a.\r\nb");
  QTest::newRow("question mark joins") << S(u"a?\r\nb") << S(u"a? b");
  QTest::newRow("ideographic full stop keeps break") << S(u"甲。\r\n乙") << S(u"甲。\r\n乙");
  QTest::newRow("full-width semicolon keeps break") << S(u"甲；\r\n乙") << S(u"甲；\r\n乙");
  QTest::newRow("full-width exclamation keeps break") << S(u"甲！\r\n乙") << S(u"甲！\r\n乙");
  QTest::newRow("full-width question mark joins") << S(u"甲？\r\n乙") << S(u"甲？ 乙");
  // x takes the first break and leaves a space. The second stays, and its LF takes the third,
  // giving space, break, space.
  QTest::newRow("three breaks") << S(u"x\r\n\r\n\r\ny") << S(u"x \r\n y");
  // With the dot holding the first break, the pattern shifts by one: the second becomes a space
  // and the third stays.
  QTest::newRow("three breaks after a dot")
      << S(u"a.\r\n\r\n\r\nb") << S(u"a.\r\n \r\nb");
  QTest::newRow("break after break after break")
      << S(u"\r\n\r\n\r\n\r\n") << S(u"\r\n \r\n ");
  QTest::newRow("digit before break") << S(u"1\r\n2") << S(u"1 2");
  QTest::newRow("text without LF is untouched") << S(u"a\rb.c") << S(u"a\rb.c");
}

void ReflowTest::joinBrokenLines() {
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QCOMPARE(text::JoinBrokenLines(input), expected);
}

// The split looks only at a terminator and the character before it, not at what follows, so a
// break already there does not stop another from going in.
void ReflowTest::splitSentences_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  QTest::newRow("all nine terminators")
      << S(u"a.b?c!d;e。f？g！h；i…")
      << S(u"a.\r\nb?\r\nc!\r\nd;\r\ne。\r\nf？\r\ng！\r\nh；\r\ni…\r\n");
  QTest::newRow("each after a digit") << S(u"1.2?3!4;5。6？7！8；9…") << S(u"1.2?3!4;5。6？7！8；9…");
  QTest::newRow("terminator first") << S(u".a") << S(u".\r\na");
  QTest::newRow("break is not re-joined") << S(u"a.\r\nb") << S(u"a.\r\n\r\nb");
  QTest::newRow("colon and comma are no terminators") << S(u"a:b,c，d：") << S(u"a:b,c，d：");
}

void ReflowTest::splitSentences() {
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QCOMPARE(text::SplitSentences(input), expected);
}

// Every non-BMP character before a break or a terminator comes out as the
// same valid pair; nothing is cut between its two units.
void ReflowTest::surrogatePairsStayWhole() {
  QString input;
  QString expected;
  for (char32_t c : {U'\U0001F600', U'\U00020000', U'\U0002A6D6', U'\U0001D11E'}) {
    // The length is passed because c is a single code point with no terminating zero after it.
    const QString ch = QString::fromUcs4(&c, 1);
    input += ch + S(u"\r\n") + ch + S(u"。");
    expected += ch + S(u" ") + ch + S(u"。\r\n");
  }
  const QString result = text::ReflowText(input);
  QCOMPARE(result, expected);
  QVERIFY(result.isValidUtf16());
}

// Linear construction must not change results on long texts: the whole
// matches the concatenation of independent pieces (each ending with a
// terminator and its break, so no match spans two pieces).
void ReflowTest::reflowLargeTextMatchesPieceByPiece() {
  const QString piece = S(u"Line one\r\nline two; 第三行\r\n第四行。Value 3.5\r\n") + kEmoji +
                        S(u"\r\nend!\r\n");
  // One piece covers joins, a held break and a digit before a dot: "two;" and "第四行。" gain breaks,
  // "3.5" does not, and "end!" finishes with two.
  const QString reflowedPiece = text::ReflowText(piece);
  QString big;
  QString expected;
  for (int i = 0; i < 20000; ++i) {
    big += piece;
    expected += reflowedPiece;
  }
  QCOMPARE(text::ReflowText(big), expected);
  QCOMPARE(text::SplitSentences(text::JoinBrokenLines(big)), expected);
}

QTEST_GUILESS_MAIN(ReflowTest)
#include "tst_reflow.moc"
