// Scanned pages (images without a text layer) read by recognition in the
// viewer's reader process: their words come back in page order among text
// pages, the reading says which page it recognises, one recognition helper
// reads all of a document's scanned pages, and missing recognition data is
// told once while the text pages still come. A page recognition cannot read
// (too large to draw, its helper killed) is named with the reason, and the
// pages after it still come, scanned ones too.

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#ifdef Q_OS_LINUX
#include <signal.h>
#include <unistd.h>
#endif

#include "char_error_rate.h"
#include "hostile_pdfs.h"
#include "module_test_support.h"
#include "scanned_pages.h"
#include "test_pdf.h"
#include "viewer/viewer.h"

namespace {

using State = viewer::TFoxitReaderSDK::PageTextState;

const QString kEnglish = QStringLiteral(
    "The committee will meet again on Thursday to review the budget for the coming year. "
    "Every department should send its figures before the meeting.");
const QString kChinese = QStringLiteral("委员会将在星期四再次开会，审查明年的预算。各部门应在会议之前提交数字。");

bool HasSpaceBetweenHan(const QString& text) {
  static const QRegularExpression spaced(QStringLiteral("\\p{Han}[ \\t]+\\p{Han}"));
  return text.contains(spaced);
}

// Processes whose parent is `parent` and whose name starts with `name`
// (Linux: from /proc).
QList<qint64> ChildProcesses(qint64 parent, const QByteArray& name) {
  QList<qint64> found;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool isProcess = false;
    const qint64 pid = entry.toLongLong(&isProcess);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
    if (!isProcess || !stat.open(QIODevice::ReadOnly)) continue;
    // "pid (name) state ppid ...": the name may hold spaces and brackets.
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
    if (open < 0 || close < open) continue;
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (rest.size() > 1 && rest.at(1).toLongLong() == parent && line.mid(open + 1, close - open - 1).startsWith(name))
      found.append(pid);
  }
  return found;
}

}  // namespace

class TestScannedPages : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void scannedPagesReadInOrder();
  void missingDataToldOnce();
  void tooLargeToDrawIsNamed();
  void killedRecognitionIsNamed();
  void oneHelperForTheDocument();

 private:
  // The recognition helpers seen (Linux: through /proc) until the page is read.
  QSet<qint64> helpersUntilRead(int page);
  // Reads every page to its end state, within three minutes.
  QList<State> readStates(int pages);
  QString writeMixedDocument(const QString& name);
  // Reads every page; whether a page was reported as being recognised.
  QStringList readAll(int pages, QSet<int>* recognised);

  QTemporaryDir work_;
  std::unique_ptr<QWidget> host_;
  std::unique_ptr<viewer::TFoxitReaderSDK> sdk_;
};

void TestScannedPages::initTestCase() {
  QVERIFY(work_.isValid());
  QString error;
  const auto registered = viewer_test::CallRegisterServer(viewer_test::ModulePath(), &error);
  QVERIFY2(registered.has_value(), qPrintable(error));
}

void TestScannedPages::init() {
  host_ = std::make_unique<QWidget>();
  auto* control = viewer::CreateViewerControl(QLatin1String(viewer::kClassId), host_.get());
  QVERIFY(control);
  sdk_ = std::make_unique<viewer::TFoxitReaderSDK>(control);
}

void TestScannedPages::cleanup() {
  sdk_.reset();
  host_.reset();
  qunsetenv("TESSDATA_PREFIX");
}

// Text page, English scan, Chinese scan, empty page, text page.
QString TestScannedPages::writeMixedDocument(const QString& name) {
  test_support::PageLook english;
  english.skewDegrees = 1;
  test_support::PageLook chinese;
  chinese.fontFamily = QStringLiteral("Noto Sans CJK SC");
  const QString path = work_.filePath(name);
  const bool written = viewer_test::WriteMixedPdf(
      path, {{{QStringLiteral("A page of text first.")}, {}},
             {{}, test_support::MakeScannedPage({kEnglish}, english).image},
             {{}, test_support::MakeScannedPage({kChinese}, chinese).image},
             {{}, {}},
             {{QStringLiteral("The last page.")}, {}}});
  return written ? path : QString();
}

QStringList TestScannedPages::readAll(int pages, QSet<int>* recognised) {
  QStringList texts;
  QDeadlineTimer deadline(180000);
  for (int page = 0; page < pages && !deadline.hasExpired(); ++page) {
    State state = sdk_->PageTextIfRead(page);
    while (state.kind == State::Pending && !deadline.hasExpired()) {
      if (state.recognising) recognised->insert(page);
      QTest::qWait(20);
      state = sdk_->PageTextIfRead(page);
    }
    texts.append(state.text);
  }
  return texts;
}

QList<State> TestScannedPages::readStates(int pages) {
  QList<State> states;
  QDeadlineTimer deadline(180000);
  for (int page = 0; page < pages; ++page) {
    State state = sdk_->PageTextIfRead(page);
    while (state.kind == State::Pending && !deadline.hasExpired()) {
      QTest::qWait(20);
      state = sdk_->PageTextIfRead(page);
    }
    states.append(state);
  }
  return states;
}

void TestScannedPages::scannedPagesReadInOrder() {
  const QString path = writeMixedDocument(QStringLiteral("mixed.pdf"));
  QVERIFY(!path.isEmpty());
  QVERIFY(sdk_->OpenFile(path));
  QVERIFY(sdk_->StartTextReading());
  QSet<int> recognised;
  const QStringList texts = readAll(5, &recognised);
  QCOMPARE(texts.size(), 5);
  QCOMPARE(texts.at(0), QStringLiteral("A page of text first."));
  QCOMPARE(texts.at(4), QStringLiteral("The last page."));
  QCOMPARE(texts.at(3), QString());
  QVERIFY2(test_support::CharErrorRate(kEnglish, texts.at(1)) < 0.05, qPrintable(texts.at(1)));
  QVERIFY2(texts.at(1).contains(QStringLiteral("committee")) && texts.at(1).contains(QStringLiteral("Thursday")),
           qPrintable(texts.at(1)));
  QVERIFY2(test_support::CharErrorRate(kChinese, texts.at(2)) < 0.15, qPrintable(texts.at(2)));
  QVERIFY2(!HasSpaceBetweenHan(texts.at(2)), qPrintable(texts.at(2)));
  QVERIFY(texts.at(1).contains(QStringLiteral("\r\n")));
  QVERIFY(!texts.at(1).contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
  // Only the scans are recognised; at least one was seen while it was.
  QVERIFY(!recognised.isEmpty());
  QVERIFY((recognised - QSet<int>{1, 2}).isEmpty());
  QVERIFY(sdk_->PageTextIfRead(0).notices.isEmpty());
  // Which pages' texts came from recognition, and none failed.
  const QList<State> states = readStates(5);
  const QList<bool> recognisedPages{states[0].recognised, states[1].recognised, states[2].recognised,
                                    states[3].recognised, states[4].recognised};
  QCOMPARE(recognisedPages, (QList<bool>{false, true, true, false, false}));
  for (const State& state : states) QCOMPARE(state.unreadable, QString());
}

// A 200-inch page would be 60000 pixels square at 300 dpi: it is named
// at once, without being drawn, and the page after it is read.
void TestScannedPages::tooLargeToDrawIsNamed() {
  const QString path = work_.filePath(QStringLiteral("poster.pdf"));
  QVERIFY(testsupport::WriteOversizedScanDocument(path, 200));
  QVERIFY(sdk_->OpenFile(path));
  QVERIFY(sdk_->StartTextReading());
  const QList<State> states = readStates(3);
  QCOMPARE(states.at(0).text, QStringLiteral("Before the large page"));
  QCOMPARE(states.at(1).kind, State::Read);
  QCOMPARE(states.at(1).text, QString());
  QCOMPARE(states.at(1).recognised, false);
  QCOMPARE(states.at(1).unreadable, QStringLiteral("页面太大（200×200 英寸），无法绘制"));
  QCOMPARE(states.at(2).text, QStringLiteral("After the large page"));
  QCOMPARE(states.at(2).unreadable, QString());
}

// The helper that recognises the document's scanned pages is killed while it
// works (as the system's memory killer or a user would): the page it was
// reading is named, not passed over as blank, and reading goes on; the other
// scanned page gets a new helper. Either scan may be the one asked for first.
void TestScannedPages::killedRecognitionIsNamed() {
#ifndef Q_OS_LINUX
  QSKIP("finds the helper through /proc");
#else
  test_support::PageLook look;
  const QStringList paragraphs(15, kEnglish);
  const QString path = work_.filePath(QStringLiteral("killed.pdf"));
  QVERIFY(viewer_test::WriteMixedPdf(path, {{{QStringLiteral("A page of text first.")}, {}},
                                            {{}, test_support::MakeScannedPage(paragraphs, look).image},
                                            {{QStringLiteral("The last page.")}, {}},
                                            {{}, test_support::MakeScannedPage({kEnglish}, look).image}}));
  QVERIFY(sdk_->OpenFile(path));
  QVERIFY(sdk_->StartTextReading());
  QList<qint64> helpers;
  QDeadlineTimer deadline(120000);
  while (helpers.isEmpty() && !deadline.hasExpired() && sdk_->PageTextIfRead(1).kind == State::Pending) {
    for (const qint64 reader : ChildProcesses(getpid(), "quorvel-pagetex"))
      helpers += ChildProcesses(reader, "quorvel-pagesca");
    if (helpers.isEmpty()) QTest::qWait(10);
  }
  QVERIFY2(!helpers.isEmpty(), "the page was read before its helper could be seen");
  for (const qint64 helper : helpers) QCOMPARE(::kill(pid_t(helper), SIGKILL), 0);
  const QList<State> states = readStates(4);
  QCOMPARE(states.at(0).text, QStringLiteral("A page of text first."));
  QCOMPARE(states.at(2).text, QStringLiteral("The last page."));
  const QList<int> scans{1, 3};
  const auto killedAt = std::find_if(scans.begin(), scans.end(), [&](int page) { return !states.at(page).unreadable.isEmpty(); });
  QVERIFY2(killedAt != scans.end(), "no page was named");
  const int killed = *killedAt;
  const int other = killed == 1 ? 3 : 1;
  QCOMPARE(states.at(killed).kind, State::Read);
  QCOMPARE(states.at(killed).text, QString());
  QCOMPARE(states.at(killed).unreadable, QStringLiteral("文字识别程序中途退出"));
  QCOMPARE(states.at(other).unreadable, QString());
  QVERIFY2(states.at(other).text.contains(QStringLiteral("committee")), qPrintable(states.at(other).text));
#endif
}

QSet<qint64> TestScannedPages::helpersUntilRead(int page) {
  QSet<qint64> helpers;
#ifdef Q_OS_LINUX
  QDeadlineTimer deadline(180000);
  while (!deadline.hasExpired() && sdk_->PageTextIfRead(page).kind == State::Pending) {
    for (const qint64 reader : ChildProcesses(getpid(), "quorvel-pagetex"))
      for (const qint64 helper : ChildProcesses(reader, "quorvel-pagesca")) helpers.insert(helper);
    QTest::qWait(5);
  }
#else
  Q_UNUSED(page);
#endif
  return helpers;
}

// Three scanned pages, in both languages: one helper reads them all (its
// language models loaded once), and each page is read in its language.
void TestScannedPages::oneHelperForTheDocument() {
#ifndef Q_OS_LINUX
  QSKIP("finds the helper through /proc");
#else
  test_support::PageLook english;
  test_support::PageLook chinese;
  chinese.fontFamily = QStringLiteral("Noto Sans CJK SC");
  const QString path = work_.filePath(QStringLiteral("three-scans.pdf"));
  QVERIFY(viewer_test::WriteMixedPdf(path, {{{QStringLiteral("A page of text first.")}, {}},
                                            {{}, test_support::MakeScannedPage({kEnglish}, english).image},
                                            {{}, test_support::MakeScannedPage({kChinese}, chinese).image},
                                            {{}, test_support::MakeScannedPage({kEnglish}, english).image},
                                            {{QStringLiteral("The last page.")}, {}}}));
  QVERIFY(sdk_->OpenFile(path));
  QVERIFY(sdk_->StartTextReading());
  const QSet<qint64> helpers = helpersUntilRead(4);
  const QList<State> states = readStates(5);
  QCOMPARE(helpers.size(), 1);
  QCOMPARE(states.at(4).text, QStringLiteral("The last page."));
  for (const int page : {1, 3}) {
    QVERIFY2(test_support::CharErrorRate(kEnglish, states.at(page).text) < 0.05, qPrintable(states.at(page).text));
    QVERIFY(states.at(page).recognised);
  }
  QVERIFY2(test_support::CharErrorRate(kChinese, states.at(2).text) < 0.15, qPrintable(states.at(2).text));
#endif
}

void TestScannedPages::missingDataToldOnce() {
  QTemporaryDir noData;
  QVERIFY(noData.isValid());
  qputenv("TESSDATA_PREFIX", QFile::encodeName(noData.path() + QLatin1Char('/')));
  const QString path = writeMixedDocument(QStringLiteral("nodata.pdf"));
  QVERIFY(!path.isEmpty());
  QVERIFY(sdk_->OpenFile(path));
  QVERIFY(sdk_->StartTextReading());
  QSet<int> recognised;
  const QStringList texts = readAll(5, &recognised);
  QCOMPARE(texts.value(0), QStringLiteral("A page of text first."));
  QCOMPARE(texts.value(1), QString());
  QCOMPARE(texts.value(2), QString());
  QCOMPARE(texts.value(4), QStringLiteral("The last page."));
  const QStringList notices = sdk_->PageTextIfRead(4).notices;
  QCOMPARE(notices.size(), 1);
  QVERIFY2(notices.first().contains(QStringLiteral("tesseract-ocr-eng")) &&
               notices.first().contains(QStringLiteral("tesseract-ocr-chi-sim")),
           qPrintable(notices.first()));
}

QTEST_MAIN(TestScannedPages)
#include "tst_viewer_scanned_pages.moc"
