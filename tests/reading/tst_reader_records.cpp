// The window's side of the page-text reader trusts nothing the reader says:
// a fake reader program (a shell script) writes crafted records, and every
// length, count and page number out of place ends the reading as failed,
// at once and without the window hanging, while sane records still read.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

#include "hostile_pdfs.h"
#include "reading/page_text_reader.h"
#include "tests/support/waits.h"

using reading::PageTextReader;
using End = PageTextReader::End;

class TestReaderRecords : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void recordsOutOfPlaceEndTheReading_data();
  void recordsOutOfPlaceEndTheReading();
  void paragraphsComeWithTheirPages();

 private:
  QTemporaryDir work_;
  QString fakeReader_;
};

void TestReaderRecords::initTestCase() {
  QVERIFY(work_.isValid());
  // Writes the file it is given as its output, then stays, as a reader
  // still reading would: only the window's checks end the reading.
  fakeReader_ = work_.filePath(QStringLiteral("fake-reader.sh"));
  QFile script(fakeReader_);
  QVERIFY(script.open(QIODevice::WriteOnly));
  script.write("#!/bin/sh\ncat \"$1\"\nexec sleep 60\n");
  script.close();
  QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestReaderRecords::recordsOutOfPlaceEndTheReading_data() {
  QTest::addColumn<QByteArray>("output");
  QTest::addColumn<int>("viewPages");
  QTest::addColumn<End>("end");
  QTest::addColumn<QStringList>("pages");
  QTest::newRow("sane") << QByteArray("PAGES 2\nPAGE 0 3\nabcPAGE 1 3\n\xE7\xAC\xAC" "END done\n") << 2 << End::Done
                        << QStringList{QStringLiteral("abc"), QStringLiteral("第")};
  // Without a check the parser stood still on these, or ran past the buffer.
  QTest::newRow("negative length") << QByteArray("PAGES 1\nPAGE 0 -10\n") << 1 << End::Failed << QStringList();
  QTest::newRow("length past 64 bits") << QByteArray("PAGES 1\nPAGE 0 9223372036854775807\nabc") << 1
                                       << End::Failed << QStringList();
  QTest::newRow("length beyond any page") << QByteArray("PAGES 1\nPAGE 0 4000000000\nabc") << 1 << End::Failed
                                          << QStringList();
  QTest::newRow("length not a number") << QByteArray("PAGES 1\nPAGE 0 3x\nabc") << 1 << End::Failed << QStringList();
  QTest::newRow("notice of negative length") << QByteArray("PAGES 1\nNOTICE -9\n") << 1 << End::Failed
                                             << QStringList();
  QTest::newRow("negative page count") << QByteArray("PAGES -3\n") << 1 << End::Failed << QStringList();
  QTest::newRow("page count not the view's") << QByteArray("PAGES 1000000\n") << 1 << End::Failed << QStringList();
  QTest::newRow("page count twice") << QByteArray("PAGES 1\nPAGES 1\n") << 1 << End::Failed << QStringList();
  QTest::newRow("page before the count") << QByteArray("PAGE 0 1\na") << 1 << End::Failed << QStringList();
  QTest::newRow("page out of order") << QByteArray("PAGES 2\nPAGE 1 1\nb") << 2 << End::Failed << QStringList();
  QTest::newRow("more pages than counted") << QByteArray("PAGES 1\nPAGE 0 1\naPAGE 1 1\nb") << 1 << End::Failed
                                           << QStringList{QStringLiteral("a")};
  QTest::newRow("recognition of a page past the count") << QByteArray("PAGES 1\nOCR 7\n") << 1 << End::Failed
                                                        << QStringList();
  QTest::newRow("paragraphs") << QByteArray("PAGES 1\nPARAGRAPHS 0 19\n72 90.5 100 20 0 3\nPAGE 0 3\nabcEND done\n")
                              << 1 << End::Done << QStringList{QStringLiteral("abc")};
  QTest::newRow("paragraphs with their text size") << QByteArray("PAGES 1\nPARAGRAPHS 0 27\n72 90.5 100 20 0 3 14.50 1\nPAGE 0 3\nabcEND done\n")
                                                  << 1 << End::Done << QStringList{QStringLiteral("abc")};
  QTest::newRow("paragraph of a weight not 0 or 1") << QByteArray("PAGES 1\nPARAGRAPHS 0 27\n72 90.5 100 20 0 3 14.50 2\n")
                                                    << 1 << End::Failed << QStringList();
  QTest::newRow("paragraph of negative size") << QByteArray("PAGES 1\nPARAGRAPHS 0 25\n72 90.5 100 20 0 3 -14 0\n")
                                              << 1 << End::Failed << QStringList();
  QTest::newRow("paragraph past its text") << QByteArray("PAGES 1\nPARAGRAPHS 0 20\n72 90.5 100 20 0 99\nPAGE 0 3\nabc")
                                           << 1 << End::Failed << QStringList();
  QTest::newRow("paragraph of negative width") << QByteArray("PAGES 1\nPARAGRAPHS 0 18\n72 90 -100 20 0 3\n")
                                               << 1 << End::Failed << QStringList();
  QTest::newRow("paragraphs of another page") << QByteArray("PAGES 2\nPARAGRAPHS 1 0\n") << 2 << End::Failed
                                              << QStringList();
  QTest::newRow("first line without end") << QByteArray(100000, 'x') << 1 << End::Failed << QStringList();
}

void TestReaderRecords::recordsOutOfPlaceEndTheReading() {
  QFETCH(QByteArray, output);
  QFETCH(int, viewPages);
  QFETCH(End, end);
  QFETCH(QStringList, pages);
  const QString path = work_.filePath(QStringLiteral("%1.out").arg(QTest::currentDataTag()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(output);
  file.close();
  PageTextReader reader(fakeReader_);
  reader.start(path, QString());
  reader.confirmPageCount(viewPages);
  QTRY_VERIFY_WITH_TIMEOUT(reader.end() != End::Running, kWaitMs);
  QCOMPARE(reader.end(), end);
  QCOMPARE(reader.pagesRead(), pages.size());
  for (int i = 0; i < pages.size(); ++i) QCOMPARE(reader.page(i), std::optional<QString>(pages.at(i)));
}

// The real reader on a page of two paragraphs at known places: asked for,
// each comes with its box and its span of the page's text; not asked for,
// none come.
void TestReaderRecords::paragraphsComeWithTheirPages() {
  const QString path = work_.filePath(QStringLiteral("two paragraphs.pdf"));
  QVERIFY(testsupport::WriteCompressedContentsPage(
      path,
      {"BT /F1 12 Tf 72 700 Td (First paragraph, line one) Tj 0 -14 Td (and its line two) Tj ET\n"
       "BT /F1 12 Tf 200 500 Td (Second paragraph here) Tj ET\n"},
      testsupport::StreamDamage::None));
  for (const bool wanted : {true, false}) {
    PageTextReader reader(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel-pagetext"));
    reader.setParagraphsWanted(wanted);
    reader.start(path, QString());
    reader.confirmPageCount(1);
    QTRY_VERIFY_WITH_TIMEOUT(reader.end() != End::Running, 60000);
    QCOMPARE(reader.end(), End::Done);
    const QString text = reader.page(0).value_or(QString());
    const reading::PageParagraphs paragraphs = reader.paragraphs(0);
    if (!wanted) {
      QVERIFY(paragraphs.isEmpty());
      continue;
    }
    QCOMPARE(paragraphs.size(), 2);
    QCOMPARE(paragraphs.at(0).page, 0);
    QVERIFY(qAbs(paragraphs.at(0).box.left() - 72) < 3);
    QVERIFY(qAbs(paragraphs.at(1).box.left() - 200) < 3);
    // Baselines 700 and 500 on a page 792 points high.
    QVERIFY(paragraphs.at(0).box.bottom() > 92 && paragraphs.at(0).box.bottom() < 111);
    QVERIFY(paragraphs.at(1).box.bottom() > 292 && paragraphs.at(1).box.bottom() < 297);
    const QString first = text.mid(paragraphs.at(0).start, paragraphs.at(0).length);
    QVERIFY2(first.startsWith(u"First paragraph") && first.endsWith(u"line two"), qPrintable(first));
    QCOMPARE(text.mid(paragraphs.at(1).start, paragraphs.at(1).length), QStringLiteral("Second paragraph here"));
    // Set in 12 points, in a face that is not bold.
    for (const reading::PageParagraph& paragraph : paragraphs) {
      QVERIFY2(qAbs(paragraph.textSize - 12) < 0.5, qPrintable(QString::number(paragraph.textSize)));
      QVERIFY(!paragraph.bold);
    }
  }
}

int main(int argc, char** argv) {
  // A parser that stands still never returns to the test: Qt's watchdog ends
  // the test then, well before ctest's limit.
  qputenv("QTEST_FUNCTION_TIMEOUT", "60000");
  QCoreApplication app(argc, argv);
  TestReaderRecords test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_reader_records.moc"
