#pragma once
// A scratch program folder for running the real programs: copies of the
// binaries and of whatever module a case needs, its own per-user settings
// folder, and a working directory elsewhere.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

struct ProgramRun {
  int exitCode = -1;
  bool crashed = false;
  QString out;
  QString err;
  // Lines "message-box: <title>: <text>" printed in automation mode.
  QStringList messageBoxes() const;
  bool windowShown() const;
};

class ProgramFolder {
 public:
  ProgramFolder();
  bool isValid() const { return dir_.isValid() && cwd_.isValid(); }
  QString path() const { return dir_.path(); }
  QString filePath(const QString& name) const { return dir_.filePath(name); }
  QString configHome() const { return dir_.filePath(QStringLiteral("config")); }

  // Copies `source` into the folder under `name`.
  bool install(const QString& source, const QString& name);
  // Copies a program of the build's program folder.
  bool installProgram(const QString& program) { return install(BuiltProgram(program), program); }
  bool writeFile(const QString& name, const QByteArray& bytes);

  // Runs a program of this folder from another working directory, headless,
  // in automation mode, with this folder's settings.
  ProgramRun run(const QString& program, const QString& automation = QStringLiteral("1"),
                 int timeoutMs = 120000) const;

  // The module path the component registry of this folder's settings holds.
  QString registeredModule() const;
  // Registers `modulePath` for the viewer class in this folder's settings.
  bool preRegister(const QString& modulePath) const;

  static QString BuiltProgram(const QString& name);
  static QString Fixture(const QString& name);

 private:
  QTemporaryDir dir_;
  QTemporaryDir cwd_;
};

}  // namespace testsupport
