// `quorvel --check-services`, `--help` and `--version` as a user runs them:
// the real program on the fake services, with its own configuration folder.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "fake_services.h"
#include "fake_translation_server.h"

namespace {

// What one run of the program left behind. `lines` leaves out empty lines, so its size counts
// lines with something on them; `exitCode` means something only when `finished` is true.
struct Run {
  int exitCode = -1;
  bool finished = false;
  QStringList lines;  // standard output
  QString err;
};

// How the page services' lines begin after their status word, in the order they are printed.
// Service n, counted from 1, has the indices 2n-2 and 2n-1: service 3 is at 4 and 5.
const QStringList kPageChecks{QStringLiteral("翻译1 英文-中文"), QStringLiteral("翻译1 中文-英文"),
                              QStringLiteral("翻译2 英文-中文"), QStringLiteral("翻译2 中文-英文"),
                              QStringLiteral("翻译3 英文-中文"), QStringLiteral("翻译3 中文-英文")};

}  // namespace

// Runs the program as a child process against fakes that live as long as the test object. The
// tests steer it from outside, through environment variables, the fakes' modes and a user file in
// a temporary configuration folder, and judge it by its output and exit code.
class CheckServicesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void workingServices();
  void changedLayoutNamesTheMissingRole();
  void userFileMendsTheChangedLayout();
  void nothingListening();
  void badUserFileIsReportedAndBuiltInsUsed();
  void translationServerIsChecked_data();
  void translationServerIsChecked();
  void helpAndVersion_data();
  void helpAndVersion();
  void onlyItsOwnLinesUnlessAsked_data();
  void onlyItsOwnLinesUnlessAsked();

 private:
  Run run(const QStringList& arguments, const QMap<QString, QString>& roots = {});
  void writeUserFile(const QByteArray& bytes);
  QMap<QString, QString> roots() const;

  webtest::FakeServices services_;
  webtest::FakeTranslationServer server_;
  QTemporaryDir config_;
};

// When a check fails here, Qt Test runs none of the test functions, so no test meets a fake that
// did not start.
void CheckServicesTest::initTestCase() {
  QVERIFY2(services_.start(), qPrintable(services_.error()));
  QVERIFY2(server_.start(), qPrintable(server_.error()));
  QVERIFY(config_.isValid());
}

// Qt Test calls this before each test function and before each row of a data-driven one, so a mode
// or user file set by one does not reach the next. With no user file there, remove() just returns
// false.
void CheckServicesTest::init() {
  services_.reset();
  server_.reset();
  QFile::remove(config_.filePath(QStringLiteral("Quorvel/translators.json")));
}

// Points the three page services at the fakes. A test may replace single entries before it passes
// the map on, as nothingListening does.
QMap<QString, QString> CheckServicesTest::roots() const {
  QMap<QString, QString> r;
  for (int n = 1; n <= 3; ++n) r.insert(QStringLiteral("QUORVEL_TRANSLATOR%1_URL").arg(n), services_.root(n).toString());
  return r;
}

// The file is closed when this returns, so call it before run(): the program then finds the
// complete text on disk.
void CheckServicesTest::writeUserFile(const QByteArray& bytes) {
  const QString path = config_.filePath(QStringLiteral("Quorvel/translators.json"));
  QVERIFY(QDir().mkpath(QFileInfo(path).path()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// The child inherits this process's environment. The entries of `environment` go in last, so they
// win over both the inherited values and the two set here.
Run CheckServicesTest::run(const QStringList& arguments, const QMap<QString, QString>& environment) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
  // Both this and the wait below are in milliseconds. The wait for the whole run has to stay the
  // longer one, or the program would be killed before it could report a page that timed out.
  env.insert(QStringLiteral("QUORVEL_PAGE_TIMEOUT_MS"), QStringLiteral("15000"));
  for (auto it = environment.begin(); it != environment.end(); ++it) env.insert(it.key(), it.value());
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel"), arguments);
  Run result;
  // Also false when the program could not be started. While it waits, QProcess collects both
  // output channels, so a talkative child does not block on a full pipe.
  result.finished = process.waitForFinished(180000);
  if (!result.finished) process.kill();
  result.exitCode = process.exitCode();
  // Without SkipEmptyParts the final line break would add an empty entry, and six printed lines
  // would count as seven.
  result.lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}

void CheckServicesTest::workingServices() {
  const Run r = run({QStringLiteral("--check-services")}, roots());
  QVERIFY(r.finished);
  QCOMPARE(r.lines.size(), 6);
  for (int i = 0; i < 6; ++i) {
    const QString& line = r.lines[i];
    QVERIFY2(line.startsWith(QStringLiteral("正常 ") + kPageChecks[i]), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("可以访问，加载 ")), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("用时 ")), qPrintable(line));
  }
  QVERIFY2(r.lines[0].contains(QStringLiteral("输入框 #inputText；翻译按钮 #translateBtn；译文 #outputText；对照 #compare")),
           qPrintable(r.lines[0]));
  QVERIFY2(r.lines[0].contains(QStringLiteral("试译“hello”得到“你好”")), qPrintable(r.lines[0]));
  // Index 3 is service 2 from Chinese to English, whose address carries the language pair.
  QVERIFY2(r.lines[3].contains(QStringLiteral("#zh-CN/en/")), qPrintable(r.lines[3]));
  QVERIFY2(r.lines[3].contains(QStringLiteral("试译“你好”得到“hello”")), qPrintable(r.lines[3]));
  QCOMPARE(r.exitCode, 0);
  // The test words really went through the pages.
  QCOMPARE(services_.events(2, QStringLiteral("click")).size(), 2);
}

// Only service 1 changes its layout, so its two directions at 0 and 1 must fail while the other
// four lines stay good. The page still counts as reachable: the fault lies in the roles not found,
// each named with the selector that was tried. One failing service is enough for exit code 1.
void CheckServicesTest::changedLayoutNamesTheMissingRole() {
  services_.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("changed-layout")}});
  const Run r = run({QStringLiteral("--check-services")}, roots());
  QCOMPARE(r.lines.size(), 6);
  for (int i : {0, 1}) {
    QVERIFY2(r.lines[i].startsWith(QStringLiteral("故障 ") + kPageChecks[i]), qPrintable(r.lines[i]));
    QVERIFY2(r.lines[i].contains(QStringLiteral("可以访问")), qPrintable(r.lines[i]));
    QVERIFY2(r.lines[i].contains(QStringLiteral("输入框 未找到（试过 #inputText）")), qPrintable(r.lines[i]));
    QVERIFY2(r.lines[i].contains(QStringLiteral("译文 未找到（试过 #outputText）")), qPrintable(r.lines[i]));
  }
  for (int i = 2; i < 6; ++i) QVERIFY2(r.lines[i].startsWith(QStringLiteral("正常 ")), qPrintable(r.lines[i]));
  QCOMPARE(r.exitCode, 1);
}

// The same changed layout as in the test before, now with selectors added for it. The first line
// must name the user's selectors as those that matched; exit code 0 speaks for the lines not
// looked at, since a faulty one would make it 1.
void CheckServicesTest::userFileMendsTheChangedLayout() {
  services_.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("changed-layout")}});
  writeUserFile(R"({"translators": {"translator1": {
      "input": {"addSelectors": ["textarea[data-role=source]"]},
      "translate": {"addSelectors": ["button.go-v2"]},
      "result": {"addSelectors": ["#out-v2-1"]},
      "compare": {"addSelectors": ["a.side-by-side"]}}}})");
  const Run r = run({QStringLiteral("--check-services")}, roots());
  QCOMPARE(r.lines.size(), 6);
  QVERIFY2(r.lines[0].startsWith(QStringLiteral("正常 翻译1")), qPrintable(r.lines[0]));
  QVERIFY2(r.lines[0].contains(QStringLiteral("输入框 textarea[data-role=source]；翻译按钮 button.go-v2；译文 #out-v2-1")),
           qPrintable(r.lines[0]));
  QCOMPARE(r.exitCode, 0);
}

// Service 3 is pointed at a local port where nothing listens. insert() replaces its entry from
// roots(), and the other two services keep their fakes, so the first line must still be good while
// the lines at 4 and 5 report the refused connection.
void CheckServicesTest::nothingListening() {
  QMap<QString, QString> r3 = roots();
  const int port = webtest::UnusedPort();
  QVERIFY(port > 0);
  r3.insert(QStringLiteral("QUORVEL_TRANSLATOR3_URL"), QStringLiteral("http://127.0.0.1:%1").arg(port));
  const Run r = run({QStringLiteral("--check-services")}, r3);
  QCOMPARE(r.lines.size(), 6);
  for (int i : {4, 5}) {
    QVERIFY2(r.lines[i].startsWith(QStringLiteral("故障 ") + kPageChecks[i]), qPrintable(r.lines[i]));
    QVERIFY2(r.lines[i].contains(QStringLiteral("无法访问（网络错误")), qPrintable(r.lines[i]));
    QVERIFY2(r.lines[i].contains(QStringLiteral("ERR_CONNECTION_REFUSED")), qPrintable(r.lines[i]));
  }
  QVERIFY2(r.lines[0].startsWith(QStringLiteral("正常 ")), qPrintable(r.lines[0]));
  QCOMPARE(r.exitCode, 1);
}

// The selector lacks its closing bracket and cannot be parsed. Standard error must name the file
// and the path to the value, down to the index in the list, while the check goes on with the
// built-in #inputText. The exit code stays 0 because the services themselves work.
void CheckServicesTest::badUserFileIsReportedAndBuiltInsUsed() {
  writeUserFile(R"({"translators": {"translator1": {"input": {"selectors": ["textarea[name=q"]}}}})");
  const Run r = run({QStringLiteral("--check-services")}, roots());
  QVERIFY2(r.err.contains(QStringLiteral("translators.json")), qPrintable(r.err));
  QVERIFY2(r.err.contains(QStringLiteral("translators.translator1.input.selectors[0]")), qPrintable(r.err));
  QVERIFY2(r.err.contains(QStringLiteral("无法解析")), qPrintable(r.err));
  QCOMPARE(r.lines.size(), 6);
  QVERIFY2(r.lines[0].contains(QStringLiteral("输入框 #inputText")), qPrintable(r.lines[0]));
  QCOMPARE(r.exitCode, 0);
}

// `mode` is handed to the fake server, and `expected` is looked for in the first of its two lines.
// In the last row the server's error repeats the request, which puts the key within reach of the
// program's output; this row gives the test's search for the key its point.
void CheckServicesTest::translationServerIsChecked_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("works");
  QTest::addColumn<QString>("expected");
  QTest::newRow("working") << QStringLiteral("normal") << true << QStringLiteral("试译“hello”得到“你好”");
  QTest::newRow("HTTP 500") << QStringLiteral("error") << false << QStringLiteral("HTTP 500");
  QTest::newRow("an error that echoes the request, key and all")
      << QStringLiteral("echo") << false << QStringLiteral("HTTP 400：Invalid request");
}

void CheckServicesTest::translationServerIsChecked() {
  QFETCH(QString, mode);
  QFETCH(bool, works);
  QFETCH(QString, expected);
  // The fake and the user file are given the same key, so the two must be changed together.
  server_.control(QUrlQuery{{QStringLiteral("mode"), mode}, {QStringLiteral("api_key"), QStringLiteral("sekrit-Key-1")}});
  writeUserFile(QStringLiteral(R"({"server": {"url": "%1", "apiKey": "sekrit-Key-1"}})")
                    .arg(server_.url().toString()).toUtf8());
  const Run r = run({QStringLiteral("--check-services")}, roots());
  // A server in the user file adds two lines after the six of the page services, so its directions
  // are at 6 and 7.
  QCOMPARE(r.lines.size(), 8);
  const QString status = works ? QStringLiteral("正常 ") : QStringLiteral("故障 ");
  QVERIFY2(r.lines[6].startsWith(status + QStringLiteral("翻译4 (服务器) 英文-中文")), qPrintable(r.lines[6]));
  QVERIFY2(r.lines[6].contains(expected), qPrintable(r.lines[6]));
  QVERIFY2(r.lines[7].startsWith(status + QStringLiteral("翻译4 (服务器) 中文-英文")), qPrintable(r.lines[7]));
  // Looks for just the beginning of the key, in both output streams, so a key cut short is caught
  // as well.
  QVERIFY(!(r.lines.join(u'\n') + r.err).contains(QStringLiteral("sekrit")));
  QCOMPARE(r.exitCode, works ? 0 : 1);
}

void CheckServicesTest::helpAndVersion_data() {
  QTest::addColumn<QString>("option");
  QTest::addColumn<QString>("expected");
  QTest::newRow("--help") << QStringLiteral("--help") << QStringLiteral("--check-services");
  QTest::newRow("-h") << QStringLiteral("-h") << QStringLiteral("translators.json");
  // Holds the version number, so this row has to change along with the program's version.
  QTest::newRow("--version") << QStringLiteral("--version") << QStringLiteral("Quorvel 0.1.0");
}

// With the xcb platform and a display that no server answers, creating a GUI application would
// abort the program. Exit code 0 therefore shows that the answer comes before one is made.
void CheckServicesTest::helpAndVersion() {
  QFETCH(QString, option);
  QFETCH(QString, expected);
  // No display at all: these answer without one.
  const Run r = run({option}, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                               {QStringLiteral("DISPLAY"), QStringLiteral(":987")}});
  QVERIFY(r.finished);
  QVERIFY2(r.lines.join(u'\n').contains(expected), qPrintable(r.lines.join(u'\n') + r.err));
  QCOMPARE(r.exitCode, 0);
}

// The engine's log may appear on standard error only when it is asked for, either by --debug or by
// Qt's own logging variable. An empty `loggingRules` means that the row does not set the variable.
void CheckServicesTest::onlyItsOwnLinesUnlessAsked_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("loggingRules");
  QTest::addColumn<bool>("engineLog");
  QTest::newRow("plain") << QStringList{"--check-services"} << QString() << false;
  QTest::newRow("--debug") << QStringList{"--check-services", "--debug"} << QString() << true;
  QTest::newRow("QT_LOGGING_RULES") << QStringList{"--check-services"} << QStringLiteral("qt.webenginecontext=true")
                                    << true;
}

void CheckServicesTest::onlyItsOwnLinesUnlessAsked() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, loggingRules);
  QFETCH(bool, engineLog);
  QMap<QString, QString> environment = roots();
  if (!loggingRules.isEmpty()) environment.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
  const Run r = run(arguments, environment);
  // Holds for the rows with logging too: the log must not mix with the results on standard output.
  QCOMPARE(r.lines.size(), 6);
  QCOMPARE(r.exitCode, 0);
  if (engineLog)
    QVERIFY2(r.err.contains(QStringLiteral("qt.webenginecontext")), qPrintable(r.err));
  else
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
}

// No GUI application is needed here, as the program under test runs in a process of its own.
QTEST_GUILESS_MAIN(CheckServicesTest)
#include "check_services_test.moc"
