// Start-up and registration when the component registry is damaged, cannot
// be written, or names a module that is gone, and quorvel started twice at
// once. The real programs run from scratch program folders, each with its
// own per-user settings. (Two tamsel runs at once are in tests/regtool.)

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>
#include <unistd.h>

#include "tests/support/file_bytes.h"
#include "tests/support/program_folder.h"
#include "viewer/viewer_dispatch.h"

using testsupport::ProgramFolder;
using testsupport::ProgramRun;

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

const QString kOcx = QLatin1String(viewer::kModuleFileName);
const QString kQuit = QStringLiteral("quit-after-show");

QString RegistryFolder(const ProgramFolder& folder) { return folder.configHome() + QStringLiteral("/Quorvel"); }
QString RegistryFile(const ProgramFolder& folder) {
  return RegistryFolder(folder) + QStringLiteral("/ComponentRegistry.conf");
}

// The same bytes on every run, so a failure can be repeated.
QByteArray NoiseBytes(int size) {
  QRandomGenerator generator(20261215);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& b : bytes) b = char(generator.bounded(256));
  return bytes;
}

QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

bool IsRoot() { return ::geteuid() == 0; }

// A folder with both programs and the real module.
std::unique_ptr<ProgramFolder> FullFolder() {
  auto folder = std::make_unique<ProgramFolder>();
  if (!folder->isValid() || !folder->installProgram(QStringLiteral("quorvel")) ||
      !folder->installProgram(QStringLiteral("tamsel")) ||
      !folder->install(ProgramFolder::BuiltProgram(kOcx), kOcx))
    return nullptr;
  return folder;
}

}  // namespace

class StartupFaultsTest : public QObject {
  Q_OBJECT

 private slots:
  void corruptRegistryIsRewrittenByQuorvel();
  void corruptRegistryAndTamselAgree();
  void registryNamingGoneModuleIsRepaired_data();
  void registryNamingGoneModuleIsRepaired();
  void registryThatCannotBeWritten_data();
  void registryThatCannotBeWritten();
  void readOnlyRegistryKeepsEarlierRegistration();
  void quorvelStartedTwiceAtOnce();
};

// Random bytes where the registry should be: the start-up's registration
// writes a valid entry, and the window comes up.
void StartupFaultsTest::corruptRegistryIsRewrittenByQuorvel() {
  auto folder = FullFolder();
  QVERIFY(folder);
  QVERIFY(QDir().mkpath(RegistryFolder(*folder)));
  QVERIFY(WriteAll(RegistryFile(*folder), NoiseBytes(4096)));

  const ProgramRun run = folder->run(QStringLiteral("quorvel"), kQuit);
  QVERIFY2(!run.crashed, qPrintable(run.err));
  QVERIFY2(run.windowShown(), qPrintable(run.out + run.err));
  QCOMPARE(run.messageBoxes(), QStringList{});
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(Canonical(folder->registeredModule()), Canonical(folder->filePath(kOcx)));
}

// Tamsel over the same damage: the unreadable old content is replaced, the
// entry is written and tamsel confirms it.
void StartupFaultsTest::corruptRegistryAndTamselAgree() {
  auto folder = FullFolder();
  QVERIFY(folder);
  QVERIFY(QDir().mkpath(RegistryFolder(*folder)));
  QVERIFY(WriteAll(RegistryFile(*folder), NoiseBytes(4096)));

  const ProgramRun run = folder->run(QStringLiteral("tamsel"));
  QVERIFY2(!run.crashed, qPrintable(run.err));
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(run.messageBoxes(), QStringList{QStringLiteral(u"tamsel: 注册成功")});
  QCOMPARE(Canonical(folder->registeredModule()), Canonical(folder->filePath(kOcx)));

  // Either way the registry now works for quorvel.
  const ProgramRun start = folder->run(QStringLiteral("quorvel"), kQuit);
  QVERIFY2(start.windowShown(), qPrintable(start.out + start.err));
  QCOMPARE(start.exitCode, 0);
}

// An entry that names a module which is no longer there is replaced by the
// next registration, from either program.
void StartupFaultsTest::registryNamingGoneModuleIsRepaired_data() {
  QTest::addColumn<QString>("program");
  QTest::newRow("quorvel") << QStringLiteral("quorvel");
  QTest::newRow("tamsel") << QStringLiteral("tamsel");
}

void StartupFaultsTest::registryNamingGoneModuleIsRepaired() {
  QFETCH(QString, program);
  auto folder = FullFolder();
  QVERIFY(folder);
  const QString gone = folder->filePath(QStringLiteral("moved away/") + kOcx);
  QVERIFY(folder->preRegister(gone));
  QCOMPARE(folder->registeredModule(), gone);

  const ProgramRun run = folder->run(program, program == u"quorvel" ? kQuit : QStringLiteral("1"));
  QVERIFY2(!run.crashed, qPrintable(run.err));
  QCOMPARE(run.exitCode, 0);
  if (program == u"quorvel") QVERIFY2(run.windowShown(), qPrintable(run.out + run.err));
  QCOMPARE(Canonical(folder->registeredModule()), Canonical(folder->filePath(kOcx)));
}

// The registry cannot be written. Tamsel says so on standard error and exits
// non-zero with no box. Quorvel, with nothing registered before, either
// cannot create the control and reports why (code 1, no window), or - where
// the registry file is still readable - creates it from the entry its own
// registration holds in memory for this run. Whatever stood in the
// registry's place is left as it was.
void StartupFaultsTest::registryThatCannotBeWritten_data() {
  QTest::addColumn<QString>("blocker");
  QTest::addColumn<bool>("quorvelStarts");
  QTest::newRow("folder blocked by a file") << QStringLiteral("file in place of folder") << false;
  QTest::newRow("registry is a directory") << QStringLiteral("directory in place of file") << false;
  QTest::newRow("read-only file and folder") << QStringLiteral("read-only") << true;
}

void StartupFaultsTest::registryThatCannotBeWritten() {
  QFETCH(QString, blocker);
  QFETCH(bool, quorvelStarts);
  if (blocker == u"read-only" && IsRoot())
    QSKIP("running as root: file permissions do not stop root from writing, so a read-only "
          "registry cannot be made here (the blocked-folder rows cover unwritable registries)");
  auto folder = FullFolder();
  QVERIFY(folder);
  const QString registryFolder = RegistryFolder(*folder);
  const QString registryFile = RegistryFile(*folder);
  QByteArray before;
  if (blocker == u"file in place of folder") {
    QVERIFY(WriteAll(registryFolder, "not a folder"));
    before = ReadAll(registryFolder);
  } else if (blocker == u"directory in place of file") {
    QVERIFY(QDir().mkpath(registryFile + QStringLiteral("/keep")));
  } else {
    QVERIFY(QDir().mkpath(registryFolder));
    before = "[General]\nother=kept\n";
    QVERIFY(WriteAll(registryFile, before));
    QVERIFY(QFile::setPermissions(registryFile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(registryFolder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
  }

  const ProgramRun tamsel = folder->run(QStringLiteral("tamsel"));
  const ProgramRun quorvel = folder->run(QStringLiteral("quorvel"), kQuit);
  if (blocker == u"read-only") {
    QFile::setPermissions(registryFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(registryFile, QFile::ReadOwner | QFile::WriteOwner);
  }

  QVERIFY2(!tamsel.crashed, qPrintable(tamsel.err));
  QVERIFY(tamsel.exitCode != 0);
  QCOMPARE(tamsel.messageBoxes(), QStringList{});
  QVERIFY2(tamsel.err.contains(QStringLiteral(u"注册失败")), qPrintable(tamsel.err));
  QVERIFY2(tamsel.err.contains(folder->filePath(kOcx)), qPrintable(tamsel.err));

  QVERIFY2(!quorvel.crashed, qPrintable(quorvel.err));
  if (quorvelStarts) {
    QVERIFY2(quorvel.windowShown(), qPrintable(quorvel.out + quorvel.err));
    QCOMPARE(quorvel.messageBoxes(), QStringList{});
    QCOMPARE(quorvel.exitCode, 0);
  } else {
    QVERIFY(!quorvel.windowShown());
    QCOMPARE(quorvel.exitCode, 1);
    const QStringList boxes = quorvel.messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral(u"Quorvel: 无法创建PDF查看控件")), qPrintable(boxes.first()));
  }

  // Nothing was lost or replaced.
  if (blocker == u"file in place of folder") QCOMPARE(ReadAll(registryFolder), before);
  if (blocker == u"directory in place of file") QVERIFY(QFileInfo(registryFile + QStringLiteral("/keep")).isDir());
  if (blocker == u"read-only") QCOMPARE(ReadAll(registryFile), before);
}

// A registry made read-only after a good registration still serves the
// start-up: the control is created from the earlier entry.
void StartupFaultsTest::readOnlyRegistryKeepsEarlierRegistration() {
  if (IsRoot())
    QSKIP("running as root: file permissions do not stop root from writing, so a read-only "
          "registry cannot be made here");
  auto folder = FullFolder();
  QVERIFY(folder);
  QVERIFY(folder->preRegister(folder->filePath(kOcx)));
  const QByteArray before = ReadAll(RegistryFile(*folder));
  QVERIFY(QFile::setPermissions(RegistryFile(*folder), QFile::ReadOwner));
  QVERIFY(QFile::setPermissions(RegistryFolder(*folder), QFile::ReadOwner | QFile::ExeOwner));

  const ProgramRun run = folder->run(QStringLiteral("quorvel"), kQuit);
  QFile::setPermissions(RegistryFolder(*folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::setPermissions(RegistryFile(*folder), QFile::ReadOwner | QFile::WriteOwner);
  QVERIFY2(run.windowShown(), qPrintable(run.out + run.err));
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(ReadAll(RegistryFile(*folder)), before);
}

// Two quorvel processes registering and creating the control at the same
// moment: both reach the window, and the registry afterwards names the module.
void StartupFaultsTest::quorvelStartedTwiceAtOnce() {
  auto folder = FullFolder();
  QVERIFY(folder);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder->configHome());
  env.insert(QStringLiteral("QUORVEL_AUTOMATION"), kQuit);
  for (const char* name : {"QUORVEL_TRANSLATOR1_URL", "QUORVEL_TRANSLATOR2_URL", "QUORVEL_TRANSLATOR3_URL"})
    env.insert(QLatin1String(name), QStringLiteral("http://127.0.0.1:9"));

  std::vector<std::unique_ptr<QProcess>> runs;
  for (int i = 0; i < 2; ++i) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(QDir::tempPath());
    process->start(folder->filePath(QStringLiteral("quorvel")), {});
    runs.push_back(std::move(process));
  }
  for (auto& process : runs) {
    QVERIFY(process->waitForStarted(30000));
  }
  for (auto& process : runs) {
    const bool finished = process->waitForFinished(180000);
    if (!finished) process->kill();
    QVERIFY(finished);
    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QVERIFY2(out.contains(QStringLiteral("window-shown: ")),
             qPrintable(out + QString::fromUtf8(process->readAllStandardError())));
    QVERIFY2(!out.contains(QStringLiteral("message-box: ")), qPrintable(out));
    QCOMPARE(process->exitCode(), 0);
  }
  QCOMPARE(Canonical(folder->registeredModule()), Canonical(folder->filePath(kOcx)));
}

QTEST_GUILESS_MAIN(StartupFaultsTest)
#include "tst_startup_faults.moc"
