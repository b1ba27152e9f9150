// The per-user component registry: entries, where it lives, and that writers
// in several processes at once do not lose each other's entries.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

#include "viewer/component_registry.h"

// The tests in this process share one registry under the runner's XDG_CONFIG_HOME, so they use
// different class ids to stay independent of each other and of their order. The tests about
// blocked or simultaneous writing start the registry_writer program with a config folder of their
// own, which keeps their entries out of the shared registry.
class TestComponentRegistry : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void registerAndRead();
  void reRegisterReplaces();
  void unregisterRemovesEntry();
  void rejectsBadInput_data();
  void rejectsBadInput();
  void livesInUserConfigFolder();
  void unwritableRegistryFails();
  void concurrentWritersKeepEveryEntry();

 private:
  QProcess* startWriter(const QString& configHome, const QString& prefix, int count);

  QString configHome_;
  QTemporaryDir work_;
  // Keeps the started processes alive until the test object goes. The pointers handed out by
  // startWriter() stay valid while this vector grows, because they point at the processes and not
  // at its slots.
  std::vector<std::unique_ptr<QProcess>> writers_;
};

// A failure here stops the whole run, so no test can write to a real user's registry because the
// variable was unset.
void TestComponentRegistry::initTestCase() {
  configHome_ = qEnvironmentVariable("XDG_CONFIG_HOME");
  QVERIFY2(!configHome_.isEmpty(), "the test runner gives each test its own XDG_CONFIG_HOME");
  QVERIFY(work_.isValid());
}

void TestComponentRegistry::registerAndRead() {
  const QString id = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
  // The space in the name checks that a path is stored and read back unchanged.
  const QString module = work_.filePath(QStringLiteral("some module.ocx"));
  QString error;
  QVERIFY2(viewer::RegisterComponent(id, module, &error), qPrintable(error));
  QCOMPARE(viewer::RegisteredModulePath(id), module);
  // Entries are looked up under the standard key layout.
  QSettings raw(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"),
                QStringLiteral("ComponentRegistry"));
  // Reads the entry without the viewer's own lookup, so a matching mistake in writing and reading
  // would still show.
  QCOMPARE(raw.value(QStringLiteral("CLSID/%1/InprocServer32").arg(id)).toString(), module);
  // An id that was not registered gives an empty path.
  QVERIFY(viewer::RegisteredModulePath(QStringLiteral("{00000000-0000-0000-0000-000000000000}")).isEmpty());
}

// Registering an id a second time succeeds and the later path wins.
void TestComponentRegistry::reRegisterReplaces() {
  const QString id = QStringLiteral("{replace-me}");
  QVERIFY(viewer::RegisterComponent(id, work_.filePath(QStringLiteral("old.ocx"))));
  QVERIFY(viewer::RegisterComponent(id, work_.filePath(QStringLiteral("new.ocx"))));
  QCOMPARE(viewer::RegisteredModulePath(id), work_.filePath(QStringLiteral("new.ocx")));
}

void TestComponentRegistry::unregisterRemovesEntry() {
  const QString id = QStringLiteral("{remove-me}");
  // A second entry shows that removal takes out the named id and leaves its neighbour.
  const QString other = QStringLiteral("{keep-me}");
  QVERIFY(viewer::RegisterComponent(id, work_.filePath(QStringLiteral("a.ocx"))));
  QVERIFY(viewer::RegisterComponent(other, work_.filePath(QStringLiteral("b.ocx"))));
  QVERIFY(viewer::UnregisterComponent(id));
  QVERIFY(viewer::RegisteredModulePath(id).isEmpty());
  QCOMPARE(viewer::RegisteredModulePath(other), work_.filePath(QStringLiteral("b.ocx")));
}

void TestComponentRegistry::rejectsBadInput_data() {
  QTest::addColumn<QString>("classId");
  QTest::addColumn<QString>("modulePath");
  QTest::newRow("relative path") << QStringLiteral("{rel}") << QStringLiteral("FoxitReader_AX_Pro.ocx");
  QTest::newRow("empty path") << QStringLiteral("{empty}") << QString();
  // Built on the root path so that it is absolute on the platform at hand, which leaves the class
  // id as the one reason for refusal.
  QTest::newRow("empty class id") << QString() << QDir::rootPath() + QStringLiteral("x.ocx");
  QTest::newRow("blank class id") << QStringLiteral("  ") << QDir::rootPath() + QStringLiteral("x.ocx");
}

void TestComponentRegistry::rejectsBadInput() {
  QFETCH(QString, classId);
  QFETCH(QString, modulePath);
  QString error;
  // A refusal must do three things: return false, give a reason, and leave nothing that a later
  // lookup of the same id would find.
  QVERIFY(!viewer::RegisterComponent(classId, modulePath, &error));
  QVERIFY(!error.isEmpty());
  QVERIFY(viewer::RegisteredModulePath(classId).isEmpty());
}

void TestComponentRegistry::livesInUserConfigFolder() {
  QVERIFY(viewer::RegisterComponent(QStringLiteral("{located}"), work_.filePath(QStringLiteral("l.ocx"))));
  // The native location may use backslashes; converting it lets the comparison below work on paths
  // with forward slashes.
  const QString location = QDir::fromNativeSeparators(viewer::RegistryLocation());
#ifdef Q_OS_UNIX
  QCOMPARE(QFileInfo(location).absolutePath(), QDir(configHome_).absoluteFilePath(QStringLiteral("Quorvel")));
  QVERIFY(QFileInfo(location).isFile());
#else
  QVERIFY(location.contains(QStringLiteral("Quorvel")));
#endif
}

// Starts a registry_writer and returns without waiting for it, so that several can run together.
// The caller has to wait before reading the exit code. The changed XDG_CONFIG_HOME applies to the
// child alone; this process keeps its own registry.
QProcess* TestComponentRegistry::startWriter(const QString& configHome, const QString& prefix, int count) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  process->setProcessEnvironment(env);
  process->setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/registry_writer"));
  // The writer gets an id prefix, an entry count and a module path stem. With prefix {writer-3},
  // the eighth entry is read back later as id {writer-3}-7 with a path ending in module.7.
  process->setArguments({prefix, QString::number(count), work_.filePath(QStringLiteral("module"))});
  process->start();
  writers_.push_back(std::move(process));
  return writers_.back().get();
}

void TestComponentRegistry::unwritableRegistryFails() {
#ifdef Q_OS_UNIX
  // A folder where the registry file should be cannot be replaced by a file.
  QTemporaryDir home;
  // mkpath makes the last part a folder too, which blocks the place of the registry file.
  QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Quorvel/ComponentRegistry.conf")));
  QProcess* writer = startWriter(home.path(), QStringLiteral("{blocked}"), 1);
  QVERIFY(writer->waitForFinished(60000));
  QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
  // A normal exit with code 1 and some text on standard error means the writer noticed the failure
  // and reported it, as opposed to crashing or claiming success.
  QCOMPARE(writer->exitCode(), 1);
  QVERIFY(!writer->readAllStandardError().trimmed().isEmpty());
#else
  QSKIP("needs a file-based registry");
#endif
}

// Eight processes add 25 entries each to one registry, so 200 entries must be there at the end. An
// update that read the file, changed it and wrote it back without excluding the others would drop
// some.
void TestComponentRegistry::concurrentWritersKeepEveryEntry() {
  constexpr int kWriters = 8;
  constexpr int kEntriesEach = 25;
  QTemporaryDir home;
  QVERIFY(home.isValid());
  std::vector<QProcess*> started;
  for (int w = 0; w < kWriters; ++w) {
    // All writers are started before the first wait; waiting inside this loop would run them one
    // after another and test nothing about overlap.
    started.push_back(startWriter(home.path(), QStringLiteral("{writer-%1}").arg(w), kEntriesEach));
  }
  for (QProcess* writer : started) {
    QVERIFY(writer->waitForFinished(120000));
    QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
    QVERIFY2(writer->exitCode() == 0, writer->readAllStandardError().constData());
  }
  // Read the result as a plain INI file, outside this process's own cache.
  const QString file = home.filePath(QStringLiteral("Quorvel/ComponentRegistry.conf"));
  QSettings result(file, QSettings::IniFormat);
  QCOMPARE(result.status(), QSettings::NoError);
  for (int w = 0; w < kWriters; ++w) {
    for (int n = 0; n < kEntriesEach; ++n) {
      // Both numbers appear in the id, so a lost entry can be traced to its writer. The path
      // depends on the entry number alone and repeats across writers.
      const QString key = QStringLiteral("CLSID/{writer-%1}-%2/InprocServer32").arg(w).arg(n);
      QCOMPARE(result.value(key).toString(), work_.filePath(QStringLiteral("module.%1").arg(n)));
    }
  }
  QCOMPARE(result.childGroups(), QStringList{QStringLiteral("CLSID")});
  result.beginGroup(QStringLiteral("CLSID"));
  // Together with the lookups above, the exact count shows that there are no extra or misnamed
  // entries.
  QCOMPARE(result.childGroups().size(), kWriters * kEntriesEach);
  // Nothing is left behind by the writers' locking and atomic replacement.
  const QStringList leftovers =
      QDir(home.filePath(QStringLiteral("Quorvel"))).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  // Hidden files are included in the listing, so a forgotten lock or temporary file with a leading
  // dot would be found too.
  QCOMPARE(leftovers, QStringList{QStringLiteral("ComponentRegistry.conf")});
}

QTEST_GUILESS_MAIN(TestComponentRegistry)
#include "tst_viewer_component_registry.moc"
