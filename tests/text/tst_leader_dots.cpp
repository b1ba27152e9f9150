// Leader dots of tables of contents and indexes: they go before the re-flow,
// which would otherwise put every dot of them on a line of its own; dots
// that are not a leader stay.

#include <QtTest>

#include "text/text.h"

namespace {

// Lines that, trimmed, hold only a full stop: what a leader becomes in the
// re-flowed text.
int LoneDotLines(const QString& text) {
  int lines = 0;
  for (const QString& line : text.split(QStringLiteral("\r\n")))
    if (text::Trim(line) == u".") ++lines;
  return lines;
}

}  // namespace

class TestLeaderDots : public QObject {
  Q_OBJECT

 private slots:
  void collapsed_data();
  void collapsed();
  void reflowedTableOfContentsKeepsItsEntries();
};

void TestLeaderDots::collapsed_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  QTest::newRow("spaced, before a page number")
      << QStringLiteral("Preface . . . . . . . . 1\r\nIntroduction . . . . . 12")
      << QStringLiteral("Preface 1\r\nIntroduction 12");
  QTest::newRow("unspaced") << QStringLiteral("Preface...................1") << QStringLiteral("Preface 1");
  QTest::newRow("title's own full stop joins the run")
      << QStringLiteral("1.4 R and the window system. . . . . . 3") << QStringLiteral("1.4 R and the window system 3");
  QTest::newRow("Roman page number") << QStringLiteral("Contents . . . . . xiv") << QStringLiteral("Contents xiv");
  QTest::newRow("list of pages in an index")
      << QStringLiteral("anova . . . . . . . . 58, 60") << QStringLiteral("anova 58, 60");
  QTest::newRow("at the end of a line, number on the next")
      << QStringLiteral("Voxel grids . . . . . . . .\r\n17") << QStringLiteral("Voxel grids\r\n17");
  QTest::newRow("at the end of the text") << QStringLiteral("Voxel grids . . . . ") << QStringLiteral("Voxel grids");
  QTest::newRow("a line of only a leader goes with its break")
      << QStringLiteral("Title\r\n . . . . . . \r\n5") << QStringLiteral("Title\r\n5");
  QTest::newRow("ellipses and middle dots")
      << QStringLiteral("第一章 总论……………… 3\r\n第二章 · · · · 9") << QStringLiteral("第一章 总论 3\r\n第二章 9");
  QTest::newRow("four dots are enough") << QStringLiteral("a .... 2") << QStringLiteral("a 2");
  QTest::newRow("three dots stay") << QStringLiteral("f(x, ...) 2\r\nand so on...") << QStringLiteral("f(x, ...) 2\r\nand so on...");
  QTest::newRow("dots before a word stay") << QStringLiteral("Wait.... what") << QStringLiteral("Wait.... what");
  QTest::newRow("dots before a number that goes on stay")
      << QStringLiteral("see .... 12a") << QStringLiteral("see .... 12a");
  QTest::newRow("numbers with dots stay") << QStringLiteral("1.2.3.4.5 and 3.14") << QStringLiteral("1.2.3.4.5 and 3.14");
  QTest::newRow("sentence ends stay") << QStringLiteral("One. Two. Three.\r\nFour.")
                                      << QStringLiteral("One. Two. Three.\r\nFour.");
  QTest::newRow("empty") << QString() << QString();
}

void TestLeaderDots::collapsed() {
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QCOMPARE(text::WithoutLeaderDots(input), expected);
}

// What the page reader gives of a manual's table of contents, and what the
// re-flow then makes of it.
void TestLeaderDots::reflowedTableOfContentsKeepsItsEntries() {
  const QString page = QStringLiteral(
      "Table of Contents\r\n"
      "Preface . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 1\r\n"
      "1\r\n"
      "\r\n"
      "Introduction and preliminaries . . . . . . . . . . . . . . . . 2\r\n"
      "1.1 The R environment . . . . . . . . . . . . . . . . . . . . . 2\r\n"
      "1.4 R and the window system. . . . . . . . . . . . . . . . . . 3\r\n"
      "Features introduced in version 5.4 . . . . . . . . . . . . . . .\r\n");
  QVERIFY(LoneDotLines(text::ReflowText(page)) > 50);  // what the re-flow makes of the leaders
  const QString reflowed = text::ReflowText(text::WithoutLeaderDots(page));
  QCOMPARE(LoneDotLines(reflowed), 0);
  // The empty line keeps its break, as the re-flow keeps any second break.
  QCOMPARE(reflowed, QStringLiteral("Table of Contents Preface 1 1 \r\nIntroduction and preliminaries 2 1.1 The R "
                                    "environment 2 1.4 R and the window system 3 Features introduced in version 5.4 "));
}

QTEST_GUILESS_MAIN(TestLeaderDots)
#include "tst_leader_dots.moc"
