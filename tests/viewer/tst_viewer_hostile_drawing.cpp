// Hostile PDFs shown in the real viewer control, through the real module:
// pages that cost gigabytes or forever to draw, and the other hostile files
// of the tests' support. This process runs under an address-space limit of
// its own, so a page drawn here instead of apart would end the test. Each
// file opens, the window keeps painting while its first page is handled,
// and a page that outran a budget shows a placeholder that says why.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QPdfView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "hostile_pdfs.h"
#include "module_test_support.h"
#include "test_pdf.h"
#include "viewer/viewer.h"

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#include "tests/support/waits.h"
#endif

namespace {

// The window's own budget in this test: the pages' drawing has 1.5 GB apart
// from it; this process needs a few hundred megabytes.
constexpr qint64 kTestAddressSpace = 3LL * 1024 * 1024 * 1024;
// A page that outruns the drawing's time budget (15 s) ends within this.
constexpr int kPageHandledWithinMs = 120000;

// What shows for the first page; a file refused altogether is not opened.
enum class Shown { Drawn, Placeholder, Either, NotOpened };

using Writer = std::function<bool(const QString&)>;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(Writer)

class TestHostileDrawing : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void ordinaryPageIsDrawnApart();
  void pageTreeOverTheLayoutBudget();
  void pageOverTheReadersBudgetIsNotDrawn();
  void hostileFileLeavesTheWindowDrawing_data();
  void hostileFileLeavesTheWindowDrawing();

 private:
  QPdfView* view() const;
  QString pageNotice(int page) const;
  bool isPageDrawn(int page) const;
  QRect pageRect(int page) const;
  QColor pixelOfPage(int page, QPointF where) const;

  QTemporaryDir work_;
  std::unique_ptr<QWidget> host_;
  viewer::ViewerDispatch* control_ = nullptr;
  std::unique_ptr<viewer::TFoxitReaderSDK> sdk_;
};

void TestHostileDrawing::initTestCase() {
  QVERIFY(work_.isValid());
  QString error;
  const auto registered = viewer_test::CallRegisterServer(viewer_test::ModulePath(), &error);
  QVERIFY2(registered.has_value(), qPrintable(error));
  QCOMPARE(*registered, 0L);
}

void TestHostileDrawing::init() {
  host_ = std::make_unique<QWidget>();
  host_->resize(800, 600);
  control_ = viewer::CreateViewerControl(QLatin1String(viewer::kClassId), host_.get());
  QVERIFY(control_);
  control_->widget()->resize(host_->size());
  sdk_ = std::make_unique<viewer::TFoxitReaderSDK>(control_);
  host_->show();
  QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
}

void TestHostileDrawing::cleanup() {
  sdk_.reset();
  host_.reset();
  control_ = nullptr;
}

QPdfView* TestHostileDrawing::view() const {
  return control_->widget()->findChild<QPdfView*>(QStringLiteral("pdfView"));
}

QString TestHostileDrawing::pageNotice(int page) const {
  QString notice;
  QMetaObject::invokeMethod(view(), "pageNotice", Q_RETURN_ARG(QString, notice), Q_ARG(int, page));
  return notice;
}

bool TestHostileDrawing::isPageDrawn(int page) const {
  bool drawn = false;
  QMetaObject::invokeMethod(view(), "isPageDrawn", Q_RETURN_ARG(bool, drawn), Q_ARG(int, page));
  return drawn;
}

QRect TestHostileDrawing::pageRect(int page) const {
  QRect rect;
  QMetaObject::invokeMethod(view(), "pageRect", Q_RETURN_ARG(QRect, rect), Q_ARG(int, page));
  return rect;
}

// The colour on the screen at a point of the page, given as fractions of
// its width and height.
QColor TestHostileDrawing::pixelOfPage(int page, QPointF where) const {
  const QRect rect = pageRect(page);
  const QImage shown = view()->viewport()->grab().toImage();
  const qreal ratio = shown.devicePixelRatio();
  const QPoint at(int((rect.x() + rect.width() * where.x()) * ratio), int((rect.y() + rect.height() * where.y()) * ratio));
  return shown.pixelColor(at);
}

// A page that is one black picture: drawn, it is black on the screen; the
// engine is not asked to draw it in this process.
void TestHostileDrawing::ordinaryPageIsDrawnApart() {
  QImage black(200, 280, QImage::Format_RGB32);
  black.fill(Qt::black);
  const QString path = work_.filePath(QStringLiteral("black.pdf"));
  QVERIFY(viewer_test::WriteMixedPdf(path, {{{}, black}}));
  QVERIFY(sdk_->OpenFile(path));
  QVERIFY(view());
  QTRY_VERIFY_WITH_TIMEOUT(isPageDrawn(0), 30000);
  QCOMPARE(pageNotice(0), QString());
  QVERIFY(pageRect(0).isValid());
  QTRY_VERIFY_WITH_TIMEOUT(pixelOfPage(0, {0.5, 0.5}).lightness() < 40, kWaitMs);
  // Zoomed in, the page is drawn again at its new size.
  control_->widget()->findChild<QToolButton*>(QStringLiteral("zoomInButton"))->click();
  QTRY_VERIFY_WITH_TIMEOUT(pixelOfPage(0, {0.5, 0.1}).lightness() < 40, kWaitMs);
}

// A page tree that claims a million pages from a file of a kilobyte: the
// view would ask the engine each page's size on every layout, in the window.
// No page is laid out; the view says why, while the document stays open and
// its text is read; the next file is shown as usual.
void TestHostileDrawing::pageTreeOverTheLayoutBudget() {
  const QString bomb = work_.filePath(QStringLiteral("million pages.pdf"));
  QVERIFY(testsupport::WritePageTreeBomb(bomb));
  QVERIFY(sdk_->OpenFile(bomb));
  QCOMPARE(sdk_->pageCount(), 1000000);
  QTRY_VERIFY_WITH_TIMEOUT(!pageNotice(0).isEmpty(), kWaitMs);
  QCOMPARE(pageNotice(0), QStringLiteral("这个PDF有 1000000 页，超过可以显示的 20000 页，页面不显示。"));
  QCOMPARE(view()->document(), nullptr);
  QTRY_COMPARE_WITH_TIMEOUT(view()->viewport()->grab().toImage().pixelColor(2, 2), QColor(0xf2, 0xf2, 0xf2), kWaitMs);
  QVERIFY(sdk_->StartTextReading());
  QTRY_COMPARE_WITH_TIMEOUT(sdk_->PageTextIfRead(0).kind, viewer::TFoxitReaderSDK::PageTextState::Read, 30000);

  const QString quick = work_.filePath(QStringLiteral("after the million.pdf"));
  QVERIFY(viewer_test::WritePdf(quick, {{QStringLiteral("After the million")}}));
  QVERIFY(sdk_->OpenFile(quick));
  QCOMPARE(pageNotice(0), QString());
  QTRY_VERIFY_WITH_TIMEOUT(isPageDrawn(0), 30000);
}

// A quick page, then one whose forms the text reader follows for longer than
// its time budget (120 s). The view draws the first; the second it never
// asks to be drawn once the reader gave up on it, and says why.
void TestHostileDrawing::pageOverTheReadersBudgetIsNotDrawn() {
  qputenv("QUORVEL_READING_CPU_SECONDS", "100000");
  const QString path = work_.filePath(QStringLiteral("quick then forms.pdf"));
  QVERIFY(testsupport::WriteFormXObjectBomb(path, 40, 1));
  QVERIFY(sdk_->OpenFile(path));
  QCOMPARE(sdk_->pageCount(), 2);
  QTRY_VERIFY_WITH_TIMEOUT(isPageDrawn(0), 30000);
  // Below the window's edge: not drawn so far. (The document's processor-time
  // budget is set aside: ending a whole document says nothing of one page.)
  QCOMPARE(pageNotice(1), QString());
  QTRY_VERIFY_WITH_TIMEOUT(!pageNotice(1).isEmpty(), 240000);
  qInfo("%s", qPrintable(pageNotice(1)));
  QVERIFY2(pageNotice(1).contains(QStringLiteral("读取它的文字超过了时间限制")), qPrintable(pageNotice(1)));
  control_->widget()->findChild<QToolButton*>(QStringLiteral("nextPageButton"))->click();
  QTRY_COMPARE_WITH_TIMEOUT(pixelOfPage(1, {0.05, 0.05}), QColor(0xf2, 0xf2, 0xf2), kWaitMs);
  QVERIFY(!isPageDrawn(1));
  // Nor is its text read with the view's engine in the window.
  QCOMPARE(sdk_->pageText(1), QString());
  QCOMPARE(sdk_->pageText(0), QStringLiteral("Quick page 1"));
  qunsetenv("QUORVEL_READING_CPU_SECONDS");
}

void TestHostileDrawing::hostileFileLeavesTheWindowDrawing_data() {
  using namespace testsupport;
  QTest::addColumn<Writer>("write");
  QTest::addColumn<Shown>("shown");
  QTest::addColumn<QString>("reason");
  QTest::newRow("form drawn 2^40 times") << Writer([](const QString& p) { return WriteFormXObjectBomb(p, 40); })
                                          << Shown::Placeholder << "限制";
  QTest::newRow("4 GB of zeros as content")
      << Writer([](const QString& p) { return WriteZeroContentBomb(p, 4096, false); }) << Shown::Either << "限制";
  QTest::newRow("4 GB of zeros through a predictor")
      << Writer([](const QString& p) { return WriteZeroContentBomb(p, 4096, true); }) << Shown::Either << "限制";
  // The engine reads the font as it opens the file.
  QTest::newRow("font in a 4 GB object stream")
      << Writer([](const QString& p) { return WriteObjectStreamBomb(p, 4096); }) << Shown::NotOpened << "限制";
  // Open, with its text; its pages are not laid out (see pageTreeOverTheLayoutBudget).
  QTest::newRow("page tree of a million pages") << Writer([](const QString& p) { return WritePageTreeBomb(p); })
                                                 << Shown::Placeholder << "页面不显示";
  QTest::newRow("1 GB of spaces as content")
      << Writer([](const QString& p) { return WriteCompressionBomb(p, 1000); }) << Shown::Either << "限制";
  QTest::newRow("five million text operations")
      << Writer([](const QString& p) { return WriteTextOperationsBomb(p, 5000000); }) << Shown::Either << "限制";
  QTest::newRow("content cut short")
      << Writer([](const QString& p) {
           return WriteCompressedContentsPage(p, {"BT /F1 12 Tf 72 700 Td (Cut short) Tj ET"}, StreamDamage::CutShort);
         })
      << Shown::Drawn << QString();
}

void TestHostileDrawing::hostileFileLeavesTheWindowDrawing() {
  QFETCH(Writer, write);
  QFETCH(Shown, shown);
  QFETCH(QString, reason);
#ifdef __SANITIZE_ADDRESS__
  // The helpers have no address-space budget under AddressSanitizer (it
  // reserves terabytes); files that unpack to gigabytes, or whose drawing
  // grows without end, would take the machine's.
  if (const QByteArray tag = QTest::currentDataTag(); tag.contains(" GB ") || tag.contains("2^40"))
    QSKIP("the drawing process has no memory budget under AddressSanitizer");
#endif
  const QString path = work_.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
  QVERIFY(write(path));
  QVERIFY(view());
  if (shown == Shown::NotOpened) {
    // Chosen by the user: the message says why; the window goes on.
    QString told;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&told] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        told = box->text();
        box->accept();
      }
    });
    answer.start(20);
    QVERIFY(QMetaObject::invokeMethod(control_->widget(), "openChosenFile", Q_ARG(QString, path)));
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), kWaitMs);
    qInfo("%s: %s", QTest::currentDataTag(), qPrintable(told));
    QVERIFY2(told.contains(reason), qPrintable(told));
    QCOMPARE(sdk_->filePath(), QString());
    QCOMPARE(sdk_->pageCount(), 0);
    return;
  }
  QVERIFY(sdk_->OpenFile(path));

  // While the first page is handled apart, the window paints when asked.
  PaintCounter counter(view()->viewport());
  int askedWhileHandled = 0;
  int paintedWhileHandled = 0;
  QElapsedTimer waited;
  waited.start();
  while (!isPageDrawn(0) && pageNotice(0).isEmpty() && waited.elapsed() < kPageHandledWithinMs) {
    const int before = counter.paints;
    view()->viewport()->update();
    QTest::qWait(100);
    ++askedWhileHandled;
    if (counter.paints > before) ++paintedWhileHandled;
  }
  const QString notice = pageNotice(0);
  qInfo("%s: %s after %lld ms; %d of %d repaints asked for came meanwhile", QTest::currentDataTag(),
        notice.isEmpty() ? (isPageDrawn(0) ? "drawn" : "nothing") : qPrintable(notice), waited.elapsed(),
        paintedWhileHandled, askedWhileHandled);
  QCOMPARE(paintedWhileHandled, askedWhileHandled);
  QVERIFY2(isPageDrawn(0) || !notice.isEmpty(), "the first page was neither drawn nor refused");
  if (shown == Shown::Drawn) QVERIFY2(isPageDrawn(0), qPrintable(notice));
  if (shown == Shown::Placeholder) QVERIFY2(!notice.isEmpty(), "drawn");
  if (!notice.isEmpty()) {
    QVERIFY2(notice.contains(reason), qPrintable(notice));
    // The placeholder is on the screen, not a white page.
    QTRY_COMPARE_WITH_TIMEOUT(pixelOfPage(0, {0.05, 0.05}), QColor(0xf2, 0xf2, 0xf2), kWaitMs);
  }
  // The document stays open and usable: its page count, its text.
  QVERIFY(sdk_->pageCount() >= 1);
  QCOMPARE(sdk_->filePath(), QFileInfo(path).absoluteFilePath());
#if defined(Q_OS_UNIX)
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  qInfo("%s: this process's largest resident size so far: %ld MB", QTest::currentDataTag(), usage.ru_maxrss / 1024);
#endif
}

int main(int argc, char** argv) {
#if defined(Q_OS_UNIX) && !defined(__SANITIZE_ADDRESS__)
  // The window's process must not grow with the file: past this it fails.
  const rlimit limit{rlim_t(kTestAddressSpace), rlim_t(kTestAddressSpace)};
  setrlimit(RLIMIT_AS, &limit);
#endif
  QApplication app(argc, argv);
  TestHostileDrawing test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_viewer_hostile_drawing.moc"
