// Line breaks of page text: whatever the PDF engine hands over, callers get
// CR LF between lines.

#include <QtTest>

#include "page_text.h"

class TestViewerPageText : public QObject {
  Q_OBJECT

 private slots:
  void breaksBecomeCrLf_data();
  void breaksBecomeCrLf();
};

// Only CR followed by LF counts as one break; any other CR or LF is a break of its own.
void TestViewerPageText::breaksBecomeCrLf_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  QTest::newRow("no break") << QStringLiteral("one line") << QStringLiteral("one line");
  QTest::newRow("CR LF kept") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb");
  QTest::newRow("lone LF") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb");
  QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a\r\nb");
  QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringLiteral("a\r\n\r\nb");
  // LF, LF and CR LF make three breaks before "b", and the CR at the end becomes a fourth, so
  // empty lines and a final break are kept.
  QTest::newRow("empty lines") << QStringLiteral("a\n\n\r\nb\r") << QStringLiteral("a\r\n\r\n\r\nb\r\n");
  QTest::newRow("CJK and surrogates untouched") << QStringLiteral("中文\n😀x") << QStringLiteral("中文\r\n😀x");
  QTest::newRow("empty") << QString() << QString();
}

void TestViewerPageText::breaksBecomeCrLf() {
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QCOMPARE(viewer::module::WithCrLfBreaks(input), expected);
}

// Only strings are handled, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestViewerPageText)
#include "tst_viewer_page_text.moc"
