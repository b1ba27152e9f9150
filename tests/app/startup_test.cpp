// Start-up of the real quorvel program from scratch program folders.

#include <QtTest>

#include "tests/support/program_folder.h"
#include "viewer/viewer_dispatch.h"

using testsupport::ProgramFolder;
using testsupport::ProgramRun;

namespace {
// The file name under which modules are installed. Fixtures are copied to this name too, so that
// the program meets them in place of its module.
const QString kOcx = QLatin1String(viewer::kModuleFileName);
// Compared as a whole with the message box's text, so a change of wording in the program has to be
// made here too.
const QString kMissing = QStringLiteral("Quorvel: 缺少FoxitReader_AX_Pro文件，无法继续");
}  // namespace

// Each test builds a fresh program folder, puts a working module, a broken one or none beside the
// program, and runs it once in the mode that quits after showing the window. The outcome is read
// from the message boxes, the window flag and the exit code. Installation and any earlier
// registration must come before run(), as they are the state the program finds at start.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void missingModuleShowsOneMessageAndNoWindow() {
    ProgramFolder folder;
    QVERIFY(folder.installProgram(QStringLiteral("quorvel")));
    const ProgramRun run = folder.run(QStringLiteral("quorvel"), QStringLiteral("quit-after-show"));
    // Comes first, so that a crash is reported with the program's standard error and not as a
    // wrong message or code.
    QVERIFY2(!run.crashed, qPrintable(run.err));
    QCOMPARE(run.messageBoxes(), QStringList{kMissing});
    QVERIFY(!run.windowShown());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(folder.registeredModule().isEmpty(), "nothing may be registered");
  }

  void realModuleRegistersAndShowsWindowFromAnotherDirectory() {
    ProgramFolder folder;
    QVERIFY(folder.installProgram(QStringLiteral("quorvel")));
    QVERIFY(folder.install(ProgramFolder::BuiltProgram(kOcx), kOcx));
    const ProgramRun run = folder.run(QStringLiteral("quorvel"), QStringLiteral("quit-after-show"));
    QVERIFY2(run.windowShown(), qPrintable(run.out + run.err));
    QCOMPARE(run.messageBoxes(), QStringList{});
    QCOMPARE(run.exitCode, 0);
    // Canonical paths resolve symbolic links, so two spellings of the same file compare equal.
    QCOMPARE(QFileInfo(folder.registeredModule()).canonicalFilePath(),
             QFileInfo(folder.filePath(kOcx)).canonicalFilePath());
  }

  // A module that does not register leaves an earlier registration in force:
  // start-up says nothing and goes on to the window.
  void startupGoesOnWhenRegistrationDoesNot_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("not a module") << QStringLiteral("garbage.ocx");
    QTest::newRow("registration fails") << QStringLiteral("register_fails.so");
    QTest::newRow("no registration entry") << QStringLiteral("no_register_entry.so");
  }
  void startupGoesOnWhenRegistrationDoesNot() {
    QFETCH(QString, fixture);
    ProgramFolder folder;
    QVERIFY(folder.installProgram(QStringLiteral("quorvel")));
    // The fixture takes the module's name, so the program finds a file there and gets past the
    // missing-module message.
    QVERIFY(folder.install(ProgramFolder::Fixture(fixture), kOcx));
    // The earlier registration points to the built module outside this folder; the window below
    // depends on it.
    QVERIFY(folder.preRegister(ProgramFolder::BuiltProgram(kOcx)));
    const ProgramRun run = folder.run(QStringLiteral("quorvel"), QStringLiteral("quit-after-show"));
    QVERIFY2(run.windowShown(), qPrintable(run.out + run.err));
    QCOMPARE(run.messageBoxes(), QStringList{});
    QCOMPARE(run.exitCode, 0);
  }

  // Without a usable registration the control cannot be created: the
  // exception report shows why and the program ends with code 1.
  void controlThatCannotBeCreatedEndsWithReport_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("registered");
    // An empty `registered` means that nothing is registered before the run.
    QTest::newRow("registry without the class") << QStringLiteral("garbage.ocx") << QString();
    QTest::newRow("registered module is gone")
        << QStringLiteral("register_fails.so") << QStringLiteral("/nonexistent/FoxitReader_AX_Pro.ocx");
    QTest::newRow("registered module is garbage")
        << QStringLiteral("no_register_entry.so") << QStringLiteral("garbage.ocx");
  }
  void controlThatCannotBeCreatedEndsWithReport() {
    QFETCH(QString, fixture);
    QFETCH(QString, registered);
    ProgramFolder folder;
    QVERIFY(folder.installProgram(QStringLiteral("quorvel")));
    QVERIFY(folder.install(ProgramFolder::Fixture(fixture), kOcx));
    // The row holds the fixture's bare name; registration needs its real path. The nonexistent
    // path of the other row is passed on as it is.
    if (registered == QStringLiteral("garbage.ocx"))
      registered = ProgramFolder::Fixture(registered);
    if (!registered.isEmpty()) QVERIFY(folder.preRegister(registered));
    const ProgramRun run = folder.run(QStringLiteral("quorvel"), QStringLiteral("quit-after-show"));
    QVERIFY2(!run.crashed, qPrintable(run.err));
    QVERIFY(!run.windowShown());
    QCOMPARE(run.exitCode, 1);
    const QStringList boxes = run.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    // Compares the beginning alone, because the reason that follows differs from row to row.
    QVERIFY2(boxes.first().startsWith(QStringLiteral("Quorvel: 无法创建PDF查看控件")),
             qPrintable(boxes.first()));
  }
};

// The test process needs no GUI application of its own: the windows belong to the child.
QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
