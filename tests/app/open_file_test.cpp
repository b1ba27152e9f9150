// `quorvel FILE`, as "Open with" from a file manager starts it: the real
// program, headless, takes the file as a drop once its window is up.

#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>

#include "fake_services.h"
#include "pdf_maker.h"

// Drives the built program as a child process and judges it from outside: by the clicks the fake
// translator pages recorded, by its standard output and error, and by its exit code. init() resets
// the fake services before a test or data row, so the click counts belong to the current run. The
// temporary folder is made once for the class and is both the child's working folder and the home
// of its configuration, so files written by one row are still there for later ones. Tests that use
// start() must end the program with stop().
class OpenFileTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  QTemporaryDir work_;

  // Starts the program on `arguments`; it runs until the test ends it.
  void start(QProcess& process, const QStringList& arguments) {
    // The child inherits the caller's environment, and the inserts below replace single variables
    // in it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QUORVEL_AUTOMATION"), QStringLiteral("1"));
    // Gives translators 1 to 3 a fake root of their own; n = 1 sets QUORVEL_TRANSLATOR1_URL.
    for (int n = 1; n <= 3; ++n)
      env.insert(QStringLiteral("QUORVEL_TRANSLATOR%1_URL").arg(n), services_.root(n).toString());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work_.path());
    process.start(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel"), arguments);
    // When this check fails it leaves start() but not the calling test, which runs on to its own
    // checks.
    QVERIFY(process.waitForStarted());
  }
  // Returns the full path, or a null string when the file cannot be opened. The QFile closes on
  // return, so the bytes are written out before a program is started on them.
  QString writeText(const QString& name, const QByteArray& bytes) {
    QFile file(work_.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return file.fileName();
  }
  // The texts that reached translator 1's input, waiting for the first.
  QStringList sentTexts() {
    // Callers put this inside QTRY_COMPARE, which asks again until the list equals the expected
    // one. Texts are trimmed, so a line end added on the way makes no difference.
    QStringList texts;
    for (const QJsonObject& click : services_.events(1, QStringLiteral("click"), QStringLiteral("translateBtn")))
      texts.append(click.value(QStringLiteral("text")).toString().trimmed());
    return texts;
  }
  // Kills the program, as nothing in these tests makes it quit. The wait lets the child end before
  // its QProcess is destroyed.
  static void stop(QProcess& process) {
    process.kill();
    process.waitForFinished();
  }

 private slots:
  // A failure here makes Qt Test skip the test functions, which need both the folder and the
  // services.
  void initTestCase() {
    QVERIFY(work_.isValid());
    QVERIFY2(services_.start(), qPrintable(services_.error()));
  }
  void init() { services_.reset(); }

  void fileReachesTheService_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relative");
    QTest::newRow("TXT") << "notes.txt" << false;
    // The bare name, with a space in it, must come through as one argument and be resolved against
    // the working folder that start() sets.
    QTest::newRow("PDF, relative to the working folder") << "paper 1.pdf" << true;
  }

  void fileReachesTheService() {
    QFETCH(QString, name);
    QFETCH(bool, relative);
    const QString path = work_.filePath(name);
    // Both kinds of file carry the same text, so the rows share one expectation.
    if (name.endsWith(QStringLiteral(".pdf"))) {
      QVERIFY(webtest::WritePdf(path, {{QStringLiteral("hello world")}}));
    } else {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("hello world");
    }
    QProcess quorvel;
    start(quorvel, {relative ? name : path});
    // Polls for up to a minute, because the program has to start and bring up its page before it
    // can click.
    QTRY_COMPARE_WITH_TIMEOUT(services_.events(1, QStringLiteral("click"), QStringLiteral("translateBtn")).size(),
                              1, 60000);
    const auto clicks = services_.events(1, QStringLiteral("click"), QStringLiteral("translateBtn"));
    QCOMPARE(clicks[0].value(QStringLiteral("text")).toString().trimmed(), QStringLiteral("hello world"));
    stop(quorvel);
  }

  void missingFileGivesTheDropMessage() {
    const QString path = work_.filePath(QStringLiteral("gone.txt"));
    QProcess quorvel;
    start(quorvel, {path});
    QByteArray out;
    const QByteArray expected = QStringLiteral("message-box: Quorvel: 文件不存在：%1").arg(QDir::toNativeSeparators(path)).toUtf8();
    // Reading drains the pipe, so the pieces are joined in `out`; a message split between two
    // polls is still found.
    QTRY_VERIFY_WITH_TIMEOUT((out += quorvel.readAllStandardOutput()).contains(expected), 60000);
    QCOMPARE(quorvel.state(), QProcess::Running);  // the program goes on
    // No click on translator 1 shows that the missing file did not lead to a translation.
    QVERIFY(services_.clicks(1).isEmpty());
    stop(quorvel);
  }

  // A file whose name reads as one of Qt's options reaches the program as a
  // file: after "--", or as the name of a file that exists.
  void namesOfFilesAreNeverQtOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-reverse after --") << QStringList{"--", "-reverse"};
    QTest::newRow("-reverse, a file that exists") << QStringList{"-reverse"};
    QTest::newRow("-style after --") << QStringList{"--", "-style"};
  }
  void namesOfFilesAreNeverQtOptions() {
    QFETCH(QStringList, arguments);
    // The last argument doubles as the name of the file to create, so a new row must put the file
    // name last. For the row without "--", it is this file's existence that makes "-reverse" a
    // file.
    QVERIFY(!writeText(arguments.last(), "hello world").isEmpty());
    QProcess quorvel;
    start(quorvel, arguments);
    QTRY_COMPARE_WITH_TIMEOUT(sentTexts(), QStringList{QStringLiteral("hello world")}, 60000);
    stop(quorvel);
  }

  // Several files: the first is opened, and the others are named as not opened.
  void filesPastTheFirstAreNamed() {
    const QString first = writeText(QStringLiteral("first.txt"), "hello world");
    writeText(QStringLiteral("second.txt"), "good morning");
    writeText(QStringLiteral("third.txt"), "thank you");
    QProcess quorvel;
    // The first file goes in by full path and the others by bare name, which is how the message
    // below lists them.
    start(quorvel, {first, QStringLiteral("second.txt"), QStringLiteral("third.txt")});
    QTRY_COMPARE_WITH_TIMEOUT(sentTexts(), QStringList{QStringLiteral("hello world")}, 60000);
    // Standard error is read once, after the click was seen, so the message has to be out by then.
    const QString err = QString::fromUtf8(quorvel.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("以下 2 个没有打开：second.txt、third.txt")), qPrintable(err));
    stop(quorvel);
  }

  // An option that is neither the program's nor Qt's: named, exit code 2,
  // no window.
  void unknownOptionIsRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");
    QTest::newRow("--bogus") << QStringList{"--bogus"} << "--bogus";
    QTest::newRow("a typo of an option, beside a file") << QStringList{"notes.txt", "--check-service"}
                                                        << "--check-service";
  }
  void unknownOptionIsRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    QProcess quorvel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work_.filePath(QStringLiteral("config")));
    // Unlike start(), this asks the program to quit after showing its window, so a run that
    // wrongly accepts the option also ends and fails on the checks below instead of on the wait.
    env.insert(QStringLiteral("QUORVEL_AUTOMATION"), QStringLiteral("quit-after-show"));
    quorvel.setProcessEnvironment(env);
    quorvel.setWorkingDirectory(work_.path());
    quorvel.start(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel"), arguments);
    QVERIFY(quorvel.waitForFinished(60000));
    const QString out = QString::fromUtf8(quorvel.readAllStandardOutput());
    const QString err = QString::fromUtf8(quorvel.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("未知的选项“%1”").arg(named)), qPrintable(err));
    QVERIFY2(!out.contains(QStringLiteral("window-shown")), qPrintable(out));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(quorvel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quorvel.exitCode(), 2);
  }
};

QTEST_MAIN(OpenFileTest)
#include "open_file_test.moc"
