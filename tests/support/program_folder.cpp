/*
 * Sets up a temporary folder, runs a program from it and collects what the program printed. The
 * settings folder inside it is passed to the program through the environment, and the registry
 * functions open the same file there. A test can therefore register a module before run() and read
 * afterwards what the program left.
 */
#include "tests/support/program_folder.h"

#include "tests/support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>

#include "viewer/viewer_dispatch.h"

namespace testsupport {

namespace {

QString RegistryKey() {
  return QStringLiteral("CLSID/%1/InprocServer32").arg(QLatin1String(viewer::kClassId));
}

// The registry file as the programs see it with XDG_CONFIG_HOME set.
QString RegistryFile(const QString& configHome) {
  return configHome + QStringLiteral("/Quorvel/ComponentRegistry.conf");
}

}  // namespace

QStringList ProgramRun::messageBoxes() const {
  QStringList boxes;
  for (const QString& line : out.split(QLatin1Char('\n'))) {
    // 13 is the length of the prefix, so "message-box: Error: No file" gives "Error: No file".
    if (line.startsWith(QStringLiteral("message-box: "))) boxes << line.mid(13);
  }
  return boxes;
}

bool ProgramRun::windowShown() const { return out.contains(QStringLiteral("window-shown: ")); }

ProgramFolder::ProgramFolder() { QDir(dir_.path()).mkpath(QStringLiteral("config")); }

bool ProgramFolder::install(const QString& source, const QString& name) {
  const QString target = filePath(name);
  // QFile::copy does not overwrite, so an earlier file of this name has to go first.
  QFile::remove(target);
  return QFile::copy(source, target) &&
         QFile::setPermissions(target, QFile::permissions(source) | QFile::ExeOwner);
}

bool ProgramFolder::writeFile(const QString& name, const QByteArray& bytes) {
  return WriteAll(filePath(name), bytes);
}

ProgramRun ProgramFolder::run(const QString& program, const QString& automation,
                              int timeoutMs) const {
  QProcess process;
  // Starts from the caller's environment, so the values inserted below replace inherited ones.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
  env.insert(QStringLiteral("QUORVEL_AUTOMATION"), automation);
  // The pages opened at start must not leave this machine.
  for (const char* name : {"QUORVEL_TRANSLATOR1_URL", "QUORVEL_TRANSLATOR2_URL", "QUORVEL_TRANSLATOR3_URL"})
    env.insert(QLatin1String(name), QStringLiteral("http://127.0.0.1:9"));
  process.setProcessEnvironment(env);
  // A file beside the program cannot be found through a relative path from here.
  process.setWorkingDirectory(cwd_.path());
  process.start(filePath(program), {});
  ProgramRun result;
  if (!process.waitForFinished(timeoutMs)) {
    // The second wait lets the killed process end, so that its status and remaining output can be
    // read. A program killed for running too long is reported as crashed on Unix.
    process.kill();
    process.waitForFinished();
  }
  result.crashed = process.exitStatus() == QProcess::CrashExit;
  result.exitCode = process.exitCode();
  result.out = QString::fromUtf8(process.readAllStandardOutput());
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}

QString ProgramFolder::registeredModule() const {
  QSettings registry(RegistryFile(configHome()), QSettings::IniFormat);
  // Gives an empty string when nothing is registered.
  return registry.value(RegistryKey()).toString();
}

bool ProgramFolder::preRegister(const QString& modulePath) const {
  QSettings registry(RegistryFile(configHome()), QSettings::IniFormat);
  registry.setValue(RegistryKey(), modulePath);
  // Writes the file now, so that status() reports a failed write and a program started next sees
  // the entry.
  registry.sync();
  return registry.status() == QSettings::NoError;
}

QString ProgramFolder::BuiltProgram(const QString& name) {
  return QStringLiteral(QUORVEL_PROGRAM_DIR "/") + name;
}

QString ProgramFolder::Fixture(const QString& name) {
  return QStringLiteral(QUORVEL_FIXTURE_DIR "/") + name;
}

}  // namespace testsupport
