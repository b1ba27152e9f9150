// Page text straight from the reader's engine, without the reader's fallbacks
// (recognition of a blank page, the view's engine), so that what is checked
// is what the engine read: compressed page contents, whole or damaged, and a
// file whose cross-reference table is wrong about a late page.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "hostile_pdfs.h"
#include "reading/reader/poppler_text_document.h"
#include "test_pdf.h"
#include "text/text.h"

using testsupport::StreamDamage;
using reading::PopplerTextDocument;

class TestPopplerText : public QObject {
  Q_OBJECT

 private slots:
  void compressedContentsReadAsFarAsTheyGo_data();
  void compressedContentsReadAsFarAsTheyGo();
  void latePageBehindAWrongOffsetIsRead();
  void anotherThreadsDocumentReadsTheSame();
  void tableOfContentsLeadersGo();
  void paragraphsWithTheirPlaces();

 private:
  const reading::PopplerTextEngine engine_;
  QTemporaryDir work_;
};

namespace {

// Letters as PDF comments: they hardly compress, so that a cut in the
// compressed stream falls among them.
QByteArray CommentFiller() {
  QRandomGenerator random(7);
  QByteArray filler;
  for (int line = 0; line < 40; ++line) {
    filler += '%';
    for (int i = 0; i < 60; ++i) filler += char('a' + random.bounded(26));
    filler += '\n';
  }
  return filler;
}

// The file with its objects packed into compressed object streams; empty when
// qpdf fails.
QString Packed(const QString& path) {
  const QString packed = path + QStringLiteral(".packed.pdf");
  QProcess qpdf;
  qpdf.start(QStandardPaths::findExecutable(QStringLiteral("qpdf")),
             {QStringLiteral("--object-streams=generate"), path, packed});
  if (!qpdf.waitForFinished(60000) || qpdf.exitCode() != 0) return {};
  return packed;
}

// Moves the cross-reference entry of the last page's content stream a few
// bytes off, as damage or a careless edit leaves it; false when the file does
// not have the classic table this needs.
bool MisplaceLastContents(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  QByteArray pdf = file.readAll();
  const QRegularExpression contents(QStringLiteral("/Contents (\\d+) 0 R"));
  QRegularExpressionMatch last;
  for (const QRegularExpressionMatch& match : contents.globalMatch(QString::fromLatin1(pdf))) last = match;
  const qsizetype table = pdf.lastIndexOf("\nxref\n0 ");
  if (!last.hasMatch() || table < 0) return false;
  const qsizetype firstEntry = pdf.indexOf('\n', table + 6) + 1;
  const qsizetype entry = firstEntry + 20 * last.captured(1).toLongLong();
  if (firstEntry <= 0 || entry + 20 > pdf.size()) return false;
  const qint64 offset = pdf.mid(entry, 10).toLongLong() + 7;
  pdf.replace(entry, 10, QByteArray::number(offset).rightJustified(10, '0'));
  return file.seek(0) && file.write(pdf) == pdf.size();
}

}  // namespace

void TestPopplerText::compressedContentsReadAsFarAsTheyGo_data() {
  QTest::addColumn<QByteArrayList>("contents");
  QTest::addColumn<StreamDamage>("damage");
  QTest::addColumn<bool>("objectStreams");
  QTest::addColumn<QString>("expected");
  const QByteArray first = "BT /F1 12 Tf 72 700 Td (First line) Tj ET\n";
  const QByteArray last = "BT /F1 12 Tf 72 686 Td (Last line) Tj ET\n";
  const QByteArrayList one{first + CommentFiller() + last};
  const QString both = QStringLiteral("First line\r\nLast line");
  QTest::newRow("intact") << one << StreamDamage::None << false << both;
  QTest::newRow("split over two streams") << QByteArrayList{first, last} << StreamDamage::None << false << both;
  QTest::newRow("objects in compressed object streams") << one << StreamDamage::None << true << both;
  // Far more than the first guess of the inflated size: inflated again.
  const QByteArray repeated = QByteArray("% the same comment on every line\n").repeated(20000);
  QTest::newRow("inflates to many times its size") << QByteArrayList{first + repeated + last} << StreamDamage::None
                                                   << false << both;
  // Only the checksum is wrong: every byte is there to be read.
  QTest::newRow("checksum spoilt") << one << StreamDamage::WrongChecksum << false << both;
  QTest::newRow("cut short") << one << StreamDamage::CutShort << false << QStringLiteral("First line");
}

void TestPopplerText::compressedContentsReadAsFarAsTheyGo() {
  QFETCH(QByteArrayList, contents);
  QFETCH(StreamDamage, damage);
  QFETCH(bool, objectStreams);
  QFETCH(QString, expected);
  QString path = work_.filePath(QStringLiteral("contents %1.pdf").arg(QTest::currentDataTag()));
  QVERIFY(testsupport::WriteCompressedContentsPage(path, contents, damage));
  if (objectStreams) {
    if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
      QSKIP("qpdf is not installed (scripts/install-deps.sh installs it)");
    path = Packed(path);
    QVERIFY(!path.isEmpty());
  }
  const auto document = PopplerTextDocument::open(path, {});
  QVERIFY(document);
  QCOMPARE(document->pageCount(), 1);
  QCOMPARE(document->pageText(0), expected);
}

// The engine rebuilds the table when it finds an entry wrong; the fonts put in
// memory for the first pages must not stop it, or the last page is empty.
void TestPopplerText::latePageBehindAWrongOffsetIsRead() {
  const QString path = work_.filePath(QStringLiteral("misplaced.pdf"));
  QVERIFY(viewer_test::WritePdf(path, {{QStringLiteral("Page one")}, {QStringLiteral("Page two")},
                                       {QStringLiteral("Page three")}}));
  QVERIFY(MisplaceLastContents(path));
  const auto document = PopplerTextDocument::open(path, {});
  QVERIFY(document);
  QCOMPARE(document->pageCount(), 3);
  QCOMPARE(document->pageText(0), QStringLiteral("Page one"));
  QCOMPARE(document->pageText(1), QStringLiteral("Page two"));
  QCOMPARE(document->pageText(2), QStringLiteral("Page three"));
}

// The second document gets copies of the objects the first parsed out of the
// file's object streams, and must read the pages as the first does.
void TestPopplerText::anotherThreadsDocumentReadsTheSame() {
  if (QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty())
    QSKIP("qpdf is not installed (scripts/install-deps.sh installs it)");
  const QString path = work_.filePath(QStringLiteral("three pages.pdf"));
  const QStringList texts{QStringLiteral("Page one"), QStringLiteral("Seite zwei"), QStringLiteral("第三页")};
  QVERIFY(viewer_test::WritePdf(path, {{texts[0]}, {texts[1]}, {texts[2]}}));
  const QString packed = Packed(path);
  QVERIFY(!packed.isEmpty());
  const auto first = PopplerTextDocument::open(packed, {});
  QVERIFY(first);
  const auto second = first->openAgain({});
  QVERIFY(second);
  QCOMPARE(second->pageCount(), 3);
  for (int page = 2; page >= 0; --page) QCOMPARE(second->pageText(page), texts[page]);
  for (int page = 0; page < 3; ++page) QCOMPARE(first->pageText(page), texts[page]);
}

// A manual's table of contents: its leaders would become a line for every
// dot once re-flowed.
void TestPopplerText::tableOfContentsLeadersGo() {
  const QString path = work_.filePath(QStringLiteral("contents page.pdf"));
  const QString leader = QStringLiteral(" .").repeated(40);
  QVERIFY(viewer_test::WritePdf(path, {{QStringLiteral("Table of Contents"), QStringLiteral("Preface") + leader +
                                        QStringLiteral(" 1"), QStringLiteral("1.1 The R environment") + leader +
                                        QStringLiteral(" 2"), QStringLiteral("Index") + leader +
                                        QStringLiteral(" 118")}}));
  const auto document = PopplerTextDocument::open(path, {});
  QVERIFY(document);
  const QString reflowed = text::ReflowText(document->pageText(0));
  int loneDots = 0;
  for (const QString& line : reflowed.split(QStringLiteral("\r\n"))) loneDots += text::Trim(line) == u"." ? 1 : 0;
  QCOMPARE(loneDots, 0);
  QCOMPARE(reflowed, QStringLiteral("Table of Contents Preface 1 1.1 The R environment 2 Index 118"));
}

// Two paragraphs set at known places: a two-line one at the top left and a
// one-line one lower and further right. Each comes with its box in points
// from the page's top left and its span of the page's text.
void TestPopplerText::paragraphsWithTheirPlaces() {
  const QString path = work_.filePath(QStringLiteral("two paragraphs.pdf"));
  QVERIFY(testsupport::WriteCompressedContentsPage(
      path,
      {"BT /F1 12 Tf 72 700 Td (First paragraph, line one) Tj 0 -14 Td (and its line two) Tj ET\n"
       "BT /F1 12 Tf 200 500 Td (Second paragraph here) Tj ET\n"},
      StreamDamage::None));
  const auto document = PopplerTextDocument::open(path, {});
  QVERIFY(document);
  const QString text = document->pageText(0);
  const reading::PageParagraphs paragraphs = document->pageParagraphs(0, text);
  QCOMPARE(paragraphs.size(), 2);
  const auto near = [](double value, double expected) { return qAbs(value - expected) < 3; };
  // The page is 792 points high: a baseline at 700 lies 92 points from its top.
  const reading::PageParagraph& first = paragraphs.at(0);
  QCOMPARE(first.page, 0);
  QVERIFY2(near(first.box.left(), 72) && first.box.top() > 92 - 14 && first.box.top() < 92 &&
               first.box.bottom() > 106 && first.box.bottom() < 106 + 5,
           qPrintable(QStringLiteral("first box %1,%2 %3x%4").arg(first.box.x()).arg(first.box.y())
                          .arg(first.box.width()).arg(first.box.height())));
  const QString firstText = text.mid(first.start, first.length);
  QVERIFY2(firstText.startsWith(u"First paragraph") && firstText.endsWith(u"line two") &&
               !firstText.contains(u"Second"),
           qPrintable(firstText));
  const reading::PageParagraph& second = paragraphs.at(1);
  QVERIFY2(near(second.box.left(), 200) && second.box.top() > 292 - 14 && second.box.bottom() < 292 + 5,
           qPrintable(QStringLiteral("second box %1,%2").arg(second.box.x()).arg(second.box.y())));
  QCOMPARE(text.mid(second.start, second.length), QStringLiteral("Second paragraph here"));
}

QTEST_MAIN(TestPopplerText)
#include "tst_poppler_text.moc"
