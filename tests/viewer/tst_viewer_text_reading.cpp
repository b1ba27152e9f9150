// Page texts read apart from the window by the viewer's reader process: the
// same text as the direct member, in order, with the document's password;
// budgets that end hostile files in a reason; and a reading that a new
// document stops at once.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "hostile_pdfs.h"
#include "module_test_support.h"
#include "test_pdf.h"
#include "viewer/viewer.h"
#include "tests/support/waits.h"

namespace {

using State = viewer::TFoxitReaderSDK::PageTextState;
const QString kViewerClass = QLatin1String(viewer::kClassId);

// The process ids of this process's children whose name starts with `name`.
QList<qint64> ChildrenNamed(const QString& name) {
  QList<qint64> found;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile children(tasks.filePath(task + QStringLiteral("/children")));
    if (!children.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& pid : children.readAll().split(' ')) {
      QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
      if (!pid.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly) && QString::fromLatin1(comm.readAll()).startsWith(name))
        found.append(pid.trimmed().toLongLong());
    }
  }
  return found;
}

// The nice value of every thread of process `pid` (field 19 of its stat).
QList<int> ThreadNiceValues(qint64 pid) {
  QList<int> values;
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which ends at the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 16) values.append(fields.at(16).toInt());
  }
  return values;
}

}  // namespace

class TestTextReading : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void sameTextAsTheDirectMember();
  void encryptedFileReadWithItsPassword();
  void hostileFilesEndInAReason_data();
  void hostileFilesEndInAReason();
  void newDocumentStopsTheReading();
  void nothingOpenNothingRead();
  void pageTextComesRepaired();
  void readerYieldsOnceItsPagesAreIn();
  void costlyPagesEndAtTheTimeBudget();

 private:
  // Waits for the reading to end; its reason.
  QString waitForEnd(int timeoutMs);

  QTemporaryDir work_;
  std::unique_ptr<QWidget> host_;
  viewer::ViewerDispatch* control_ = nullptr;
  std::unique_ptr<viewer::TFoxitReaderSDK> sdk_;
};

void TestTextReading::initTestCase() {
  QVERIFY(work_.isValid());
  QString error;
  const auto registered = viewer_test::CallRegisterServer(viewer_test::ModulePath(), &error);
  QVERIFY2(registered.has_value(), qPrintable(error));
}

void TestTextReading::init() {
  host_ = std::make_unique<QWidget>();
  control_ = viewer::CreateViewerControl(kViewerClass, host_.get());
  QVERIFY(control_);
  sdk_ = std::make_unique<viewer::TFoxitReaderSDK>(control_);
}

void TestTextReading::cleanup() {
  sdk_.reset();
  host_.reset();
}

QString TestTextReading::waitForEnd(int timeoutMs) {
  QString end;
  QSignalSpy progress(sdk_.get(), &viewer::TFoxitReaderSDK::OnTextReadingProgress);
  QDeadlineTimer deadline(timeoutMs);
  while (end.isEmpty() && !deadline.hasExpired()) {
    if (progress.isEmpty()) progress.wait(int(qMax<qint64>(1, deadline.remainingTime())));
    if (!progress.isEmpty()) end = progress.takeLast().at(2).toString();
    progress.clear();
  }
  return end;
}

void TestTextReading::sameTextAsTheDirectMember() {
  QList<QStringList> pages;
  for (int i = 1; i <= 40; ++i) pages.append({QStringLiteral("Page %1 first line").arg(i), QStringLiteral("second line")});
  const QString path = work_.filePath(QStringLiteral("forty.pdf"));
  QVERIFY(viewer_test::WritePdf(path, pages));
  QVERIFY(sdk_->OpenFile(path));
  QVERIFY(sdk_->StartTextReading());
  QCOMPARE(waitForEnd(30000), QStringLiteral("done"));
  for (int i = 0; i < 40; ++i) {
    const State state = sdk_->PageTextIfRead(i);
    QCOMPARE(state.kind, State::Read);
    QCOMPARE(state.text, QStringLiteral("Page %1 first line\r\nsecond line").arg(i + 1));
    QCOMPARE(state.text, sdk_->pageText(i));
  }
  const State past = sdk_->PageTextIfRead(40);
  QCOMPARE(past.kind, State::Ended);
  QCOMPARE(past.end, QStringLiteral("done"));
}

void TestTextReading::encryptedFileReadWithItsPassword() {
  const QString locked = work_.filePath(QStringLiteral("secret.pdf"));
  QVERIFY(viewer_test::WriteEncryptedPdf(locked, "Secret text", "user pw", "owner pw"));
  QVERIFY(sdk_->OpenFile(locked, QStringLiteral("user pw")));
  QVERIFY(sdk_->StartTextReading());
  QCOMPARE(waitForEnd(30000), QStringLiteral("done"));
  QCOMPARE(sdk_->PageTextIfRead(0).text, QStringLiteral("Secret text"));
}

void TestTextReading::hostileFilesEndInAReason_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("end");
  QTest::addColumn<int>("pagesRead");
  // A million pages claimed by a 1.3 KB file: read up to the page budget.
  QTest::newRow("page tree of a million pages") << "tree" << "pages" << 20000;
  // Unpacks to 1 GB: the text engine unpacks it as a stream, at the cost of
  // seconds in the reader, never of the window's memory.
  QTest::newRow("compression bomb") << "bomb" << "done" << 1;
  // Unpacks to 1 GB of numbers in one array, some 8 GB once parsed: the
  // reader's memory budget ends it, not the machine's.
  QTest::newRow("array past the memory budget") << "array" << "failed" << 0;
}

void TestTextReading::hostileFilesEndInAReason() {
  QFETCH(QString, kind);
  QFETCH(QString, end);
  QFETCH(int, pagesRead);
#ifdef __SANITIZE_ADDRESS__
  if (kind != u"tree") QSKIP("the reader has no memory budget under AddressSanitizer");
#endif
  const QString path = work_.filePath(kind + QStringLiteral(".pdf"));
  QVERIFY(kind == u"tree"   ? testsupport::WritePageTreeBomb(path)
          : kind == u"bomb" ? testsupport::WriteCompressionBomb(path, 1000)
                            : testsupport::WriteHugeArrayPage(path, 1024));
  QVERIFY(sdk_->OpenFile(path));
  QVERIFY(sdk_->StartTextReading());
  // Longer than the window's own wait for a page, so that the reason is the
  // reading's, not this test's patience on a busy machine.
  QCOMPARE(waitForEnd(150000), end);
  QCOMPARE(sdk_->PageTextIfRead(pagesRead).kind, State::Ended);
  if (pagesRead > 0) QCOMPARE(sdk_->PageTextIfRead(pagesRead - 1).kind, State::Read);
}

void TestTextReading::newDocumentStopsTheReading() {
  const QString slow = work_.filePath(QStringLiteral("slow.pdf"));
  QVERIFY(testsupport::WriteTextOperationsBomb(slow, 5000000));
  const QString quick = work_.filePath(QStringLiteral("quick.pdf"));
  QVERIFY(viewer_test::WritePdf(quick, {{QStringLiteral("Quick page")}}));
  QVERIFY(sdk_->OpenFile(slow));
  QVERIFY(sdk_->StartTextReading());
  QCOMPARE(sdk_->PageTextIfRead(0).kind, State::Pending);
  // The slow page is still being read; the new document, read from its
  // opening on, does not wait for it.
  QVERIFY(sdk_->OpenFile(quick));
  QCOMPARE(sdk_->PageTextIfRead(0).kind, State::Pending);
  QCOMPARE(waitForEnd(30000), QStringLiteral("done"));
  QCOMPARE(sdk_->PageTextIfRead(0).text, QStringLiteral("Quick page"));
}

// The reader has the cores while the window waits for a page; once the page
// is in and no other is asked for, it reads on below the window, which then
// loads the translator's page.
void TestTextReading::readerYieldsOnceItsPagesAreIn() {
#ifdef Q_OS_LINUX
  const QString path = work_.filePath(QStringLiteral("quick-then-slow.pdf"));
  // The slow page outlasts the look at the reader's priority below by
  // seconds, yet a niced reader on a loaded machine under the sanitizers
  // still finishes it within the reading's two minutes without progress
  // (five million operations did not).
  QVERIFY(testsupport::WriteSlowPageDocument(path, 3, 2000000));
  QVERIFY(sdk_->OpenFile(path));
  QVERIFY(sdk_->StartTextReading());
  // The child bears the reader's name once its program has started.
  QList<qint64> readers;
  QTRY_COMPARE_WITH_TIMEOUT((readers = ChildrenNamed(QStringLiteral("quorvel-pagetex"))).size(), 1, kWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(sdk_->PageTextIfRead(0).kind, State::Read, kWaitMs);
  // The slow page is still being read: nobody waits for it.
  QTest::qWait(500);
  const QList<int> nice = ThreadNiceValues(readers.first());
  QVERIFY(!nice.isEmpty());
  QCOMPARE(nice, QList<int>(nice.size(), 10));
  // The slow page is read below everything else: on a busy machine, under
  // the sanitizers, that takes minutes.
  QCOMPARE(waitForEnd(180000), QStringLiteral("done"));
  QCOMPARE(sdk_->PageTextIfRead(3).kind, State::Read);
#else
  QSKIP("reads thread priorities from /proc");
#endif
}

// Every page of a small file costs the reader a large shared stream: the
// reading ends at its time budget (made short here) with the pages read so
// far, in order, instead of going on for minutes.
void TestTextReading::costlyPagesEndAtTheTimeBudget() {
  const QString path = work_.filePath(QStringLiteral("shared.pdf"));
  const int pages = 2000;
  QVERIFY(testsupport::WriteSharedContentsDocument(path, pages, 8));
  qputenv("QUORVEL_READING_CPU_SECONDS", "1.5");
  const auto unset = qScopeGuard([] { qunsetenv("QUORVEL_READING_CPU_SECONDS"); });
  QVERIFY(sdk_->OpenFile(path));
  QVERIFY(sdk_->StartTextReading());
  QCOMPARE(waitForEnd(120000), QStringLiteral("time"));
  int read = 0;
  while (sdk_->PageTextIfRead(read).kind == State::Read) {
    QCOMPARE(sdk_->PageTextIfRead(read).text, QStringLiteral("Shared page"));
    ++read;
  }
  QVERIFY2(read > 0 && read < pages, qPrintable(QString::number(read)));
  QCOMPARE(sdk_->PageTextIfRead(read).end, QStringLiteral("time"));
}

void TestTextReading::nothingOpenNothingRead() {
  QVERIFY(!sdk_->StartTextReading());
  QCOMPARE(sdk_->PageTextIfRead(0).kind, State::Ended);
}

// What PDF writers put in text layers comes out as a reader sees it: Kangxi
// radicals as ideographs, ligatures as letters, TeX's spacing accents on their
// letters; a page without text is empty.
void TestTextReading::pageTextComesRepaired() {
  const QString path = work_.filePath(QStringLiteral("marks.pdf"));
  QVERIFY(viewer_test::WritePdf(path, {{QStringLiteral("\u2F08\u2EA0\u5171\u548C\u56FD"),
                                        QStringLiteral("e\uFB03cient \uFB01le"), QStringLiteral("Br\u00A8oker P\u00B4eter")},
                                       {},
                                       {QStringLiteral("Last")}}));
  QVERIFY(sdk_->OpenFile(path));
  QCOMPARE(sdk_->pageText(0), QStringLiteral("\u4EBA\u6C11\u5171\u548C\u56FD\r\nefficient file\r\nBr\u00F6ker P\u00E9ter"));
  QCOMPARE(sdk_->pageText(1), QString());
  QCOMPARE(sdk_->pageText(2), QStringLiteral("Last"));
}

QTEST_MAIN(TestTextReading)
#include "tst_viewer_text_reading.moc"
