/*
 * Runs a Python script as a child process for the caller's QProcess: starting blocks until one
 * line of JSON has arrived, and stopping kills what still runs.
 */
#include "python_fake.h"

#include <QJsonDocument>
#include <QStandardPaths>

namespace webtest {

std::optional<QJsonObject> StartPythonFake(QProcess& process, const QString& script,
                                           const QStringList& arguments, QString* error) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) {
    *error = QStringLiteral("python3 not found");
    return std::nullopt;
  }
  // Only standard error goes to the test's own output; standard output stays readable here for the
  // ports line.
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(python, QStringList{script, QStringLiteral("--exit-on-stdin-eof")} + arguments);
  if (!process.waitForStarted(10000)) {
    *error = process.errorString();
    return std::nullopt;
  }
  // Data can arrive as half a line, so this waits for a whole one; the 10 seconds hold for each
  // wait, not for the sum.
  while (!process.canReadLine()) {
    if (!process.waitForReadyRead(10000)) {
      *error = QStringLiteral("no ports line from ") + script;
      return std::nullopt;
    }
  }
  return QJsonDocument::fromJson(process.readLine()).object();
}

void StopPythonFake(QProcess& process) {
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(5000);
  }
}

}  // namespace webtest
