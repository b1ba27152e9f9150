// Hostile and broken pages in place of translator 1: pop-up storms, dialog
// loops, scripts that never return, pages that leave or head for local files,
// a ten-million-character result, connections cut or refused, a page that
// never finishes. Whatever the page does, the window keeps repainting and
// "清空" keeps working during the command, no window opens, no local file is
// shown, the command ends within its time limit, and afterwards a normal
// translation works in the same window.

#include <QtTest>
#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTextEdit>
#include <QWebEngineView>

#include "viewer/module_registration.h"
#include "fake_services.h"
#include "ui/tfrmmain.h"
#include "viewer/viewer.h"
#include "web/web.h"
#include "tests/support/waits.h"

namespace {

// Long enough for a page that storms the browser with pop-ups, or loops on
// dialogs, to load and answer under the sanitizers on a loaded machine,
// which slow the browser side in this process severalfold (8 s was not).
constexpr int kPageTimeoutMs = 15000;
// Slack on top of the page time limit for the steps of one command: a hang
// detector, not a speed target.
constexpr int kCommandMarginMs = 10000;
const QString kPaneText = QStringLiteral("hello world, good morning.");
const QString kTranslated = QStringLiteral("你好 WORLD, 好 MORNING.");
constexpr qsizetype kHugeLength = 10 * 1024 * 1024;

// What a command leaves behind.
enum class Outcome {
  Translated,     // the page's result reaches the editor
  ErrorText,      // the guarded block failed: the error text
  Exception,      // a failure outside the guarded block, for the exception report
  NotTranslated,  // the command ends; no result ever arrives
  // The error text or the exception report, by whether the page got stuck
  // before or after the command's first step on it.
  Failed,
};

using Command = void (ui::Tfrmmain::*)();

// Runs beside a command: repaints the window and, while the command waits,
// runs "清空". Records what it saw.
class Probe : public QObject {
 public:
  Probe(ui::Tfrmmain& window, const bool& commandRunning) : window_(window), running_(commandRunning) {
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    topLevelsBefore_ = QApplication::topLevelWidgets().size();
    clock_.start();
    timer_.start();
  }

  int paints = 0;
  int clearsDuringCommand = 0;
  int failedClears = 0;
  int extraWindowsSeen = 0;
  qint64 longestGapMs = 0;
  // The result reached the editor while the command still ran, and this
  // probe's "清空" took it away: it is rightly not put back.
  bool clearedTheResult = false;

 private:
  void tick() {
    const qint64 now = clock_.elapsed();
    longestGapMs = std::max(longestGapMs, now - last_);
    last_ = now;
    if (!window_.grab().isNull()) ++paints;
    extraWindowsSeen = std::max<int>(extraWindowsSeen,
                                     QApplication::topLevelWidgets().size() - topLevelsBefore_);
    if (!running_) return;
    if (window_.resultText().contains(kTranslated)) clearedTheResult = true;
    window_.N3Click();
    ++clearsDuringCommand;
    if (!window_.resultText().isEmpty()) ++failedClears;
  }

  ui::Tfrmmain& window_;
  const bool& running_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  int topLevelsBefore_ = 0;
};

quint16 ClosedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  const quint16 port = server.serverPort();
  server.close();
  return port;
}

}  // namespace

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Command)

class HostilePagesTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  QTemporaryDir programFolder_;

  void pointAtServices() {
    services_.exportRoots();
  }

 private slots:
  void initTestCase() {
    const QString module = QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
    QCOMPARE(viewer::RegisterViewerModule(module).outcome, viewer::RegistrationOutcome::Registered);
    QVERIFY2(services_.start(), qPrintable(services_.error()));
    qputenv("QUORVEL_PAGE_TIMEOUT_MS", QByteArray::number(kPageTimeoutMs));
  }
  void init() {
    services_.reset();
    pointAtServices();
  }

  void hostilePage_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<Command>("command");
    QTest::addColumn<Outcome>("outcome");
    const Command plain = &ui::Tfrmmain::N12Click;
    const Command withSource = &ui::Tfrmmain::N13Click;
    QTest::newRow("pop-up storm") << "popups" << withSource << Outcome::Translated;
    QTest::newRow("alert and confirm loops") << "alerts" << withSource << Outcome::Translated;
    QTest::newRow("endless script after load") << "hang-load" << plain << Outcome::Failed;
    QTest::newRow("endless script on the click") << "hang-click" << plain << Outcome::ErrorText;
    QTest::newRow("page navigates away") << "navigate-away" << plain << Outcome::NotTranslated;
    QTest::newRow("page heads for a local file") << "to-file" << withSource << Outcome::Translated;
    QTest::newRow("redirect to a local file") << "redirect-file" << plain << Outcome::ErrorText;
    QTest::newRow("10 MB result") << "huge" << plain << Outcome::Translated;
    QTest::newRow("connection closed before the answer") << "close-early" << plain << Outcome::ErrorText;
    QTest::newRow("connection closed mid-page") << "close-body" << plain << Outcome::Exception;
    QTest::newRow("translation request cut off") << "close-translate" << plain << Outcome::NotTranslated;
    QTest::newRow("connection refused") << "refused" << plain << Outcome::ErrorText;
    QTest::newRow("page never finishes") << "never" << plain << Outcome::Exception;
  }

  void hostilePage() {
    QFETCH(QString, mode);
    QFETCH(Command, command);
    QFETCH(Outcome, outcome);
    if (mode == u"refused")
      qputenv("QUORVEL_TRANSLATOR1_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(ClosedPort()));
    else
      services_.control(1, QUrlQuery({{QStringLiteral("mode"), mode}}));

    // Outlives the window: the view reports its last address while it goes.
    QList<QUrl> visited;
    ui::Tfrmmain window(programFolder_.path() + QLatin1Char('/'));
    window.findChild<QTextEdit*>(QStringLiteral("redt1"))->setPlainText(kPaneText);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* wb1 = window.findChild<QWebEngineView*>();
    QVERIFY(wb1);
    connect(wb1, &QWebEngineView::urlChanged, &window, [&](const QUrl& url) { visited.append(url); });
    const QList<QWidget*> windowsBefore = QApplication::topLevelWidgets();

    bool running = true;
    Probe probe(window, running);
    QString exception;
    QElapsedTimer clock;
    clock.start();
    try {
      (window.*command)();
    } catch (const std::exception& e) {
      exception = QString::fromUtf8(e.what());
    }
    running = false;
    const qint64 commandMs = clock.elapsed();

    // What the command left behind.
    const QString errorText = QStringLiteral("翻译程序出现错误，请重试。");
    switch (outcome) {
      case Outcome::Translated:
        QVERIFY2(exception.isEmpty(), qPrintable(exception));
        if (mode == u"huge") {
          clock.restart();
          QTRY_VERIFY_WITH_TIMEOUT(window.resultText().size() >= kHugeLength, 60000);
          qInfo("10 MB result: %lld ms from the end of the command to the full text in the editor",
                clock.elapsed());
          QVERIFY(window.resultText().startsWith(QStringLiteral("hello world hello")));
        } else {
          QTRY_VERIFY2_WITH_TIMEOUT(probe.clearedTheResult || window.resultText().contains(kTranslated),
                                    qPrintable(window.resultText()), 30000);
        }
        break;
      case Outcome::ErrorText:
        QVERIFY2(exception.isEmpty(), qPrintable(exception));
        QCOMPARE(window.resultText(), errorText);
        break;
      case Outcome::Exception: {
        QVERIFY(!exception.isEmpty());
        // The report is shown to the user: Chinese, but for a quoted element id.
        QString words = exception;
        words.remove(QRegularExpression(QStringLiteral("“[^”]*”")));
        QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(exception));
        QVERIFY(!window.resultText().contains(kTranslated));
        break;
      }
      case Outcome::Failed:
        QVERIFY2(!exception.isEmpty() || window.resultText() == errorText, qPrintable(window.resultText()));
        QVERIFY(!window.resultText().contains(kTranslated));
        break;
      case Outcome::NotTranslated:
        QVERIFY2(exception.isEmpty(), qPrintable(exception));
        // Three collector ticks bring nothing.
        QTest::qWait(3000);
        QVERIFY2(web::EditorAwaitsResult(window.resultText()) || window.resultText() == errorText,
                 qPrintable(window.resultText().left(200)));
        break;
    }
    if (probe.clearedTheResult) qInfo("%s: the result came while the command ran and was cleared", qPrintable(mode));
    qInfo("%s: command %lld ms, %d repaints, %d clears while waiting, longest gap between probe ticks %lld ms%s%s",
          qPrintable(mode), commandMs, probe.paints, probe.clearsDuringCommand, probe.longestGapMs,
          exception.isEmpty() ? "" : ", exception: ", qPrintable(exception));

    QVERIFY2(commandMs < kPageTimeoutMs + kCommandMarginMs, qPrintable(QString::number(commandMs)));
    QVERIFY(probe.paints > 0);
    QVERIFY(probe.clearsDuringCommand > 0);
    QCOMPARE(probe.failedClears, 0);
    QCOMPARE(probe.extraWindowsSeen, 0);
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore.size());
    for (const QUrl& url : visited) QVERIFY2(!url.isLocalFile() && url.scheme() != u"file", qPrintable(url.toString()));
    QVERIFY(!wb1->url().isLocalFile());
    QCOMPARE(wb1->page()->requestedUrl().scheme() == u"file", false);

    // The same window translates normally afterwards, on translator 3, which
    // every row leaves pointing at its service.
    services_.reset();
    pointAtServices();
    window.N3Click();
    clock.restart();
    try {
      window.N14Click();
    } catch (const std::exception& e) {
      QFAIL(qPrintable(QStringLiteral("the next command failed: ") + QString::fromUtf8(e.what())));
    }
    QTRY_VERIFY2_WITH_TIMEOUT(window.resultText().contains(kTranslated),
                              qPrintable(window.resultText().left(200)), kWaitMs);
    qInfo("%s: normal translation afterwards took %lld ms", qPrintable(mode), clock.elapsed());
  }
};

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  HostilePagesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_hostile_pages.moc"
