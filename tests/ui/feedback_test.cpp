// What the window shows while it works: the status line with its seconds,
// the busy cursor, and the veil while a file is dragged over it.

#include <QtTest>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextEdit>

#include "fake_services.h"
#include "tests/support/window_test_setup.h"
#include "ui/tfrmmain.h"
#include "web/web.h"
#include "tests/support/waits.h"

// Counts how often its files are asked for: under X each time is a round
// trip to the source, which may not answer after the drop.
class CountingMimeData : public QMimeData {
 public:
  // Mutable because retrieveData, which counts, is const.
  mutable int filesAsked = 0;

 protected:
  // QMimeData::urls() fetches its data through this function, so each reading of the file list
  // adds one. Other formats are passed on uncounted.
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (mimeType == u"text/uri-list") ++filesAsked;
    return QMimeData::retrieveData(mimeType, type);
  }
};

namespace {

// Accepts either step, but only with its seconds: "正在等待译文… 2 秒" matches, the same text without a
// number does not.
const QRegularExpression kStepWithSeconds(
    QStringLiteral("^正在(打开翻译页面|等待译文)… \\d+ 秒$"));

// What was seen in the middle of a command. The defaults, an empty status and no busy cursor, fail
// the checks for a working window.
struct Observation {
  QString status;
  bool busyCursor = false;
};

}  // namespace

// The cases share the fake pages, which init() resets, and each makes a window of its own. The
// commands are called directly as the window's methods, and drags are sent to it as events.
class FeedbackTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  QTemporaryDir programFolder_;

  // The source pane is filled so that a command has something to send. The window is not shown;
  // the drag cases do that themselves.
  std::unique_ptr<ui::Tfrmmain> makeWindow() {
    auto window = std::make_unique<ui::Tfrmmain>(programFolder_.path() + QLatin1Char('/'));
    window->findChild<QTextEdit*>(QStringLiteral("redt1"))->setPlainText(QStringLiteral("hello world, good morning."));
    return window;
  }
  static QString status(const ui::Tfrmmain& window) {
    return window.findChild<QLabel*>(QStringLiteral("workStatus"))->text();
  }
  // Runs the command and looks at the window `afterMs` into it, from inside its wait.
  Observation observeDuring(ui::Tfrmmain& window, void (ui::Tfrmmain::*command)(), int afterMs) {
    // The command blocks but keeps handling events, so a timer set beforehand can look at the
    // window from inside it. `afterMs` must fall within that wait, since `seen` is returned as
    // soon as the command is done.
    Observation seen;
    QTimer::singleShot(afterMs, &window, [&] {
      seen.status = status(window);
      // overrideCursor() is null when no cursor is set, so it is tested before its shape is read.
      seen.busyCursor = QApplication::overrideCursor() &&
                        QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    });
    (window.*command)();
    return seen;
  }

 private slots:
  void initTestCase() {
    // The page timeout of 4000 ms bounds the wait on a page that hangs. The look at 2500 ms falls
    // inside it, late enough for the seconds to be counting.
    const QString problem = testsupport::PrepareWindowTest(services_, {.pageTimeoutMs = 4000, .printNotices = false});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }
  void init() { services_.reset(); }

  void statusLineCountsSecondsWhileAPageHangs() {
    services_.control(1, QUrlQuery(QStringLiteral("mode=stall")));
    auto window = makeWindow();
    const Observation seen = observeDuring(*window, &ui::Tfrmmain::N13Click, 2500);
    QVERIFY2(kStepWithSeconds.match(seen.status).hasMatch(), qPrintable(seen.status));
    QVERIFY(seen.busyCursor);
    // The wait ran out: the error text, no busy cursor, no step left.
    QCOMPARE(window->resultText(), QStringLiteral("翻译程序出现错误，请重试。"));
    // The command has to take back the cursor it set also when it ends in an error.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(status(*window), QString());
  }

  // Here the command returns before the page answers, 2500 ms later. The busy cursor goes with the
  // command, but the status line stays until the result is in the editor.
  void statusLineWaitsForTheResultAfterTheCommand() {
    services_.control(1, QUrlQuery(QStringLiteral("delay=2500")));
    auto window = makeWindow();
    window->N12Click();
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY2(status(*window).startsWith(QStringLiteral("正在等待译文…")), qPrintable(status(*window)));
    QTRY_VERIFY2_WITH_TIMEOUT(!web::EditorAwaitsResult(window->resultText()),
                              qPrintable(window->resultText() + QLatin1Char('|') + status(*window)), kWaitMs);
    QVERIFY2(window->resultText().contains(QStringLiteral("你好")), qPrintable(window->resultText()));
    QCOMPARE(status(*window), QString());
  }

  void statusLineSaysNothingWhenNothingIsAwaited_data() {
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("result");
    QTest::newRow("blank pane: nothing sent") << QStringLiteral("  \n ") << QString();
    QTest::newRow("short result already in") << QStringLiteral("hello") << QStringLiteral("你好");
  }

  // One row has only white space in the pane and expects no result. The other gets a result of two
  // characters, which must count as arrived however short it is.
  void statusLineSaysNothingWhenNothingIsAwaited() {
    QFETCH(QString, pane);
    QFETCH(QString, result);
    if (!result.isEmpty()) services_.control(1, QUrlQuery{{QStringLiteral("result"), result}});
    auto window = makeWindow();
    window->findChild<QTextEdit*>(QStringLiteral("redt1"))->setPlainText(pane);
    window->N3Click();
    window->N12Click();
    if (!result.isEmpty()) QTRY_COMPARE_WITH_TIMEOUT(window->resultText(), result, kWaitMs);
    QCOMPARE(status(*window), QString());
    // Nor does it start claiming so on the next ticks.
    QTest::qWait(1500);
    QCOMPARE(status(*window), QString());
  }

  // Over the window and over an editor (whose drops are the window's), the
  // drop takes the files of the drag that entered without asking again.
  void dropDoesNotAskTheSourceAgain() {
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* editor = window->findChild<QTextEdit*>(QStringLiteral("redt1"));
    QVERIFY(editor);
    // A QTextEdit receives its drags on the viewport, not on itself, so that is the second target.
    // The cast gives both list items one type.
    for (QWidget* target : {static_cast<QWidget*>(window.get()), editor->viewport()}) {
      CountingMimeData mime;
      mime.setUrls({QUrl::fromLocalFile(programFolder_.filePath(QStringLiteral("报告 1.pdf")))});
      QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QVERIFY(enter.isAccepted());
      // However often entering asks, this is the base. Neither the move nor the drop may add to
      // it.
      const int askedOnEntering = mime.filesAsked;
      QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &move);
      QDropEvent drop(QPointF(12, 12), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &drop);
      QVERIFY(drop.isAccepted());
      QCOMPARE(mime.filesAsked, askedOnEntering);
    }
  }

  void dragShowsVeilUntilLeftOrDropped() {
    auto window = makeWindow();
    window->show();
    // A child counts as visible only while its window is shown, so the checks on the veil need the
    // window up first.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* veil = window->findChild<QLabel*>(QStringLiteral("dropOverlay"));
    QVERIFY(veil && !veil->isVisible());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(programFolder_.filePath(QStringLiteral("报告 1.pdf")))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(veil->isVisible());
    QVERIFY(veil->text().contains(QStringLiteral("报告 1.pdf")));
    QDragLeaveEvent leave;
    QApplication::sendEvent(window.get(), &leave);
    QVERIFY(!veil->isVisible());
    // Something that is not a file is not taken.
    QMimeData words;
    words.setText(QStringLiteral("just text"));
    QDragEnterEvent textEnter(QPoint(100, 100), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand, so that an accepted event could only be the window's doing.
    textEnter.setAccepted(false);
    QApplication::sendEvent(window.get(), &textEnter);
    QVERIFY(!textEnter.isAccepted());
    QVERIFY(!veil->isVisible());
  }
};

int main(int argc, char** argv) {
  // Must come before the application object is made for Qt to honour it.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  FeedbackTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "feedback_test.moc"
