// Line breaks of page text: whatever the PDF engine hands over, callers get
// CR LF between lines.

#include <QtTest>

#include "reading/page_text.h"

// Two tables of input and expected text, each run against one function of the page text code: the
// first just evens out line breaks, the second repairs characters as well.
class TestPageText : public QObject {
  Q_OBJECT

 private slots:
  void breaksBecomeCrLf_data();
  void breaksBecomeCrLf();
  void repaired_data();
  void repaired();
};

void TestPageText::breaksBecomeCrLf_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  QTest::newRow("no break") << QStringLiteral("one line") << QStringLiteral("one line");
  QTest::newRow("CR LF kept") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb");
  QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb");
  QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a\r\nb");
  // CR LF counts as one break in that order alone; LF CR is a lone LF followed by a lone CR.
  QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringLiteral("a\r\n\r\nb");
  // The input breaks as LF, LF, CR LF, then a CR after b: three breaks before b and one at the
  // end, so empty lines and the final break are kept.
  QTest::newRow("empty lines") << QStringLiteral("a\n\n\r\nb\r") << QStringLiteral("a\r\n\r\n\r\nb\r\n");
  QTest::newRow("CJK and surrogates untouched") << QStringLiteral("中文\n😀x") << QStringLiteral("中文\r\n😀x");
  QTest::newRow("empty") << QString() << QString();
}

void TestPageText::breaksBecomeCrLf() {
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QCOMPARE(reading::WithCrLfBreaks(input), expected);
}

void TestPageText::repaired_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  // The mark, U+FFFE, goes and the halves close up.
  QTest::newRow("hyphenation mark inside a word") << QStringLiteral("Compre\uFFFEhensive") << QStringLiteral("Comprehensive");
  QTest::newRow("mark before a line break joins the word")
      << QStringLiteral("Compre\uFFFE\r\nhensive text") << QStringLiteral("Comprehensive text");
  QTest::newRow("soft hyphen before a lone LF") << QStringLiteral("hy\u00AD\nphen") << QStringLiteral("hyphen");
  // The mark goes as before, but a digit after the break is not the rest of a word, so the lines
  // stay apart.
  QTest::newRow("mark before a break and a number keeps the break")
      << QStringLiteral("end\uFFFE\r\n42") << QStringLiteral("end\r\n42");
  QTest::newRow("mark at the end goes") << QStringLiteral("end\uFFFE") << QStringLiteral("end");
  QTest::newRow("ligatures") << QStringLiteral("\uFB00 \uFB01 \uFB02 \uFB03 \uFB04 \uFB06")
                             << QStringLiteral("ff fi fl ffi ffl st");
  // The accent stands before its letter and is composed with the one that follows: ¨ and o give ö,
  // ¸ and c give ç.
  QTest::newRow("spacing accents between letters")
      << QStringLiteral("Br\u00A8oker P\u00B4eter J\u00B4er\u02C6ome gar\u00B8con")
      << QStringLiteral("Br\u00F6ker P\u00E9ter J\u00E9r\u00F4me gar\u00E7on");
  // A letter is needed on both sides: the first accent has none before it, the second none after
  // it, and the third stands between spaces.
  QTest::newRow("accent not between letters stays") << QStringLiteral("\u00A8o a\u00B4 x \u00B4 y")
                                                    << QStringLiteral("\u00A8o a\u00B4 x \u00B4 y");
  // Unicode has no single character for q with a diaeresis, so the text is left as it was.
  QTest::newRow("accent that composes nothing stays") << QStringLiteral("q\u00A8q") << QStringLiteral("q\u00A8q");
  QTest::newRow("ASCII quotes and carets stay") << QStringLiteral("``Hello'' x^y a`b") << QStringLiteral("``Hello'' x^y a`b");
  // Unlike the spacing accents above, a combining mark comes after its letter.
  QTest::newRow("combining marks composed") << QStringLiteral("Bro\u0308ker") << QStringLiteral("Br\u00F6ker");
  // U+2EA0 has no decomposition in Unicode, so normalization alone would not turn it into U+6C11.
  QTest::newRow("radicals and compatibility ideographs")
      << QStringLiteral("\u2F08\u2EA0 \uF900") << QStringLiteral("\u4EBA\u6C11 \u8C48");
  // The dots go together with the space before them, and a line of nothing but dots disappears
  // with its break: four lines become three, and the page numbers stay.
  QTest::newRow("leader dots of a table of contents")
      << QStringLiteral("Preface . . . . . . . 1\r\nVoxel grids . . . . . . .\r\n. . . . . .\r\n17")
      << QStringLiteral("Preface 1\r\nVoxel grids\r\n17");
  QTest::newRow("plain text and surrogates untouched") << QStringLiteral("abc\r\n\U0001F600 \u4E2D")
                                                       << QStringLiteral("abc\r\n\U0001F600 \u4E2D");
}

void TestPageText::repaired() {
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QCOMPARE(reading::RepairPageText(input), expected);
}

QTEST_GUILESS_MAIN(TestPageText)
#include "tst_page_text.moc"
