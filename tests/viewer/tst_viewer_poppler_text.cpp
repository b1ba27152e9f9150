// Page text straight from the reader's engine, without the reader's fallbacks
// (recognition of a blank page, the view's engine), so that what is checked
// is what the engine read: compressed page contents, whole or damaged.

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "hostile_pdfs.h"
#include "poppler_text_document.h"

using testsupport::StreamDamage;
using viewer::module::PopplerTextDocument;

class TestPopplerText : public QObject {
  Q_OBJECT

 private slots:
  void compressedContentsReadAsFarAsTheyGo_data();
  void compressedContentsReadAsFarAsTheyGo();

 private:
  const viewer::module::PopplerTextEngine engine_;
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

QTEST_GUILESS_MAIN(TestPopplerText)
#include "tst_viewer_poppler_text.moc"
