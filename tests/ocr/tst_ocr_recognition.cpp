// OCR of scanned pages: known English and Chinese paragraphs typeset at
// 300 dpi come back as page text (CR LF lines, no spaces between Chinese
// characters), and missing language data names the Debian package to install.
// Accuracy targets live in bench/ocr; the bounds here only catch a reader
// that is broken (wrong language, lost lines, garbage).

#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <thread>

#include "char_error_rate.h"
#include "ocr/ocr_page_image.h"
#include "ocr/ocr_reader.h"
#include "scanned_pages.h"

using ocr::MissingOcrDataMessage;
using ocr::OcrReader;
using ocr::WithoutSpacesBetweenCjk;

namespace {

// Later checks look for pieces of this text, such as "photographed", "1998" and "scanner.", so an
// edit here must keep them or change the word lists too.
const QString kEnglish = QStringLiteral(
    "Most of the documents that people need translated were never typed by them. They arrive as scans: "
    "a contract photographed on a kitchen table, a manual copied on an office machine in 1998, a letter "
    "from a school that was printed, signed and fed back through a scanner.");
// The paragraph holds no spaces at all, so a space between two of its characters in the result can
// come from the reader alone. The word lists below look for pieces of it as well.
const QString kChinese = QStringLiteral(
    "需要翻译的文件，大多数并不是自己打出来的。它们常常是扫描件：放在桌子上拍下的合同，"
    "一九九八年在办公室复印的说明书，或者学校寄来的一封信。人眼看得懂上面的字，"
    "可是对电脑来说，这一页只是一格一格的灰色小点。");

// Typesets the text as a single paragraph on a noisy page at 300 dpi, about 2480 pixels wide.
// Callers pass the same 300 to read(), so the resolution has to change in both places together.
QImage Scan(const QString& text, const QString& font, double skew = 0) {
  test_support::PageLook look;
  look.fontFamily = font;
  look.paperInches = QSizeF(8.27, 0);  // as tall as the paragraph: fast to read
  look.marginInches = 0.5;
  look.skewDegrees = skew;
  look.noise = 16;
  return test_support::MakeScannedPage({text}, look, 300).image;
}

// Every line ends in CR LF: no lone CR, no lone LF, and the last line too.
bool EveryLineEndsInCrLf(const QString& text) {
  // Checks the pair from both sides: a CR needs an LF after it and an LF needs a CR before it. In
  // "a\nb" the LF at index 1 follows 'a', so the result is false. An empty text passes the loop
  // but fails the final endsWith.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n')) return false;
    if (text.at(i) == u'\n' && (i == 0 || text.at(i - 1) != u'\r')) return false;
  }
  return text.endsWith(QStringLiteral("\r\n"));
}

qsizetype SpacesBetweenHan(const QString& text) {
  // The right-hand character sits in a lookahead, so it is not consumed and can be the left side
  // of the next match. "中 文 字" therefore counts 2; consuming it would give 1. A run of several
  // spaces counts once.
  static const QRegularExpression pattern(QStringLiteral("[\\p{Han}，。：；、] +(?=[\\p{Han}，。：；、])"));
  return text.count(pattern);
}

// TESSDATA_PREFIX set for the lifetime of the object, then put back.
class TessdataPrefix {
 public:
  // The old state is captured in the member initialisers, before the body overwrites the variable.
  // The separate flag is needed because qgetenv gives an empty array both for an unset variable
  // and for one set to nothing, and the destructor must restore the right one of the two.
  explicit TessdataPrefix(const QString& folder)
      : wasSet_(qEnvironmentVariableIsSet("TESSDATA_PREFIX")), old_(qgetenv("TESSDATA_PREFIX")) {
    qputenv("TESSDATA_PREFIX", QFile::encodeName(folder + u'/'));
  }
  ~TessdataPrefix() {
    if (wasSet_)
      qputenv("TESSDATA_PREFIX", old_);
    else
      qunsetenv("TESSDATA_PREFIX");
  }

 private:
  bool wasSet_;
  QByteArray old_;
};

}  // namespace

// Qt Test runs initTestCase first and skips the other tests if it fails, so they can use reader_
// without checking it. A slot whose name ends in _data fills the table for the slot of the same
// name, which then runs once for each row. Tests that need other conditions, such as a second
// thread or a folder with languages left out, build readers of their own.
class TestOcrRecognition : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void readsScannedParagraph_data();
  void readsScannedParagraph();
  void blankPageGivesNoText();
  void readersOnTwoThreadsAtOnce();
  void pageImageCleaned_data();
  void pageImageCleaned();
  void spacesBetweenCjkGo_data();
  void spacesBetweenCjkGo();
  void missingDataMessage_data();
  void missingDataMessage();
  void missingLanguageData_data();
  void missingLanguageData();

 private:
  // Built once and shared by the tests that read with all languages loaded; missingLanguageData
  // also asks it where the installed data lies.
  std::unique_ptr<OcrReader> reader_;
};

void TestOcrRecognition::initTestCase() {
  reader_ = std::make_unique<OcrReader>();
  // On a machine without the language data, the failure text is the same message a user would get,
  // naming the packages.
  QVERIFY2(reader_->isReady(), qPrintable(MissingOcrDataMessage(reader_->missingPackages())));
  // The lists are compared in order, so chi_sim has to come before eng.
  QCOMPARE(reader_->loadedLanguages(), QStringList({QStringLiteral("chi_sim"), QStringLiteral("eng")}));
  QVERIFY(reader_->missingPackages().isEmpty());
}

void TestOcrRecognition::readsScannedParagraph_data() {
  QTest::addColumn<QImage>("page");
  QTest::addColumn<QString>("reference");
  // A fraction, not a percentage: 0.05 allows 5 errors per 100 reference characters. The Chinese
  // rows get three times that, 0.15.
  QTest::addColumn<double>("maxErrorRate");
  QTest::addColumn<QStringList>("words");

  const QStringList englishWords = {QStringLiteral("documents"), QStringLiteral("translated"),
                                    QStringLiteral("photographed"), QStringLiteral("1998"),
                                    QStringLiteral("scanner.")};
  const QStringList chineseWords = {QStringLiteral("需要翻译的文件"), QStringLiteral("扫描件"),
                                    QStringLiteral("办公室复印的说明书"), QStringLiteral("一格一格")};
  QTest::newRow("English, serif") << Scan(kEnglish, QStringLiteral("Liberation Serif")) << kEnglish << 0.05
                                  << englishWords;
  QTest::newRow("English, sans, turned 1 degree")
      << Scan(kEnglish, QStringLiteral("Liberation Sans"), 1.0) << kEnglish << 0.05 << englishWords;
  QTest::newRow("Chinese, sans") << Scan(kChinese, QStringLiteral("Noto Sans CJK SC")) << kChinese << 0.15
                                 << chineseWords;
  QTest::newRow("Chinese, serif, turned 1 degree")
      << Scan(kChinese, QStringLiteral("Noto Serif CJK SC"), 1.0) << kChinese << 0.15 << chineseWords;

  // A page with a transparent background is paper, not a black sheet.
  QImage transparent(Scan(kEnglish, QStringLiteral("Liberation Serif")).size(), QImage::Format_ARGB32);
  // QImage's constructor leaves the pixels uninitialised, so the fill has to come before any
  // drawing.
  transparent.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is copied into the row.
    QPainter painter(&transparent);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(50);  // 12 pt at 300 dpi
    painter.setFont(font);
    painter.setPen(Qt::black);
    // 150 pixels are half an inch at 300 dpi, the same margin that Scan leaves.
    painter.drawText(transparent.rect().adjusted(150, 150, -150, -150), Qt::TextWordWrap, kEnglish);
  }
  QTest::newRow("English on a transparent page") << transparent << kEnglish << 0.05 << englishWords;
}

void TestOcrRecognition::readsScannedParagraph() {
  QFETCH(QImage, page);
  QFETCH(QString, reference);
  QFETCH(double, maxErrorRate);
  QFETCH(QStringList, words);

  // The 300 has to match the resolution Scan typeset the page at.
  const QString read = reader_->read(page, 300);
  const double errorRate = test_support::CharErrorRate(reference, read);
  qInfo("character error rate %.2f%%", 100 * errorRate);
  QVERIFY2(errorRate <= maxErrorRate,
           qPrintable(QStringLiteral("error rate %1 for: %2").arg(errorRate).arg(read)));
  // A Chinese word may wrap between two lines; no English word does.
  const QString joined = QString(read).remove(QStringLiteral("\r\n"));
  for (const QString& word : words)
    QVERIFY2(joined.contains(word), qPrintable(word + QStringLiteral(" not in: ") + read));
  QVERIFY2(EveryLineEndsInCrLf(read), qPrintable(read));
  // The rate alone could still pass if the line breaks were lost, so at least three are required.
  QVERIFY2(read.count(QStringLiteral("\r\n")) >= 3, "the paragraph spans several lines on the page");
  QCOMPARE(SpacesBetweenHan(read), 0);
}

// Covers two ways of having nothing to read: a white page and a null image. QCOMPARE treats a null
// and an empty QString as equal, so either counts as no text.
void TestOcrRecognition::blankPageGivesNoText() {
  QImage blank(2480, 1000, QImage::Format_Grayscale8);
  blank.fill(Qt::white);
  QCOMPARE(reader_->read(blank, 300), QString());
  QCOMPARE(reader_->read(QImage(), 300), QString());
}

void TestOcrRecognition::readersOnTwoThreadsAtOnce() {
  // One reader per thread, both reading at the same time, as the page reader's workers do.
  const QImage english = Scan(kEnglish, QStringLiteral("Liberation Serif"));
  const QImage chinese = Scan(kChinese, QStringLiteral("Noto Sans CJK SC"));
  QString readEnglish;
  QString readChinese;
  {
    // A jthread joins in its destructor, so the closing brace waits for both before the results
    // are looked at. Each lambda writes to its own string, and the images they share are const.
    std::jthread first([&] { readEnglish = OcrReader().read(english, 300); });
    std::jthread second([&] { readChinese = OcrReader().read(chinese, 300); });
  }
  QVERIFY2(readEnglish.contains(QStringLiteral("photographed")), qPrintable(readEnglish));
  QVERIFY2(QString(readChinese).remove(QStringLiteral("\r\n")).contains(QStringLiteral("扫描件")),
           qPrintable(readChinese));
}

// Each row names one pixel to probe and the grey expected there after cleaning, from 0 for ink to
// 255 for paper.
void TestOcrRecognition::pageImageCleaned_data() {
  QTest::addColumn<QImage>("page");
  QTest::addColumn<QPoint>("probe");
  QTest::addColumn<int>("expectedGrey");

  auto whitePage = [] {
    QImage page(40, 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    return page;
  };
  QImage speck = whitePage();
  speck.setPixel(20, 20, qRgb(0, 0, 0));
  QTest::newRow("one-pixel speck goes") << speck << QPoint(20, 20) << 255;

  QImage dust = whitePage();
  for (int y = 20; y < 22; ++y)
    for (int x = 20; x < 22; ++x) dust.setPixel(x, y, qRgb(30, 30, 30));
  QTest::newRow("two-by-two dust goes") << dust << QPoint(20, 20) << 255;

  QImage stroke = whitePage();
  // The stroke is two pixels thick, just like the dust above, but 30 long (x 5 to 34, rows 20 and
  // 21). A filter that judged by thickness alone would erase it and fail the next row.
  for (int y = 20; y < 22; ++y)
    for (int x = 5; x < 35; ++x) stroke.setPixel(x, y, qRgb(0, 0, 0));
  QTest::newRow("two-pixel stroke stays") << stroke << QPoint(20, 21) << 0;
  // Row 23 is two below the stroke's last row, so cleaning must not smear the ink that far.
  QTest::newRow("beside the stroke stays white") << stroke << QPoint(20, 23) << 255;

  QImage transparent(40, 40, QImage::Format_ARGB32);
  // Qt::transparent is black with zero alpha. Dropping the alpha instead of laying the page on
  // white would turn the paper to 0.
  transparent.fill(Qt::transparent);
  QTest::newRow("transparent is paper") << transparent << QPoint(20, 20) << 255;

  QImage inkOnTransparent = transparent;
  // Ink and paper have the same colour values here and differ in alpha alone; the probe at (20,
  // 20) lies well inside the 20 by 20 square.
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x) inkOnTransparent.setPixel(x, y, qRgba(0, 0, 0, 255));
  QTest::newRow("ink on transparent stays ink") << inkOnTransparent << QPoint(20, 20) << 0;
}

void TestOcrRecognition::pageImageCleaned() {
  QFETCH(QImage, page);
  QFETCH(QPoint, probe);
  QFETCH(int, expectedGrey);
  const QImage cleaned = ocr::OcrPageImage(page);
  // The format and size are checked before the probe: indexing a scan line by x is right just for
  // one byte per pixel, and the probe must lie inside the image. QCOMPARE leaves the function on a
  // mismatch, so the read below is not reached.
  QCOMPARE(cleaned.format(), QImage::Format_Grayscale8);
  QCOMPARE(cleaned.size(), page.size());
  QCOMPARE(int(cleaned.constScanLine(probe.y())[probe.x()]), expectedGrey);
}

// A space goes when it has a CJK character or CJK punctuation mark on both sides; the rows from
// "Latin beside CJK kept" onward show what has to stay.
void TestOcrRecognition::spacesBetweenCjkGo_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  QTest::newRow("between ideographs") << QStringLiteral("中 文 识 别") << QStringLiteral("中文识别");
  QTest::newRow("run of spaces") << QStringLiteral("中   文") << QStringLiteral("中文");
  QTest::newRow("before CJK punctuation") << QStringLiteral("你好 ， 世界 。") << QStringLiteral("你好，世界。");
  // The curly quotes do not count as CJK punctuation, so the spaces beside them stay, while those
  // beside the full-width brackets go.
  QTest::newRow("after CJK punctuation") << QStringLiteral("“ 引号 ” 与 （ 括号 ）")
                                         << QStringLiteral("“ 引号 ” 与（括号）");
  QTest::newRow("ideographic comma and full stop") << QStringLiteral("甲 、 乙 。") << QStringLiteral("甲、乙。");
  QTest::newRow("kana") << QStringLiteral("ひ ら が な") << QStringLiteral("ひらがな");
  // These ideographs take two UTF-16 units each, so code that looks at one QChar at a time would
  // see surrogates next to the space instead of ideographs.
  QTest::newRow("supplementary plane ideographs") << QStringLiteral("𠀀 𠀁 中") << QStringLiteral("𠀀𠀁中");
  QTest::newRow("Latin beside CJK kept") << QStringLiteral("使用 Qt 6 和 PDF 文件")
                                          << QStringLiteral("使用 Qt 6 和 PDF 文件");
  QTest::newRow("Latin words kept") << QStringLiteral("two  words here") << QStringLiteral("two  words here");
  // The spaces next to the CR LF stay because one of their neighbours is a line break, not a CJK
  // character.
  QTest::newRow("line breaks kept") << QStringLiteral("中文\r\n中文 \r\n 中") << QStringLiteral("中文\r\n中文 \r\n 中");
  QTest::newRow("leading and trailing kept") << QStringLiteral(" 中 ") << QStringLiteral(" 中 ");
  QTest::newRow("tab kept") << QStringLiteral("中\t文") << QStringLiteral("中\t文");
  QTest::newRow("empty") << QString() << QString();
}

void TestOcrRecognition::spacesBetweenCjkGo() {
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QCOMPARE(WithoutSpacesBetweenCjk(input), expected);
}

void TestOcrRecognition::missingDataMessage_data() {
  QTest::addColumn<QStringList>("packages");
  QTest::addColumn<QString>("expected");
  // No missing packages gives an empty message, not a sentence with nothing in it.
  QTest::newRow("nothing missing") << QStringList() << QString();
  QTest::newRow("Chinese") << QStringList{QStringLiteral("tesseract-ocr-chi-sim")}
                           << QStringLiteral("无法识别扫描页：缺少文字识别数据，请安装 tesseract-ocr-chi-sim。");
  // Two names are joined by 和, in the order of the list.
  QTest::newRow("both") << QStringList{QStringLiteral("tesseract-ocr-chi-sim"), QStringLiteral("tesseract-ocr-eng")}
                        << QStringLiteral("无法识别扫描页：缺少文字识别数据，请安装 tesseract-ocr-chi-sim 和 tesseract-ocr-eng。");
}

void TestOcrRecognition::missingDataMessage() {
  QFETCH(QStringList, packages);
  QFETCH(QString, expected);
  QCOMPARE(MissingOcrDataMessage(packages), expected);
}

void TestOcrRecognition::missingLanguageData_data() {
  QTest::addColumn<QStringList>("present");  // traineddata files put in the folder
  QTest::addColumn<QStringList>("missingPackages");
  QTest::addColumn<QString>("readable");  // a paragraph the remaining language still reads; empty: none
  QTest::addColumn<QString>("font");
  QTest::addColumn<QString>("word");

  QTest::newRow("only English")
      << QStringList{QStringLiteral("eng")} << QStringList{QStringLiteral("tesseract-ocr-chi-sim")} << kEnglish
      << QStringLiteral("Liberation Serif") << QStringLiteral("photographed");
  QTest::newRow("only Chinese")
      << QStringList{QStringLiteral("chi_sim")} << QStringList{QStringLiteral("tesseract-ocr-eng")} << kChinese
      << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("扫描件");
  // The row still has a paragraph, so read() is handed a real page with no language loaded; the
  // empty word tells the test to expect no text.
  QTest::newRow("empty folder") << QStringList()
                                << QStringList{QStringLiteral("tesseract-ocr-chi-sim"), QStringLiteral("tesseract-ocr-eng")}
                                << kEnglish << QStringLiteral("Liberation Serif") << QString();
}

void TestOcrRecognition::missingLanguageData() {
  QFETCH(QStringList, present);
  QFETCH(QStringList, missingPackages);
  QFETCH(QString, readable);
  QFETCH(QString, font);
  QFETCH(QString, word);

  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  for (const QString& language : present) {
    const QString name = language + QStringLiteral(".traineddata");
    // Links the data of the fully equipped reader into the folder, so the large files are not
    // copied and the test follows wherever they are installed.
    QVERIFY(QFile::link(reader_->dataFolder() + u'/' + name, folder.filePath(name)));
  }
  // The variable has to be set before the reader below is built. Locals are destroyed in reverse
  // order, so the reader goes first, then the old value is put back, then the folder is deleted.
  const TessdataPrefix prefix(folder.path());
  OcrReader reader;

  // Ready means that all languages are loaded, whereas canRead() below needs just one. With
  // English alone the first is false and the second true.
  QVERIFY(!reader.isReady());
  QCOMPARE(reader.missingPackages(), missingPackages);
  QCOMPARE(reader.loadedLanguages(), present);
  const QString message = MissingOcrDataMessage(reader.missingPackages());
  for (const QString& package : missingPackages) QVERIFY2(message.contains(package), qPrintable(message));

  // What can still be read is read.
  QCOMPARE(reader.canRead(), !present.isEmpty());
  const QString read = reader.read(Scan(readable, font), 300);
  if (word.isEmpty())
    QCOMPARE(read, QString());
  else
    QVERIFY2(read.contains(word), qPrintable(read));
}

// This main creates a GUI application, which drawing text with QFont and QPainter needs.
QTEST_MAIN(TestOcrRecognition)
#include "tst_ocr_recognition.moc"
