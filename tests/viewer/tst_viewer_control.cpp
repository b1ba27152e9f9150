// The viewer control's members and own controls, on PDF files made here,
// through the real module, created by class id and used via TFoxitReaderSDK.

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "module_test_support.h"
#include "test_pdf.h"
#include "viewer/viewer.h"
#include "tests/support/waits.h"

namespace {

const QString kViewerClass = QLatin1String(viewer::kClassId);

// The pages have three, one and two lines, so joining several lines and reading a single one are
// both covered. Tests repeat the page count 3 and the text of the second page as literals, which
// must follow any change here.
const QList<QStringList> kThreePages = {
    {QStringLiteral("Page one first line"), QStringLiteral("second line here"), QStringLiteral("third, with end.")},
    {QStringLiteral("Next page.")},
    {QStringLiteral("Last page line one"), QStringLiteral("line two")},
};

// Answers the next modal window of type T as soon as it is up. The control
// opens its dialogs with exec(), so this runs inside that dialog's loop.
template <typename T>
void AnswerNextModal(std::function<void(T*)> answer, int triesLeft = 1000) {
  // The timer is set before the dialog exists and fires from the dialog's own event loop. Each
  // miss sets another 5 ms timer, so waiting goes on for at least about five seconds and then
  // stops without a message. The lambda is mutable so that the answer can be moved on to the next
  // try.
  QTimer::singleShot(5, qApp, [answer = std::move(answer), triesLeft]() mutable {
    // A modal window of another type counts as a miss. A wait for a message box can therefore be
    // started while a file dialog is still up.
    if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
      answer(window);
    } else if (triesLeft > 0) {
      AnswerNextModal<T>(std::move(answer), triesLeft - 1);
    }
  });
}

}  // namespace

// Each test gets a new host window, control and wrapper from init(), while the PDF files are made
// once and shared. Most checks go through the wrapper sdk_; some call control_ directly, to pass
// arguments the wrapper's methods would not take or to work after the wrapper is gone. Buttons,
// labels and the view are found by object name, so renaming them in the control breaks these
// tests.
class TestViewerControl : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void nothingOpenAtFirst();
  void openShowsDocument();
  void longDocumentShownOnceLaidOut();
  void pageText_data();
  void pageText();
  void failedOpenLeavesNoDocument_data();
  void failedOpenLeavesNoDocument();
  void openProblemLeavesTheDocument_data();
  void openProblemLeavesTheDocument();
  void passwordOpensEncryptedFile_data();
  void passwordOpensEncryptedFile();
  void badCallsFailCleanly_data();
  void badCallsFailCleanly();
  void wrapperThrowsWithControlsText();
  void members18And17ChangeNothing();
  void openThroughMemberRaisesNoEvent();
  void openButtonRaisesEventOnce();
  void openButtonCancelledChangesNothing();
  void openButtonWithBrokenFileTellsUser();
  void eventAfterWrapperIsGone();
  void pageButtonsAndLabel();
  void zoomButtons();
  void destroyedControlThrowsInsteadOfCrashing();

 private:
  QString write(const QString& name, const QList<QStringList>& pages);
  QToolButton* button(const char* name) const;
  QString pageLabel() const;

  // Shared by all tests of the run, so a file written by one is still there for the next.
  QTemporaryDir work_;
  QString threePages_;
  QString onePage_;
  QString longDocument_;
  std::unique_ptr<QWidget> host_;
  // Not owned here. The control's widget is created under host_ and goes with it, so this pointer
  // must be cleared whenever either is destroyed.
  viewer::ViewerDispatch* control_ = nullptr;
  std::unique_ptr<viewer::TFoxitReaderSDK> sdk_;
};

// Returns the full path, or an empty string when writing failed; initTestCase() checks for the
// empty one.
QString TestViewerControl::write(const QString& name, const QList<QStringList>& pages) {
  const QString path = work_.filePath(name);
  if (!viewer_test::WritePdf(path, pages)) return {};
  return path;
}

// Registers the module before anything else, because init() creates the control by its class id.
void TestViewerControl::initTestCase() {
  QVERIFY(work_.isValid());
  QString error;
  const auto registered = viewer_test::CallRegisterServer(viewer_test::ModulePath(), &error);
  // Two results are checked: the optional is empty when the call could not be made, with the
  // reason in error, and its value is what the module's registration returned, 0 for success.
  QVERIFY2(registered.has_value(), qPrintable(error));
  QCOMPARE(*registered, 0L);
  threePages_ = write(QStringLiteral("three pages.pdf"), kThreePages);
  onePage_ = write(QStringLiteral("one.pdf"), {{QStringLiteral("Only page")}});
  QList<QStringList> manyPages;
  // The texts count from 1 while page indexes count from 0, so index 399 reads "Page 400".
  for (int page = 1; page <= 400; ++page) manyPages.append({QStringLiteral("Page %1").arg(page)});
  longDocument_ = write(QStringLiteral("long.pdf"), manyPages);
  QVERIFY(!threePages_.isEmpty() && !onePage_.isEmpty() && !longDocument_.isEmpty());
}

// Qt Test runs this before each test function and again before each data row, so rows do not see
// each other's open document.
void TestViewerControl::init() {
  host_ = std::make_unique<QWidget>();
  host_->resize(600, 800);
  control_ = viewer::CreateViewerControl(kViewerClass, host_.get());
  QVERIFY(control_);
  // The control is sized by hand because the host has no layout to stretch it.
  control_->widget()->resize(host_->size());
  sdk_ = std::make_unique<viewer::TFoxitReaderSDK>(control_);
  QCOMPARE(sdk_->widget(), control_->widget());
}

// Runs after a failed test as well. The wrapper goes before the host window, so it is gone by the
// time the control it refers to is destroyed with the host.
void TestViewerControl::cleanup() {
  sdk_.reset();
  host_.reset();
  control_ = nullptr;
}

// The result is null if no button has this name.
QToolButton* TestViewerControl::button(const char* name) const {
  return control_->widget()->findChild<QToolButton*>(QLatin1String(name));
}

QString TestViewerControl::pageLabel() const {
  auto* label = control_->widget()->findChild<QLabel*>(QStringLiteral("pageLabel"));
  // The placeholder turns a missing label into a readable mismatch in the comparison instead of a
  // null access.
  return label ? label->text() : QStringLiteral("<no label>");
}

void TestViewerControl::nothingOpenAtFirst() {
  QVERIFY(sdk_->filePath().isEmpty());
  QCOMPARE(sdk_->pageCount(), 0);
  // With no document even page 0 is out of range, and the wrapper reports that by throwing, not by
  // an empty text.
  QVERIFY_THROWS_EXCEPTION(viewer::ViewerError, sdk_->pageText(0));
  QCOMPARE(pageLabel(), QStringLiteral("0 / 0"));
  // Only opening makes sense without a document.
  QVERIFY(button("openButton")->isEnabled());
  for (const char* name : {"previousPageButton", "nextPageButton", "zoomInButton", "zoomOutButton", "fitWidthButton"}) {
    QVERIFY2(!button(name)->isEnabled(), name);
  }
}

void TestViewerControl::openShowsDocument() {
  QVERIFY(sdk_->OpenFile(threePages_));
  QCOMPARE(sdk_->filePath(), threePages_);
  QCOMPARE(sdk_->pageCount(), 3);
  QCOMPARE(pageLabel(), QStringLiteral("1 / 3"));
  auto* view = control_->widget()->findChild<QPdfView*>(QStringLiteral("pdfView"));
  QVERIFY(view && view->document());
  // The page count is read from the view's own document as well, which shows that the file is
  // displayed and not just held by the control.
  QCOMPARE(view->document()->pageCount(), 3);
  QCOMPARE(view->pageMode(), QPdfView::PageMode::MultiPage);

  // Another file replaces the current document.
  QVERIFY(sdk_->OpenFile(onePage_, QString()));
  QCOMPARE(sdk_->filePath(), onePage_);
  QCOMPARE(sdk_->pageCount(), 1);
  QCOMPARE(sdk_->pageText(0), QStringLiteral("Only page"));
  QCOMPARE(pageLabel(), QStringLiteral("1 / 1"));

  // A relative path names a file in the working directory; FilePath is absolute.
  const QString previous = QDir::currentPath();
  QDir::setCurrent(work_.path());
  const bool opened = sdk_->OpenFile(QStringLiteral("three pages.pdf"));
  // The working directory is restored before the result is checked, since a failing QVERIFY leaves
  // the function at once and later tests would run in the wrong folder.
  QDir::setCurrent(previous);
  QVERIFY(opened);
  QCOMPARE(sdk_->filePath(), threePages_);
}

// A long document's page sizes are read apart from the window before the
// view lays it out; meanwhile it is open and can be paged through.
void TestViewerControl::longDocumentShownOnceLaidOut() {
  // The window is really shown here because the test depends on the view's layout and scroll
  // range.
  host_->show();
  QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
  auto* view = control_->widget()->findChild<QPdfView*>(QStringLiteral("pdfView"));
  QVERIFY(view);
  QVERIFY(sdk_->OpenFile(longDocument_));
  QCOMPARE(sdk_->pageCount(), 400);
  // The last page can be read straight after opening, without waiting for the view.
  QCOMPARE(sdk_->pageText(399), QStringLiteral("Page 400"));
  QCOMPARE(pageLabel(), QStringLiteral("1 / 400"));
  // A page chosen at once is where the view opens.
  button("nextPageButton")->click();
  QCOMPARE(pageLabel(), QStringLiteral("2 / 400"));
  // The retrying checks keep the event loop running, which lets the page sizes arrive and the view
  // take the document.
  QTRY_VERIFY_WITH_TIMEOUT(view->document() && view->document()->pageCount() == 400, kWaitMs);
  // A position above 0 shows that the page chosen before the layout was kept; a view that started
  // over would stand at the top.
  QTRY_VERIFY_WITH_TIMEOUT(view->verticalScrollBar()->value() > 0, kWaitMs);
  QCOMPARE(pageLabel(), QStringLiteral("2 / 400"));
  // Serves as the reference for page three, which must lie further down.
  const int secondPageAt = view->verticalScrollBar()->value();
  button("nextPageButton")->click();
  QCOMPARE(pageLabel(), QStringLiteral("3 / 400"));
  QVERIFY(view->verticalScrollBar()->value() > secondPageAt);

  // A document opened while the last one's sizes are still read replaces it
  // at once, and the view stays with it.
  QVERIFY(sdk_->OpenFile(longDocument_));
  QVERIFY(sdk_->OpenFile(threePages_));
  QCOMPARE(view->document()->pageCount(), 3);
  button("nextPageButton")->click();
  // Gives a late result for the abandoned long document time to arrive. If it were still applied,
  // the view would report 400 pages instead of 3 or lose the chosen page.
  QTest::qWait(500);
  QCOMPARE(pageLabel(), QStringLiteral("2 / 3"));
  QCOMPARE(view->document()->pageCount(), 3);
  QVERIFY(view->verticalScrollBar()->value() > 0);

  // Closing while the sizes are read ends cleanly.
  QVERIFY(sdk_->OpenFile(longDocument_));
}

void TestViewerControl::pageText_data() {
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("expected");
  for (int page = 0; page < kThreePages.size(); ++page) {
    // Lines are expected to be joined by a carriage return and a line feed, with none after the
    // last line. Page 1 has a single line and so no separator.
    QTest::addRow("page %d", page) << page << kThreePages.at(page).join(QStringLiteral("\r\n"));
  }
}

void TestViewerControl::pageText() {
  QFETCH(int, page);
  QFETCH(QString, expected);
  QVERIFY(sdk_->OpenFile(threePages_));
  QCOMPARE(sdk_->pageText(page), expected);
}

// Data functions run before init(), so they may use work_ and the prepared files but not the
// control or the wrapper.
void TestViewerControl::failedOpenLeavesNoDocument_data() {
  QTest::addColumn<QString>("path");
  const auto bytes = [this](const QString& name, const QByteArray& content) {
    const QString path = work_.filePath(name);
    return viewer_test::WriteBytes(path, content) ? path : QString();
  };
  QByteArray noise;
  // A fixed formula makes the same bytes on each run, starting 13, 252, 235, so a failure can be
  // repeated.
  for (int i = 0; i < 4096; ++i) noise.append(char((i * 7919 + 13) % 256));
  QTest::newRow("missing file") << work_.filePath(QStringLiteral("no such file.pdf"));
  QTest::newRow("random bytes") << bytes(QStringLiteral("noise.pdf"), noise);
  QTest::newRow("header then garbage") << bytes(QStringLiteral("corrupt.pdf"), "%PDF-1.4\n1 0 obj << /Type /Cat");
  QTest::newRow("empty file") << bytes(QStringLiteral("empty.pdf"), {});
  QTest::newRow("plain text") << bytes(QStringLiteral("text.pdf"), "Just some words.\r\n");
  QTest::newRow("folder") << work_.path();
  const QString locked = work_.filePath(QStringLiteral("locked.pdf"));
  // The file itself is valid; opening it without a password is what has to fail.
  QTest::newRow("encrypted, no password")
      << (viewer_test::WriteEncryptedPdf(locked, "Secret", "user pw", "owner pw") ? locked : QString());
  QTest::newRow("empty path") << QString();
  // Not regular files: a first read would wait for a writer, or never end.
  const QString fifo = work_.filePath(QStringLiteral("pipe.pdf"));
  // The other data function uses the same pipe name in the same folder, and mkfifo fails on an
  // existing name, so an existing pipe is reused.
  QTest::newRow("fifo") << (QFile::exists(fifo) || mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 ? fifo : QString());
  QTest::newRow("device") << QStringLiteral("/dev/zero");
}

void TestViewerControl::failedOpenLeavesNoDocument() {
  QFETCH(QString, path);
  // A document is opened first so that the checks below show it being closed by the failed open,
  // not merely that nothing was ever open.
  QVERIFY(sdk_->OpenFile(threePages_));
  QSignalSpy events(sdk_.get(), &viewer::TFoxitReaderSDK::OnOpenDocument);
  QVERIFY(!sdk_->OpenFile(path));
  QVERIFY(sdk_->filePath().isEmpty());
  QCOMPARE(sdk_->pageCount(), 0);
  QVERIFY_THROWS_EXCEPTION(viewer::ViewerError, sdk_->pageText(0));
  QCOMPARE(pageLabel(), QStringLiteral("0 / 0"));
  // The failure is told by the return value alone; no open event accompanies it.
  QCOMPARE(events.count(), 0);
  // The control is still usable afterwards.
  QVERIFY(sdk_->OpenFile(onePage_));
  QCOMPARE(sdk_->pageCount(), 1);
}

// These are the causes that can be seen without parsing the file. Damaged content and a missing
// password are left to the opening tests above.
void TestViewerControl::openProblemLeavesTheDocument_data() {
  QTest::addColumn<QString>("path");
  const QString empty = work_.filePath(QStringLiteral("nothing.pdf"));
  QTest::newRow("missing file") << work_.filePath(QStringLiteral("no such file.pdf"));
  QTest::newRow("empty file") << (viewer_test::WriteBytes(empty, {}) ? empty : QString());
  QTest::newRow("folder") << work_.path();
  const QString fifo = work_.filePath(QStringLiteral("pipe.pdf"));
  QTest::newRow("fifo") << (QFile::exists(fifo) || mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 ? fifo : QString());
  QTest::newRow("device") << QStringLiteral("/dev/zero");
  QTest::newRow("empty path") << QString();
}

// Asked first, the control says why a file would not open, as far as that is
// known without opening it, and keeps the document it shows; for a good file
// it says nothing.
void TestViewerControl::openProblemLeavesTheDocument() {
  QFETCH(QString, path);
  QVERIFY(sdk_->OpenFile(threePages_));
  // An empty answer means no problem was found. Asking about another good file must not switch to
  // it either.
  QVERIFY(sdk_->OpenProblem(onePage_).isEmpty());
  const QString problem = sdk_->OpenProblem(path);
  QVERIFY(!problem.isEmpty());
  // The message names the file in the platform's path style. An empty path is exempt, as there is
  // nothing to name.
  if (!path.isEmpty()) QVERIFY2(problem.contains(QDir::toNativeSeparators(path)), qPrintable(problem));
  QCOMPARE(sdk_->filePath(), threePages_);
  QCOMPARE(sdk_->pageCount(), 3);
  QCOMPARE(pageLabel(), QStringLiteral("1 / 3"));
  QCOMPARE(sdk_->pageText(1), kThreePages.at(1).join(QStringLiteral("\r\n")));
}

// Both passwords must open the file: the user one directly, the owner one by way of the owner
// entry that WriteEncryptedPdf() stores.
void TestViewerControl::passwordOpensEncryptedFile_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<bool>("opens");
  QTest::newRow("no password") << QString() << false;
  QTest::newRow("wrong password") << QStringLiteral("guess") << false;
  QTest::newRow("user password") << QStringLiteral("user pw") << true;
  QTest::newRow("owner password") << QStringLiteral("owner pw") << true;
}

void TestViewerControl::passwordOpensEncryptedFile() {
  QFETCH(QString, password);
  QFETCH(bool, opens);
  const QString locked = work_.filePath(QStringLiteral("secret.pdf"));
  QVERIFY(viewer_test::WriteEncryptedPdf(locked, "Secret text", "user pw", "owner pw"));
  QCOMPARE(sdk_->OpenFile(locked, password), opens);
  // A refused password leaves no document, so path and page count fall back to empty and 0.
  QCOMPARE(sdk_->filePath(), opens ? locked : QString());
  QCOMPARE(sdk_->pageCount(), opens ? 1 : 0);
  // Readable text shows that the content was really decrypted; the page count could be right
  // without that.
  if (opens) QCOMPARE(sdk_->pageText(0), QStringLiteral("Secret text"));
  // The password belongs to that one file: the next file opens without it.
  QVERIFY(sdk_->OpenFile(onePage_));
  // In the rows that opened the file this would succeed if the password were remembered.
  QVERIFY(!sdk_->OpenFile(locked));
}

// The rows pair a member id with arguments of the wrong number, type or range. They go to the
// control untyped, so the control itself has to check them.
void TestViewerControl::badCallsFailCleanly_data() {
  QTest::addColumn<int>("dispId");
  QTest::addColumn<QVariantList>("args");
  using viewer::dispid::kFilePath;
  using viewer::dispid::kMember17;
  using viewer::dispid::kMember18;
  using viewer::dispid::kOpenFile;
  using viewer::dispid::kPageCount;
  using viewer::dispid::kPageText;
  const QString p = QStringLiteral("x.pdf");
  QTest::newRow("open without path") << kOpenFile << QVariantList{};
  QTest::newRow("open with number") << kOpenFile << QVariantList{42};
  QTest::newRow("open with number password") << kOpenFile << QVariantList{p, 1};
  QTest::newRow("open with three args") << kOpenFile << QVariantList{p, QString(), QString()};
  QTest::newRow("FilePath with arg") << kFilePath << QVariantList{1};
  QTest::newRow("PageCount with arg") << kPageCount << QVariantList{true};
  QTest::newRow("page text without index") << kPageText << QVariantList{};
  // Text "0" and the value false would both turn into page 0 under loose conversion, and the call
  // would wrongly succeed. They must be refused for their type.
  QTest::newRow("page text with text index") << kPageText << QVariantList{QStringLiteral("0")};
  QTest::newRow("page text with bool index") << kPageText << QVariantList{false};
  QTest::newRow("page text two args") << kPageText << QVariantList{0, 1};
  QTest::newRow("page text negative") << kPageText << QVariantList{-1};
  // The open document has three pages, so index 3 is the first one past the end.
  QTest::newRow("page text past end") << kPageText << QVariantList{3};
  // Two to the 40th does not fit in 32 bits, and cutting it down to an int would leave 0, a valid
  // page. The range has to be checked on the wide value.
  QTest::newRow("page text huge") << kPageText << QVariantList{qlonglong(1) << 40};
  QTest::newRow("member 18 without arg") << kMember18 << QVariantList{};
  QTest::newRow("member 18 with text") << kMember18 << QVariantList{QStringLiteral("false")};
  QTest::newRow("member 17 with number") << kMember17 << QVariantList{0};
  QTest::newRow("member 17 two args") << kMember17 << QVariantList{false, false};
  QTest::newRow("unknown member") << 99 << QVariantList{};
  QTest::newRow("null variant") << kPageText << QVariantList{QVariant()};
}

void TestViewerControl::badCallsFailCleanly() {
  QFETCH(int, dispId);
  QFETCH(QVariantList, args);
  QVERIFY(sdk_->OpenFile(threePages_));
  // Calling the control directly gives a result with a flag and a text, where the wrapper would
  // throw.
  const viewer::DispatchResult result = control_->invoke(dispId, args);
  QVERIFY(!result.ok);
  QVERIFY(!result.error.isEmpty());
  // The current document is untouched by a refused call.
  QCOMPARE(sdk_->filePath(), threePages_);
  QCOMPARE(sdk_->pageCount(), 3);
}

void TestViewerControl::wrapperThrowsWithControlsText() {
  QVERIFY(sdk_->OpenFile(threePages_));
  try {
    // Valid indexes are 0 to 2 here.
    sdk_->pageText(7);
    QFAIL("reading a page past the end should throw");
  } catch (const viewer::ViewerError& e) {
    const QString message = e.message();
    // The text comes from the control and must pass through the exception unchanged, including its
    // Chinese wording.
    QVERIFY2(message.contains(QStringLiteral("超出范围")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("54")), qPrintable(message));
  }
  // Also usable as the text part's page source.
  text::PdfTextSource& source = *sdk_;
  // The calls go through the base class reference, so they check that the wrapper's methods serve
  // that interface too.
  QCOMPARE(source.pageCount(), 3);
  QCOMPARE(source.pageText(1), QStringLiteral("Next page."));
}

void TestViewerControl::members18And17ChangeNothing() {
  QVERIFY(sdk_->OpenFile(threePages_));
  // Both values are passed to both members, so neither true nor false may disturb the document.
  sdk_->member18(false);
  sdk_->member17(false);
  sdk_->member18(true);
  sdk_->member17(true);
  QCOMPARE(sdk_->filePath(), threePages_);
  QCOMPARE(sdk_->pageCount(), 3);
  QCOMPARE(sdk_->pageText(0), kThreePages.at(0).join(QStringLiteral("\r\n")));
  // Without a document they are accepted as well.
  QVERIFY(!sdk_->OpenFile(QString()));
  // The refused open of an empty path just above is what closes the document.
  sdk_->member18(false);
  sdk_->member17(false);
  QVERIFY(sdk_->filePath().isEmpty());
}

void TestViewerControl::openThroughMemberRaisesNoEvent() {
  QSignalSpy events(sdk_.get(), &viewer::TFoxitReaderSDK::OnOpenDocument);
  QVERIFY(sdk_->OpenFile(threePages_));
  QVERIFY(sdk_->OpenFile(onePage_));
  // Delivers anything still queued, so an event sent with a delay would be counted too.
  QCoreApplication::processEvents();
  QCOMPARE(events.count(), 0);
}

void TestViewerControl::openButtonRaisesEventOnce() {
  QVERIFY(sdk_->OpenFile(onePage_));
  QSignalSpy events(sdk_.get(), &viewer::TFoxitReaderSDK::OnOpenDocument);
  // The handler may read the control while it handles the event.
  int pagesSeenInHandler = -1;
  connect(sdk_.get(), &viewer::TFoxitReaderSDK::OnOpenDocument, this,
          [&] { pagesSeenInHandler = sdk_->pageCount(); });
  QString dialogFolder;
  // The answer must be set up before the click, because the click does not return until the dialog
  // is closed. Capturing locals by reference works for the same reason: they outlive the dialog.
  AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
    dialogFolder = dialog->directory().absolutePath();
    dialog->selectFile(threePages_);
    // QFileDialog makes accept() protected, while it is public in QDialog; the cast reaches the
    // same virtual function.
    static_cast<QDialog*>(dialog)->accept();
  });
  QVERIFY(button("openButton"));
  button("openButton")->click();
  QCOMPARE(events.count(), 1);
  QCOMPARE(events.at(0).at(0).toString(), threePages_);
  // The handler already sees the new document's three pages, so the event is raised after the
  // document is in place and not before.
  QCOMPARE(pagesSeenInHandler, 3);
  QCOMPARE(sdk_->filePath(), threePages_);
  // The dialog starts in the folder of the document last opened.
  QCOMPARE(dialogFolder, QFileInfo(onePage_).absolutePath());
}

void TestViewerControl::openButtonCancelledChangesNothing() {
  QVERIFY(sdk_->OpenFile(onePage_));
  QSignalSpy events(sdk_.get(), &viewer::TFoxitReaderSDK::OnOpenDocument);
  bool asked = false;
  AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
    // Without this flag the test would also pass if the button opened no dialog at all.
    asked = true;
    dialog->reject();
  });
  button("openButton")->click();
  QVERIFY(asked);
  QCOMPARE(events.count(), 0);
  QCOMPARE(sdk_->filePath(), onePage_);
}

void TestViewerControl::openButtonWithBrokenFileTellsUser() {
  const QString broken = work_.filePath(QStringLiteral("broken.pdf"));
  // The header looks like a PDF, so the failure comes from the content and not from a file that is
  // missing or empty.
  QVERIFY(viewer_test::WriteBytes(broken, "%PDF-1.7\nnot really"));
  QSignalSpy events(sdk_.get(), &viewer::TFoxitReaderSDK::OnOpenDocument);
  QString told;
  AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
    // Set up before the file dialog is accepted, because the message box blocks in turn once it is
    // up. Until then the open file dialog is passed over as the wrong type.
    AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
      told = box->text();
      box->accept();
    });
    dialog->selectFile(broken);
    static_cast<QDialog*>(dialog)->accept();
  });
  button("openButton")->click();
  // The user has to be told which file failed, in the platform's path style.
  QVERIFY2(told.contains(QDir::toNativeSeparators(broken)), qPrintable(told));
  QCOMPARE(events.count(), 0);
  QVERIFY(sdk_->filePath().isEmpty());
}

// With the wrapper gone nobody listens to the control, and opening from its button must still
// work.
void TestViewerControl::eventAfterWrapperIsGone() {
  sdk_.reset();
  AnswerNextModal<QFileDialog>([&](QFileDialog* dialog) {
    dialog->selectFile(threePages_);
    static_cast<QDialog*>(dialog)->accept();
  });
  button("openButton")->click();
  // The control is asked directly, since the wrapper no longer exists.
  const viewer::DispatchResult path = control_->invoke(viewer::dispid::kFilePath, {});
  QVERIFY(path.ok);
  QCOMPARE(path.value.toString(), threePages_);
}

void TestViewerControl::pageButtonsAndLabel() {
  // Scroll positions are compared below, so the window has to be shown and laid out first.
  host_->show();
  QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
  QVERIFY(sdk_->OpenFile(threePages_));
  QCOMPARE(pageLabel(), QStringLiteral("1 / 3"));
  QVERIFY(!button("previousPageButton")->isEnabled());
  QVERIFY(button("zoomInButton")->isEnabled());
  auto* view = control_->widget()->findChild<QPdfView*>(QStringLiteral("pdfView"));
  QVERIFY(view);
  QCOMPARE(view->verticalScrollBar()->value(), 0);
  button("nextPageButton")->click();
  QCOMPARE(pageLabel(), QStringLiteral("2 / 3"));
  // The view shows the page the label names.
  const int secondPageAt = view->verticalScrollBar()->value();
  QVERIFY(secondPageAt > 0);
  QVERIFY(button("previousPageButton")->isEnabled());
  button("nextPageButton")->click();
  QCOMPARE(pageLabel(), QStringLiteral("3 / 3"));
  QVERIFY(!button("nextPageButton")->isEnabled());
  // The page slots themselves stop at the ends.
  auto* viewerWidget = control_->widget();
  // The button is disabled on the last page and would ignore a click, so the slot is called by
  // name to test its own limit.
  QVERIFY(QMetaObject::invokeMethod(viewerWidget, "nextPage"));
  QCOMPARE(pageLabel(), QStringLiteral("3 / 3"));
  button("previousPageButton")->click();
  QCOMPARE(pageLabel(), QStringLiteral("2 / 3"));
  button("previousPageButton")->click();
  QCOMPARE(pageLabel(), QStringLiteral("1 / 3"));
  QVERIFY(QMetaObject::invokeMethod(viewerWidget, "previousPage"));
  QCOMPARE(pageLabel(), QStringLiteral("1 / 3"));
  // Going back has to move the view as well as the label.
  QVERIFY(view->verticalScrollBar()->value() < secondPageAt);
  // Scrolling by hand moves the page number along.
  view->verticalScrollBar()->setValue(secondPageAt);
  // No button was used for this change, so the label must follow the scroll bar.
  QCOMPARE(pageLabel(), QStringLiteral("2 / 3"));
  // Opening a document starts on its first page.
  button("nextPageButton")->click();
  // Even the same file starts over when it is opened again; the label stood at page three just
  // before.
  QVERIFY(sdk_->OpenFile(threePages_));
  QCOMPARE(pageLabel(), QStringLiteral("1 / 3"));
}

void TestViewerControl::zoomButtons() {
  QVERIFY(sdk_->OpenFile(threePages_));
  auto* view = control_->widget()->findChild<QPdfView*>(QStringLiteral("pdfView"));
  QVERIFY(view);
  QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::FitToWidth);
  // The factor before any button was used is the reference for both directions.
  const qreal start = view->zoomFactor();
  button("zoomInButton")->click();
  QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::Custom);
  QVERIFY(view->zoomFactor() > start);
  button("zoomOutButton")->click();
  // One step in and two steps out must end below the start, which also shows that stepping out
  // undoes stepping in.
  button("zoomOutButton")->click();
  QVERIFY(view->zoomFactor() < start);
  // Many more steps than a user would take check that the factor stays above zero however often
  // the button is pressed.
  for (int i = 0; i < 50; ++i) button("zoomOutButton")->click();
  QVERIFY(view->zoomFactor() > 0);
  button("fitWidthButton")->click();
  // Fitting to width has to work from the custom mode that the zoom buttons leave behind.
  QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::FitToWidth);
}

// The wrapper must notice that its control is gone and turn later calls into exceptions instead of
// using a dead pointer.
void TestViewerControl::destroyedControlThrowsInsteadOfCrashing() {
  QVERIFY(sdk_->OpenFile(threePages_));
  // The control cannot be used after its widget is deleted, so the pointer is cleared at once. The
  // host can still be destroyed in cleanup(), because a deleted child removes itself from its
  // parent.
  delete control_->widget();
  control_ = nullptr;
  // Asking for the widget is the exception: it answers null where the document calls below throw.
  QCOMPARE(sdk_->widget(), nullptr);
  QVERIFY_THROWS_EXCEPTION(viewer::ViewerError, sdk_->filePath());
  QVERIFY_THROWS_EXCEPTION(viewer::ViewerError, sdk_->OpenFile(threePages_));
  QVERIFY_THROWS_EXCEPTION(viewer::ViewerError, sdk_->member18(false));
}

// The tests use widgets and dialogs, so this main creates a QApplication.
QTEST_MAIN(TestViewerControl)
#include "tst_viewer_control.moc"
