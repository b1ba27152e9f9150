// The real quorvel with a translator file in its configuration folder: a bad
// file is named in one message at start and the window still comes up; the
// file stays as it was.

#include <QtTest>

#include "tests/support/program_folder.h"
#include "viewer/viewer_dispatch.h"

using testsupport::ProgramFolder;
using testsupport::ProgramRun;

// Sets up a complete program folder, puts something at the path of the user's translator file, and
// runs the program once. The module is installed too, so that a message box can be put down to the
// translator file. In every case the window must show and the exit code be 0; what varies is
// whether one message appears and what it names.
class UserFileStartupTest : public QObject {
  Q_OBJECT

 private:
  // Returns a bool instead of using QVERIFY, which would leave this helper but not the test;
  // callers wrap it in QVERIFY.
  static bool prepare(ProgramFolder& folder, const QByteArray& userFile) {
    const QString ocx = QLatin1String(viewer::kModuleFileName);
    if (!folder.installProgram(QStringLiteral("quorvel")) || !folder.install(ProgramFolder::BuiltProgram(ocx), ocx))
      return false;
    // Null stands for "no file"; an empty but non-null array would be written as an empty file.
    if (userFile.isNull()) return true;
    return QDir().mkpath(folder.configHome() + QStringLiteral("/Quorvel")) &&
           folder.writeFile(QStringLiteral("config/Quorvel/translators.json"), userFile);
  }

 private slots:
  void startMessages_data() {
    QTest::addColumn<QByteArray>("userFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QByteArray() << QString();
    QTest::newRow("good file") << QByteArray(R"({"translators": {"translator3": {"limit": 0}}})") << QString();
    QTest::newRow("not JSON") << QByteArray("{\n  \"translators\": [\n}\n") << QStringLiteral("第 3 行");
    QTest::newRow("unknown field") << QByteArray(R"({"translators": {"translator1": {"colour": "red"}}})")
                                   << QStringLiteral("字段 translators.translator1.colour：未知字段");
  }
  void startMessages() {
    QFETCH(QByteArray, userFile);
    QFETCH(QString, message);
    ProgramFolder folder;
    QVERIFY(prepare(folder, userFile));
    const ProgramRun run = folder.run(QStringLiteral("quorvel"), QStringLiteral("quit-after-show"));
    QVERIFY2(run.windowShown(), qPrintable(run.out + run.err));
    QCOMPARE(run.exitCode, 0);
    const QStringList boxes = run.messageBoxes();
    // An empty `message` means that the program must start without a message box.
    if (message.isEmpty()) {
      QCOMPARE(boxes, QStringList{});
    } else {
      QCOMPARE(boxes.size(), 1);
      QVERIFY2(boxes[0].startsWith(QStringLiteral("Quorvel: 翻译服务定义文件“")), qPrintable(boxes[0]));
      QVERIFY2(boxes[0].contains(QStringLiteral("translators.json")), qPrintable(boxes[0]));
      QVERIFY2(boxes[0].contains(message), qPrintable(boxes[0]));
      // Besides the file and the fault, the message must mention the built-in definitions.
      QVERIFY2(boxes[0].contains(QStringLiteral("内置")), qPrintable(boxes[0]));
    }
    // Compares byte for byte, so even a rewrite that keeps the meaning would fail.
    if (!userFile.isNull()) {
      QFile file(folder.configHome() + QStringLiteral("/Quorvel/translators.json"));
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), userFile);
    }
  }

  void deviceInPlaceOfTheFile() {
    // Read in full, /dev/zero would grow the program until it is killed.
    ProgramFolder folder;
    // The null array installs the program and leaves the file's path free for the link.
    QVERIFY(prepare(folder, QByteArray()));
    const QString path = folder.configHome() + QStringLiteral("/Quorvel/translators.json");
    // prepare() returned before making this folder, and the link cannot be created without it.
    QVERIFY(QDir().mkpath(folder.configHome() + QStringLiteral("/Quorvel")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    const ProgramRun run = folder.run(QStringLiteral("quorvel"), QStringLiteral("quit-after-show"), 60000);
    QVERIFY2(run.windowShown(), qPrintable(run.out + run.err));
    QCOMPARE(run.exitCode, 0);
    const QStringList boxes = run.messageBoxes();
    // The device must give one message, with its path and the reason that it is not a regular
    // file, while the window still shows.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].contains(path), qPrintable(boxes[0]));
    QVERIFY2(boxes[0].contains(QStringLiteral("不是普通文件")), qPrintable(boxes[0]));
  }
};

QTEST_GUILESS_MAIN(UserFileStartupTest)
#include "user_file_startup_test.moc"
