// The real tamsel program, run from scratch program folders and another
// working directory.

#include <QtTest>

#include "tests/support/program_folder.h"
#include "viewer/viewer_dispatch.h"

using testsupport::ProgramFolder;
using testsupport::ProgramRun;

namespace {
// One name serves for the real module, the broken fixtures and the expected registration, so the
// cases differ in what lies under that name, not in the name.
const QString kOcx = QLatin1String(viewer::kModuleFileName);
}

class TamselTest : public QObject {
  Q_OBJECT

 private slots:
  void registersModuleBesideItself_data() {
    QTest::addColumn<QString>("programName");
    QTest::newRow("tamsel") << QStringLiteral("tamsel");
    // The name outside ASCII must come through whole into the message title, as 注册工具: 注册成功.
    QTest::newRow("renamed copy") << QStringLiteral("注册工具");
  }
  void registersModuleBesideItself() {
    QFETCH(QString, programName);
    ProgramFolder folder;
    QVERIFY(folder.install(ProgramFolder::BuiltProgram(QStringLiteral("tamsel")), programName));
    QVERIFY(folder.install(ProgramFolder::BuiltProgram(kOcx), kOcx));
    const ProgramRun run = folder.run(programName);
    QCOMPARE(run.exitCode, 0);
    // Titled with the tool's own file name.
    QCOMPARE(run.messageBoxes(), QStringList{programName + QStringLiteral(": 注册成功")});
    QCOMPARE(run.err, QString());
    // Canonical paths are compared, so that a symbolic link on the way to the scratch folder does
    // not make one file look like two.
    QCOMPARE(QFileInfo(folder.registeredModule()).canonicalFilePath(),
             QFileInfo(folder.filePath(kOcx)).canonicalFilePath());
  }

  void failureIsReportedNotConfirmed_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("reason");
    // With no fixture named, nothing is installed under the module's name, and the program runs
    // alone in its folder.
    QTest::newRow("missing file") << QString() << QStringLiteral("找不到文件");
    QTest::newRow("not a module") << QStringLiteral("garbage.ocx") << QStringLiteral("无法加载模块");
    QTest::newRow("no entry") << QStringLiteral("no_register_entry.so")
                              << QStringLiteral("没有注册入口");
    QTest::newRow("entry fails") << QStringLiteral("register_fails.so")
                                 << QStringLiteral("返回错误代码 1");
  }
  void failureIsReportedNotConfirmed() {
    QFETCH(QString, fixture);
    QFETCH(QString, reason);
    ProgramFolder folder;
    QVERIFY(folder.installProgram(QStringLiteral("tamsel")));
    if (!fixture.isEmpty()) QVERIFY(folder.install(ProgramFolder::Fixture(fixture), kOcx));
    const ProgramRun run = folder.run(QStringLiteral("tamsel"));
    // A crash could also leave a non-zero exit code, so it is ruled out first: the failure has to
    // be one the program reported itself.
    QVERIFY(!run.crashed);
    QVERIFY(run.exitCode != 0);
    QCOMPARE(run.messageBoxes(), QStringList{});
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QVERIFY(run.err.contains(folder.filePath(kOcx)));
    // A failed run must leave no module registered, besides showing no confirmation.
    QCOMPARE(folder.registeredModule(), QString());
  }

  // Two registrations at once leave a registry that names the module.
  void concurrentRunsLeaveValidRegistry() {
    ProgramFolder first;
    ProgramFolder second;
    QVERIFY(first.installProgram(QStringLiteral("tamsel")));
    QVERIFY(first.install(ProgramFolder::BuiltProgram(kOcx), kOcx));
    QVERIFY(second.installProgram(QStringLiteral("tamsel")));
    QVERIFY(second.install(ProgramFolder::BuiltProgram(kOcx), kOcx));
    // Both folders' programs write the first folder's settings.
    QList<QProcess*> runs;
    for (int i = 0; i < 6; ++i) {
      // Owned by the test object, since a failed check returns from the function early and would
      // otherwise leak the processes.
      auto* process = new QProcess(this);
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      // All six processes share this one settings folder, whichever folder their program runs
      // from; with a folder each they would never meet.
      env.insert(QStringLiteral("XDG_CONFIG_HOME"), first.configHome());
      env.insert(QStringLiteral("QUORVEL_AUTOMATION"), QStringLiteral("1"));
      env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
      process->setProcessEnvironment(env);
      // Runs 0, 2 and 4 start the first folder's program, 1, 3 and 5 the second's, so two
      // different module paths compete for the same entry.
      process->start((i % 2 ? second : first).filePath(QStringLiteral("tamsel")), {});
      runs << process;
    }
    // Waiting begins once all have been started; waiting inside the loop above would run them one
    // after another and test no overlap.
    for (QProcess* process : runs) {
      QVERIFY(process->waitForFinished(60000));
      QCOMPARE(process->exitCode(), 0);
    }
    // Which run writes last is not fixed, so either module is right. A path that names no file has
    // an empty canonical form, so a lost or garbled entry matches neither.
    const QString registered = QFileInfo(first.registeredModule()).canonicalFilePath();
    QVERIFY(registered == QFileInfo(first.filePath(kOcx)).canonicalFilePath() ||
            registered == QFileInfo(second.filePath(kOcx)).canonicalFilePath());
  }
};

QTEST_GUILESS_MAIN(TamselTest)
#include "tamsel_test.moc"
