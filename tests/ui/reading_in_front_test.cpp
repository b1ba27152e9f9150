// A PDF read for a command, in the real window: Esc stops a slow reading and
// the status line says so; a reading that ran out of its budget is not begun
// again by later commands or drops of the same file, until another document
// was opened; while pages are read, the collector looks at the result
// element of the translator the document goes to, not at the one before.

#include <QtTest>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "fake_services.h"
#include "tests/support/window_test_setup.h"
#include "hostile_pdfs.h"
#include "ui/tfrmmain.h"
#include "viewer/viewer.h"
#include "web/result_collector.h"
#include "tests/support/waits.h"

using State = viewer::TFoxitReaderSDK::PageTextState;

namespace {

// What translator 2's page shows once the reading is under way.
const QString kTranslator2Late = QStringLiteral("翻译二的页面上的译文");

}  // namespace

class ReadingInFrontTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  QTemporaryDir work_;

  std::unique_ptr<ui::Tfrmmain> makeWindow() {
    auto window = std::make_unique<ui::Tfrmmain>(work_.path() + QLatin1Char('/'));
    window->show();
    return window;
  }
  // What the status line says of the work.
  static QString status(const ui::Tfrmmain& window) {
    return window.findChild<QLabel*>(QStringLiteral("workStatus"))->text();
  }
  static viewer::TFoxitReaderSDK& sdk(ui::Tfrmmain& window) {
    return *window.findChild<viewer::TFoxitReaderSDK*>(QStringLiteral("foxRsdk1"));
  }
  QStringList sentToTranslator1() {
    QStringList texts;
    for (const auto& click : services_.events(1, QStringLiteral("click"), QStringLiteral("translateBtn")))
      texts.append(click.value(QStringLiteral("text")).toString());
    return texts;
  }

 private slots:
  void initTestCase() {
    QVERIFY(work_.isValid());
    const QString problem = testsupport::PrepareWindowTest(services_);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }
  void init() { services_.reset(); }
  void cleanup() { qunsetenv("QUORVEL_READING_CPU_SECONDS"); }

  void escStopsASlowReading_data();
  void escStopsASlowReading();
  void readingOverItsBudgetIsNotBegunAgain();
  void ticksDuringTheReadingLookAtTheNewTranslator_data();
  void ticksDuringTheReadingLookAtTheNewTranslator();
};

void ReadingInFrontTest::escStopsASlowReading_data() {
  QTest::addColumn<QString>("focus");
  QTest::newRow("the window") << "frmmain";
  // The editor takes Esc for itself otherwise.
  QTest::newRow("the result editor") << "syndtr1";
}

// Three quick pages, then one of five million text operations: the drop
// waits for that page (translator 1 needs more text) until Esc is pressed.
void ReadingInFrontTest::escStopsASlowReading() {
  QFETCH(QString, focus);
  const QString path = work_.filePath(QStringLiteral("slow.pdf"));
  QVERIFY(testsupport::WriteSlowPageDocument(path, 3, 5000000));
  auto window = makeWindow();
  QWidget* target = focus == window->objectName() ? window.get() : window->findChild<QWidget*>(focus);
  QVERIFY(target);
  target->setFocus();

  bool pressed = false;
  QTimer look;
  look.setInterval(50);
  connect(&look, &QTimer::timeout, this, [&] {
    // The quick pages are in and the slow one is waited for.
    if (pressed || !status(*window).startsWith(QStringLiteral("正在读取第 4/4 页"))) return;
    pressed = true;
    QTest::keyClick(target, Qt::Key_Escape);
  });
  look.start();
  window->openFiles({path});
  look.stop();

  QVERIFY(pressed);
  const State slowPage = sdk(*window).PageTextIfRead(3);
  QCOMPARE(slowPage.kind, State::Ended);
  QCOMPARE(slowPage.end, QStringLiteral("stopped"));
  QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("已停止读取PDF文字。"));
  QCOMPARE(sentToTranslator1(), QStringList());
  // Stopped by the user, not given up on: the next command reads anew.
  QVERIFY(sdk(*window).StartTextReading());
  QCOMPARE(sdk(*window).PageTextIfRead(3).kind, State::Pending);
}

// Every page costs the reader a large shared stream; with a short processor
// budget the reading ends in what it read.
void ReadingInFrontTest::readingOverItsBudgetIsNotBegunAgain() {
  const QString path = work_.filePath(QStringLiteral("shared.pdf"));
  QVERIFY(testsupport::WriteSharedContentsDocument(path, 2000, 8));
  const QString other = work_.filePath(QStringLiteral("other.pdf"));
  QVERIFY(testsupport::WriteSlowPageDocument(other, 1, 10));
  qputenv("QUORVEL_READING_CPU_SECONDS", "1.5");
  auto window = makeWindow();
  window->openFiles({path});
  QCOMPARE(sdk(*window).PageTextIfRead(1999).end, QStringLiteral("time"));
  const QStringList first = sentToTranslator1();
  QCOMPARE(first.size(), 1);
  const int pagesRead = int(first.first().count(QStringLiteral("Shared page")));
  QVERIFY(pagesRead > 0 && pagesRead < 2000);

  // The menu's command and a drop of the same file take what was read.
  QSignalSpy progress(&sdk(*window), &viewer::TFoxitReaderSDK::OnTextReadingProgress);
  window->N18Click();
  window->openFiles({path});
  QCOMPARE(progress.size(), 0);
  const QStringList later = sentToTranslator1();
  QCOMPARE(later.size(), 3);
  for (const QString& text : later) QCOMPARE(text.count(QStringLiteral("Shared page")), pagesRead);
  QCOMPARE(sdk(*window).PageTextIfRead(pagesRead).end, QStringLiteral("time"));

  // Once another document was opened, the file is read again.
  window->openFiles({other});
  progress.clear();
  window->openFiles({path});
  QVERIFY(!progress.isEmpty());
  QCOMPARE(sentToTranslator1().size(), 5);
}

void ReadingInFrontTest::ticksDuringTheReadingLookAtTheNewTranslator_data() {
  QTest::addColumn<bool>("dropped");
  QTest::newRow("dropped") << true;
  QTest::newRow("opened with the viewer's button") << false;
}

// Translator 2 translated the pane last; its page is still in the browser
// when a PDF comes in for translator 1. While the PDF's pages are read, its
// result element changes (as a late result would): the editor must not take
// it, since the document goes to translator 1.
void ReadingInFrontTest::ticksDuringTheReadingLookAtTheNewTranslator() {
  QFETCH(bool, dropped);
  const QString path = work_.filePath(QStringLiteral("slow for the collector.pdf"));
  QVERIFY(testsupport::WriteSlowPageDocument(path, 3, 5000000));
  // The slow page ends the reading at this budget, seconds in.
  qputenv("QUORVEL_READING_CPU_SECONDS", "4");
  auto window = makeWindow();
  window->findChild<QTextEdit*>(QStringLiteral("redt1"))->setPlainText(QStringLiteral("good morning"));
  window->N10Click();
  QCOMPARE(window->activeTranslator(), 1);
  QTRY_VERIFY_WITH_TIMEOUT(window->resultText().contains(QStringLiteral("早上")), kWaitMs);

  auto* collector = window->findChild<web::ResultCollector*>();
  auto* browser = window->findChild<QWebEngineView*>(QStringLiteral("wb1"));
  QVERIFY(collector && browser);
  // The quick pages are in, the slow one is still being read. (The status
  // line shows the collector's own step during its ticks.)
  const auto reading = [&window] {
    return sdk(*window).PageTextIfRead(2).kind == State::Read && sdk(*window).PageTextIfRead(3).kind == State::Pending;
  };
  bool changed = false;
  int ticksAfterChange = 0;
  QStringList shown;
  QTimer look;
  look.setInterval(50);
  connect(&look, &QTimer::timeout, this, [&] {
    if (changed || !reading()) return;
    changed = true;
    browser->page()->runJavaScript(QStringLiteral("document.getElementById('result_box').innerText = '%1';")
                                       .arg(kTranslator2Late));
  });
  connect(&collector->timer(), &QTimer::timeout, this, [&] {
    if (changed && reading()) ++ticksAfterChange;
    shown.append(window->resultText());
  });
  look.start();
  if (dropped) {
    window->openFiles({path});
  } else {
    QVERIFY(QMetaObject::invokeMethod(sdk(*window).widget(), "openChosenFile", Q_ARG(QString, path)));
  }
  look.stop();

  QVERIFY(changed);
  // The collector looked at least twice while the pages were read.
  QVERIFY2(ticksAfterChange >= 2, qPrintable(QString::number(ticksAfterChange)));
  for (const QString& text : std::as_const(shown)) QVERIFY2(!text.contains(kTranslator2Late), qPrintable(text));
  QCOMPARE(window->activeTranslator(), 0);
  QCOMPARE(sentToTranslator1().size(), 1);
  QVERIFY(sentToTranslator1().first().contains(QStringLiteral("Quick page 3")));
}

QTEST_MAIN(ReadingInFrontTest)
#include "reading_in_front_test.moc"
