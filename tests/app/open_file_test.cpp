// `quorvel FILE`, as "Open with" from a file manager starts it: the real
// program, headless, takes the file as a drop once its window is up.

#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>

#include "fake_services.h"
#include "pdf_maker.h"

class OpenFileTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;
  QTemporaryDir work_;

  // Starts the program on `arguments`; it runs until the test ends it.
  void start(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QUORVEL_AUTOMATION"), QStringLiteral("1"));
    for (int n = 1; n <= 3; ++n)
      env.insert(QStringLiteral("QUORVEL_TRANSLATOR%1_URL").arg(n), services_.root(n).toString());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work_.path());
    process.start(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel"), arguments);
    QVERIFY(process.waitForStarted());
  }
  static void stop(QProcess& process) {
    process.kill();
    process.waitForFinished();
  }

 private slots:
  void initTestCase() {
    QVERIFY(work_.isValid());
    QVERIFY2(services_.start(), qPrintable(services_.error()));
  }
  void init() { services_.reset(); }

  void fileReachesTheService_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relative");
    QTest::newRow("TXT") << "notes.txt" << false;
    QTest::newRow("PDF, relative to the working folder") << "paper 1.pdf" << true;
  }

  void fileReachesTheService() {
    QFETCH(QString, name);
    QFETCH(bool, relative);
    const QString path = work_.filePath(name);
    if (name.endsWith(QStringLiteral(".pdf"))) {
      QVERIFY(webtest::WritePdf(path, {{QStringLiteral("hello world")}}));
    } else {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("hello world");
    }
    QProcess quorvel;
    start(quorvel, {relative ? name : path});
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
    QTRY_VERIFY_WITH_TIMEOUT((out += quorvel.readAllStandardOutput()).contains(expected), 60000);
    QCOMPARE(quorvel.state(), QProcess::Running);  // the program goes on
    QVERIFY(services_.clicks(1).isEmpty());
    stop(quorvel);
  }
};

QTEST_MAIN(OpenFileTest)
#include "open_file_test.moc"
