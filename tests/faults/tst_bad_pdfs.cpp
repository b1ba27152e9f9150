// Damaged, huge, image-only and encrypted PDFs through the real viewer
// module, created by class id and used through TFoxitReaderSDK, then read
// with ExtractPdfText as the intake does. Every PDF is made here with
// QPdfWriter (qpdf encrypts copies of them). Whatever the file, the viewer
// must answer consistently: either the document is open and every page can
// be read, or nothing is open, FilePath is empty and the text is empty.

#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "tests/support/file_bytes.h"
#include "text/text.h"
#include "viewer/viewer.h"

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

const QString kViewerClass = QLatin1String(viewer::kClassId);

QString ModulePath() {
  return QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
}

// One line of text per page: "Page N marker", N from 1.
bool WriteTextPdf(const QString& path, int pages) {
  QPdfWriter writer(path);
  writer.setResolution(72);
  QPainter painter(&writer);
  if (!painter.isActive()) return false;
  QFont font = painter.font();
  font.setPointSize(14);
  painter.setFont(font);
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) writer.newPage();
    painter.drawText(QPointF(72, 100), QStringLiteral("Page %1 marker").arg(page));
  }
  return painter.end();
}

// A page that shows words but has no text layer: the words are pixels.
bool WriteImageOnlyPdf(const QString& path) {
  QImage image(400, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter onImage(&image);
    onImage.drawText(QPointF(10, 50), QStringLiteral("only pixels here"));
  }
  QPdfWriter writer(path);
  QPainter painter(&writer);
  if (!painter.isActive()) return false;
  painter.drawImage(QRectF(0, 0, 4000, 1000), image);
  return painter.end();
}

// Replaces every digit of the cross-reference table's offsets with '9', so
// each entry points past the end of the file.
QByteArray WithBrokenXref(QByteArray pdf) {
  const qsizetype xref = pdf.lastIndexOf("\nxref");
  if (xref < 0) return {};
  const qsizetype trailer = pdf.indexOf("trailer", xref);
  for (qsizetype i = xref + 5; i < trailer; ++i) {
    // Entries are "oooooooooo ggggg n": only the offsets' ten digits change.
    const qsizetype lineStart = pdf.lastIndexOf('\n', i) + 1;
    const bool inOffset = i - lineStart < 10 && pdf.at(lineStart + 10) == ' ' &&
                          pdf.indexOf(" n", lineStart) == lineStart + 16;
    if (inOffset && pdf.at(i) >= '0' && pdf.at(i) <= '9') pdf[i] = '9';
  }
  return pdf;
}

// Points "startxref" at a place that holds no cross-reference table.
QByteArray WithWrongStartXref(QByteArray pdf) {
  const qsizetype at = pdf.lastIndexOf("startxref");
  if (at < 0) return {};
  const qsizetype eol = pdf.indexOf('\n', at + 10);
  pdf.replace(at + 10, eol - (at + 10), "17");
  return pdf;
}

}  // namespace

class BadPdfsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void damagedFiles_data();
  void damagedFiles();
  void failedOpenAfterGoodOneLeavesNothingOpen();
  void twoThousandPages();
  void pageWithoutTextLayer();
  void encrypted_data();
  void encrypted();

 private:
  // The consistency that every outcome must show; returns the extracted text.
  QString checkConsistent(const QString& path, bool opened);

  QTemporaryDir work_;
  QString threePages_;
  std::unique_ptr<QWidget> host_;
  std::unique_ptr<viewer::TFoxitReaderSDK> sdk_;
};

void BadPdfsTest::initTestCase() {
  QVERIFY(work_.isValid());
  // Register the real module, as Tamsel or the start-up would.
  QLibrary module(ModulePath());
  QVERIFY2(module.load(), qPrintable(module.errorString()));
  auto entry = reinterpret_cast<viewer::RegisterServerFn>(module.resolve(viewer::kRegisterServerSymbol));
  QVERIFY(entry);
  QCOMPARE(long(entry()), 0L);
  threePages_ = work_.filePath(QStringLiteral("three.pdf"));
  QVERIFY(WriteTextPdf(threePages_, 3));
}

void BadPdfsTest::init() {
  host_ = std::make_unique<QWidget>();
  viewer::ViewerDispatch* control = viewer::CreateViewerControl(kViewerClass, host_.get());
  QVERIFY(control);
  sdk_ = std::make_unique<viewer::TFoxitReaderSDK>(control);
}

void BadPdfsTest::cleanup() {
  sdk_.reset();
  host_.reset();
}

QString BadPdfsTest::checkConsistent(const QString& path, bool opened) {
  if (!opened) {
    [&] {
      QVERIFY(sdk_->filePath().isEmpty());
      QCOMPARE(sdk_->pageCount(), 0);
      QVERIFY_THROWS_EXCEPTION(viewer::ViewerError, sdk_->pageText(0));
    }();
    // Nothing open: no text, and no page is asked for.
    return text::ExtractPdfText(*sdk_);
  }
  [&] {
    QCOMPARE(sdk_->filePath(), QFileInfo(path).absoluteFilePath());
    const int pages = sdk_->pageCount();
    QVERIFY(pages >= 0);
    for (int page = 0; page < pages; ++page) QVERIFY(sdk_->pageText(page).isValidUtf16());
    QVERIFY_THROWS_EXCEPTION(viewer::ViewerError, sdk_->pageText(pages));
    QVERIFY_THROWS_EXCEPTION(viewer::ViewerError, sdk_->pageText(-1));
  }();
  return text::ExtractPdfText(*sdk_);
}

void BadPdfsTest::damagedFiles_data() {
  QTest::addColumn<QByteArray>("bytes");
  // 1: must open with all three pages; 0: must not open; -1: either, if consistent.
  QTest::addColumn<int>("expectation");

  const QByteArray good = ReadAll(threePages_);
  QVERIFY(good.size() > 500);
  QTest::newRow("intact") << good << 1;
  QTest::newRow("zero bytes") << QByteArray() << 0;
  QTest::newRow("header only") << good.left(9) << 0;
  for (int percent : {5, 25, 50, 75, 95}) {
    QTest::addRow("truncated at %d%%", percent) << good.left(good.size() * percent / 100) << -1;
  }
  QTest::newRow("without end marker") << good.left(good.lastIndexOf("%%EOF")) << -1;
  QTest::newRow("without xref and trailer") << good.left(good.lastIndexOf("\nxref")) << -1;
  QTest::newRow("broken xref offsets") << WithBrokenXref(good) << -1;
  QTest::newRow("wrong startxref") << WithWrongStartXref(good) << -1;
  QByteArray zeroed = good;
  zeroed.replace(zeroed.size() / 3, zeroed.size() / 3, QByteArray(zeroed.size() / 3, '\0'));
  QTest::newRow("middle third zeroed") << zeroed << -1;
  QTest::newRow("not a pdf") << QByteArray("%PDF-1.7\n\xff\xfe garbage garbage\n") << 0;
}

void BadPdfsTest::damagedFiles() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, expectation);
  const QString path = work_.filePath(QStringLiteral("damaged %1.pdf").arg(QTest::currentDataTag()));
  QVERIFY(WriteAll(path, bytes));

  const bool opened = sdk_->OpenFile(path);
  qInfo("%s: %s, %d page(s)", QTest::currentDataTag(), opened ? "opened" : "not opened", sdk_->pageCount());
  if (expectation >= 0) QCOMPARE(opened, expectation == 1);
  const QString text = checkConsistent(path, opened);
  if (!opened) QCOMPARE(text, QString());
  if (expectation == 1) {
    QCOMPARE(sdk_->pageCount(), 3);
    QVERIFY2(text.contains(QStringLiteral("Page 3 marker")), qPrintable(text));
  }
}

void BadPdfsTest::failedOpenAfterGoodOneLeavesNothingOpen() {
  QVERIFY(sdk_->OpenFile(threePages_));
  const QString broken = work_.filePath(QStringLiteral("broken.pdf"));
  QVERIFY(WriteAll(broken, ReadAll(threePages_).left(40)));
  QVERIFY(!sdk_->OpenFile(broken));
  QCOMPARE(checkConsistent(broken, false), QString());
  // The viewer still works afterwards.
  QVERIFY(sdk_->OpenFile(threePages_));
  QCOMPARE(sdk_->pageCount(), 3);
}

void BadPdfsTest::twoThousandPages() {
  const QString path = work_.filePath(QStringLiteral("2000 pages.pdf"));
  QVERIFY(WriteTextPdf(path, 2000));
  QVERIFY(sdk_->OpenFile(path));
  QCOMPARE(sdk_->pageCount(), 2000);
  QCOMPARE(sdk_->pageText(0), QStringLiteral("Page 1 marker"));
  QCOMPARE(sdk_->pageText(1999), QStringLiteral("Page 2000 marker"));
  const QString text = text::ExtractPdfText(*sdk_);
  // Pages meet at a space; every marker is there once.
  QCOMPARE(text.count(QStringLiteral("marker")), 2000);
  QVERIFY(text.contains(QStringLiteral("Page 1 marker Page 2 marker")));
  QVERIFY(text.endsWith(QStringLiteral("Page 2000 marker")));
}

void BadPdfsTest::pageWithoutTextLayer() {
  const QString path = work_.filePath(QStringLiteral("scanned.pdf"));
  QVERIFY(WriteImageOnlyPdf(path));
  QVERIFY(sdk_->OpenFile(path));
  QCOMPARE(sdk_->pageCount(), 1);
  // No text layer, but pixels that show words: they are recognised.
  QCOMPARE(sdk_->pageText(0), QStringLiteral("only pixels here"));
  QCOMPARE(checkConsistent(path, true), QStringLiteral("only pixels here"));
}

void BadPdfsTest::encrypted_data() {
  QTest::addColumn<QStringList>("qpdfEncrypt");  // user password, owner password, key length
  QTest::addColumn<QString>("password");         // given to the viewer
  QTest::addColumn<bool>("opens");
  QTest::addColumn<bool>("packed");  // objects in compressed object streams

  const QStringList withUser = {QStringLiteral("geheim"), QStringLiteral("owner"), QStringLiteral("256")};
  const QStringList ownerOnly = {QString(), QStringLiteral("owner"), QStringLiteral("256")};
  const QStringList rc4 = {QStringLiteral("geheim"), QStringLiteral("owner"), QStringLiteral("128")};
  QTest::newRow("user password, none given") << withUser << QString() << false << false;
  QTest::newRow("user password, wrong one") << withUser << QStringLiteral("wrong") << false << false;
  QTest::newRow("user password, right one") << withUser << QStringLiteral("geheim") << true << false;
  QTest::newRow("owner password only") << ownerOnly << QString() << true << false;
  QTest::newRow("rc4 128, none given") << rc4 << QString() << false << false;
  QTest::newRow("rc4 128, right one") << rc4 << QStringLiteral("geheim") << true << false;
  QTest::newRow("aes 256, object streams, right one") << withUser << QStringLiteral("geheim") << true << true;
  QTest::newRow("rc4 128, object streams, right one") << rc4 << QStringLiteral("geheim") << true << true;
}

void BadPdfsTest::encrypted() {
  QFETCH(QStringList, qpdfEncrypt);
  QFETCH(QString, password);
  QFETCH(bool, opens);
  QFETCH(bool, packed);
  const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
  if (qpdf.isEmpty()) QSKIP("qpdf is not installed (scripts/install-deps.sh installs it)");

  const QString path = work_.filePath(QStringLiteral("locked %1.pdf").arg(QTest::currentDataTag()));
  QProcess encrypt;
  QStringList args = {QStringLiteral("--encrypt")};
  args << qpdfEncrypt << QStringLiteral("--");
  if (qpdfEncrypt.at(2) == u"128") {
    args.insert(4, QStringLiteral("--use-aes=n"));
    args.insert(0, QStringLiteral("--allow-weak-crypto"));
  }
  if (packed) args.prepend(QStringLiteral("--object-streams=generate"));
  args << threePages_ << path;
  encrypt.start(qpdf, args);
  QVERIFY(encrypt.waitForFinished(60000));
  QVERIFY2(encrypt.exitCode() == 0, encrypt.readAllStandardError().constData());
  QVERIFY(ReadAll(path).contains("/Encrypt"));
  QCOMPARE(ReadAll(path).contains("/ObjStm"), packed);

  const bool opened = sdk_->OpenFile(path, password);
  QCOMPARE(opened, opens);
  const QString text = checkConsistent(path, opened);
  if (opens) {
    QCOMPARE(sdk_->pageCount(), 3);
    QVERIFY2(text.contains(QStringLiteral("Page 2 marker")), qPrintable(text));
  } else {
    QCOMPARE(text, QString());
  }
}

QTEST_MAIN(BadPdfsTest)
#include "tst_bad_pdfs.moc"
