// Pages that caught the window out, driven through the real window: a second
// command while the first still loads its page, a renderer ended under a
// waiting collector, a result holding NUL, a page that sends the top window
// to another site.

#include <QtTest>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWebEngineView>

#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>

#include "hostile_pdfs.h"
#include "scanned_pages.h"
#include "fake_services.h"
#include "tests/support/window_test_setup.h"
#include "text/document_reader.h"
#include "text/text.h"
#include "ui/result_editor.h"
#include "ui/tfrmmain.h"
#include "web/web.h"
#include "tests/support/waits.h"

namespace {

// A page of text, then a scanned page of Chinese.
bool WriteTextThenScan(const QString& path) {
  test_support::PageLook look;
  look.fontFamily = QStringLiteral("Noto Sans CJK SC");
  const QImage scan =
      test_support::MakeScannedPage({QStringLiteral("委员会将在星期四再次开会，审查明年的预算。").repeated(12)}, look).image;
  QPdfWriter writer(path);
  writer.setResolution(300);
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  painter.drawText(200, 300, QStringLiteral("A short page."));
  if (!writer.newPage()) return false;
  painter.drawImage(QRect(QPoint(0, 0), writer.pageLayout().paintRectPixels(300).size()), scan);
  return painter.end();
}

// Counts the paint events a widget and its children get.
class PaintCounter : public QObject {
 public:
  PaintCounter(QWidget* window, int* paints) : paints_(paints) {
    for (QWidget* w : window->findChildren<QWidget*>()) w->installEventFilter(this);
    window->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++*paints_;
    return false;
  }

 private:
  int* paints_;
};

// Asks the window to repaint five times over half a second; the paints that
// came (none from a window held up).
int PaintsOverHalfASecond(QWidget* window) {
  int paints = 0;
  PaintCounter counter(window, &paints);
  for (int i = 0; i < 5; ++i) {
    window->update();
    QTest::qWait(100);
  }
  return paints;
}

constexpr int kPageTimeoutMs = 12000;
const QString kPaneText = QStringLiteral("hello world, good morning.");
const QString kTranslated = QStringLiteral("你好 WORLD, 好 MORNING.");

using Command = void (ui::Tfrmmain::*)();

}  // namespace

Q_DECLARE_METATYPE(Command)

class WindowFaultsTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  QTemporaryDir programFolder_;

  std::unique_ptr<ui::Tfrmmain> makeWindow() {
    auto window = std::make_unique<ui::Tfrmmain>(programFolder_.path() + QLatin1Char('/'));
    window->findChild<QTextEdit*>(QStringLiteral("redt1"))->setPlainText(kPaneText);
    window->show();
    return window;
  }
  static QWebEngineView* browserOf(ui::Tfrmmain& window) { return window.findChild<QWebEngineView*>(); }

 private slots:
  void initTestCase() {
    const QString problem = testsupport::PrepareWindowTest(services_, {.pageTimeoutMs = kPageTimeoutMs});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }
  void init() { services_.reset(); }

  void secondCommandWhileTheFirstLoadsIsRefused_data() {
    QTest::addColumn<Command>("first");
    QTest::addColumn<int>("firstService");
    QTest::addColumn<Command>("second");
    QTest::addColumn<int>("secondService");
    QTest::addColumn<QString>("result");
    QTest::newRow("translator 1, then 2") << &ui::Tfrmmain::N12Click << 1 << &ui::Tfrmmain::N10Click << 2
                                          << kTranslated;
    QTest::newRow("translator 2, then 1") << &ui::Tfrmmain::N10Click << 2 << &ui::Tfrmmain::N12Click << 1
                                          << kTranslated;
  }

  void secondCommandWhileTheFirstLoadsIsRefused() {
    QFETCH(Command, first);
    QFETCH(int, firstService);
    QFETCH(Command, second);
    QFETCH(int, secondService);
    QFETCH(QString, result);
    services_.control(firstService, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("slow-load")},
                                              {QStringLiteral("load_ms"), QStringLiteral("3000")}});
    auto window = makeWindow();
    bool secondThrew = false;
    QTimer::singleShot(1000, window.get(), [&] {
      try {
        ((*window).*second)();
      } catch (const std::exception&) {
        secondThrew = true;
      }
    });
    QString exception;
    try {
      ((*window).*first)();
    } catch (const std::exception& e) {
      exception = QString::fromUtf8(e.what());
    }
    QVERIFY2(exception.isEmpty(), qPrintable(exception));
    QVERIFY(!secondThrew);
    // The second command never reached its service; the first one's result arrives.
    QCOMPARE(services_.events(secondService, QStringLiteral("load")).size(), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(window->resultText() == result, qPrintable(window->resultText()), kWaitMs);
  }

  // A document that takes a while to read (a PDF with a slow page, a 60 MB
  // GB18030 TXT): the window goes on painting and showing what it reads, a second
  // drop is refused, and a close ends the drop at once with nothing sent.
  void closeWhileADocumentIsReadEndsTheDrop_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("closeAfterMs");
    QTest::addColumn<QString>("status");
    QTest::newRow("PDF") << "pdf" << 1500 << QStringLiteral("正在读取第 11/11 页");
    // Its text goes out as soon as it is decoded: the close comes as soon as
    // the reading shows, and GB18030 (tried after UTF-8) decodes slowest.
    QTest::newRow("TXT") << "txt" << 0 << QStringLiteral("正在读取文件… ");
    // A scanned page takes seconds of recognition.
    QTest::newRow("scanned PDF") << "scan" << 300 << QStringLiteral("正在识别第 2/2 页 (OCR)");
  }

  void closeWhileADocumentIsReadEndsTheDrop() {
    QFETCH(QString, kind);
    QFETCH(int, closeAfterMs);
    QFETCH(QString, status);
    QTemporaryDir dir;
    const QString slow = dir.filePath(QStringLiteral("slow.") + (kind == u"scan" ? QStringLiteral("pdf") : kind));
    if (kind == u"pdf") {
      // The slow page lies out of view, so that drawing the visible pages is quick.
      QVERIFY(testsupport::WriteSlowPageDocument(slow, 10, 25000000));
    } else if (kind == u"scan") {
      QVERIFY(WriteTextThenScan(dir.filePath(QStringLiteral("slow.pdf"))));
    } else {
      QFile file(slow);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QStringEncoder gb18030("GB18030");
      const QByteArray line = QByteArray(gb18030.encode(QStringLiteral("许多行里的许多字，在发送之前读完。\n"))).repeated(1024);
      while (file.size() < 60 * 1024 * 1024) file.write(line);
    }
    auto window = makeWindow();
    int paints = 0;
    PaintCounter counter(window.get(), &paints);
    QString statusWhileReading;
    bool closed = false;
    // From closeAfterMs on, the close comes as soon as the status shows the
    // reading: a quick machine may finish a recognition within a fixed wait.
    QElapsedTimer sinceDrop;
    QTimer look;
    connect(&look, &QTimer::timeout, window.get(), [&] {
      statusWhileReading = window->findChild<QStatusBar*>()->findChild<QLabel*>()->text();
      if (sinceDrop.elapsed() < closeAfterMs || (!statusWhileReading.startsWith(status) && sinceDrop.elapsed() < 20000))
        return;
      look.stop();
      window->update();
      QTimer::singleShot(200, window.get(), [&] {
        window->openFiles({slow});  // refused: a document is being read
        closed = window->close();
      });
    });
    sinceDrop.start();
    look.start(10);
    const int paintsBefore = paints;
    window->openFiles({slow});
    QVERIFY(closed);
    QVERIFY2(statusWhileReading.startsWith(status), qPrintable(statusWhileReading));
    QVERIFY(paints > paintsBefore);
    QCOMPARE(services_.events(1, QStringLiteral("input")).size(), 0);
    QCOMPARE(services_.events(1, QStringLiteral("load")).size(), 0);
  }

  // A TXT of 500000 short lines lays out taller than QTextEdit's step-wise
  // layout can finish (about 2^23 pixels): the drop reaches the service, the
  // pane holds the whole text, and a new window width and a scroll to its
  // end leave the window live (before, a drop or a resize held it for good).
  void tallTextDocumentLeavesTheWindowLive() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QStringList lines;
    for (int i = 0; i < 500000; ++i) lines.append(QStringLiteral("l%1").arg(i % 10));
    file.write(lines.join(u'\n').toLatin1() + '\n');
    file.close();
    auto window = makeWindow();
    window->openFiles({path});
    QTRY_COMPARE_WITH_TIMEOUT(services_.events(1, QStringLiteral("input")).size(), 1, 60000);
    auto* pane = window->findChild<QPlainTextEdit*>(QStringLiteral("redt1Plain"));
    QTRY_COMPARE_WITH_TIMEOUT(text::DocumentPlainText(*pane->document()),
                              lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), kWaitMs);
    window->resize(window->width() - 120, window->height());
    QVERIFY(PaintsOverHalfASecond(window.get()) >= 3);
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
    QVERIFY(PaintsOverHalfASecond(window.get()) >= 3);
    QVERIFY(pane->cursorForPosition(QPoint(0, 0)).blockNumber() > 0);
  }

  // "整理断句" on such a document puts the re-flowed text back the same way:
  // set whole into QTextEdit, it was laid out step-wise and never finished.
  void reflowOfATallDocumentLeavesTheWindowLive() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sentences.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 500000; ++i) file.write("Line " + QByteArray::number(i % 10) + ".\n");
    file.close();
    auto window = makeWindow();
    window->openFiles({path});
    QTRY_COMPARE_WITH_TIMEOUT(services_.events(1, QStringLiteral("input")).size(), 1, 60000);
    auto* pane = window->findChild<QPlainTextEdit*>(QStringLiteral("redt1Plain"));
    const QString expected = text::ReflowText(window->paneText());
    window->N16Click();
    QCOMPARE(text::DocumentPlainText(*pane->document()), expected);
    QCOMPARE(window->paneText(), expected);
    QVERIFY(PaintsOverHalfASecond(window.get()) >= 3);
  }

  void collectorOnAnEndedRendererGivesUpAtOnce() {
    // The renderer hangs after load while the editor waits for a result: the
    // collector's read gets no answer. The next command ends that renderer.
    auto window = makeWindow();
    services_.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("hang-load")}});
    browserOf(*window)->load(services_.url(1, QStringLiteral("/")));
    QTRY_COMPARE_WITH_TIMEOUT(services_.events(1, QStringLiteral("hang")).size(), 1, kWaitMs);
    window->N3Click();
    QElapsedTimer sinceCommand;
    // A read has run out and marked the renderer stuck; the next one waits.
    QTimer::singleShot(kPageTimeoutMs + 4000, window.get(), [&] {
      window->N14Click();
      sinceCommand.start();
    });
    QTRY_VERIFY_WITH_TIMEOUT(sinceCommand.isValid(), kPageTimeoutMs + 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(window->resultText() == kTranslated, qPrintable(window->resultText()),
                              kPageTimeoutMs);
    qInfo("result %lld ms after the command", sinceCommand.elapsed());
    // Within a tick or two, not when the collector's own wait runs out.
    QVERIFY2(sinceCommand.elapsed() < kPageTimeoutMs / 2, qPrintable(QString::number(sinceCommand.elapsed())));
  }

  void resultWithNulArrivesWhole() {
    const QString result = QStringLiteral("第一段") + QChar(0) + QStringLiteral("第二段在NUL之后，") +
                           QString(1500, u'长');
    services_.control(1, QUrlQuery{{QStringLiteral("result"), result}});
    auto window = makeWindow();
    window->N12Click();
    QString shown = result;
    shown.replace(QChar(0), QChar(0x2400));
    QTRY_COMPARE_WITH_TIMEOUT(window->resultText(), shown, kWaitMs);
    // Put once: the following ticks leave it alone.
    auto* syndtr1 = window->findChild<ui::ResultEditor*>(QStringLiteral("syndtr1"));
    QSignalSpy changes(syndtr1, &QsciScintilla::textChanged);
    QTest::qWait(3000);
    QCOMPARE(changes.count(), 0);
  }

  void pageCannotTakeTheBrowserToAnotherSite() {
    services_.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("other-origin")}});
    auto window = makeWindow();
    window->N12Click();
    QTest::qWait(2500);
    QVERIFY(services_.events(1, QStringLiteral("elsewhere")).isEmpty());
    QCOMPARE(browserOf(*window)->url().host(), QStringLiteral("127.0.0.1"));
    QVERIFY2(!window->resultText().contains(QStringLiteral("来自别的网站")), qPrintable(window->resultText()));
    auto* page = qobject_cast<web::HiddenPage*>(browserOf(*window)->page());
    QVERIFY(page && page->refusedNavigations() >= 1);
  }
};

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  WindowFaultsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_window_faults.moc"
