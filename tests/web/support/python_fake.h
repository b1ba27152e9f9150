#pragma once
// Starting one of the Python fakes of tests/fake_services as a child process:
// it ends when its standard input closes and prints one JSON line (its
// ports) once it listens.

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <optional>

namespace webtest {

// Starts `script` with `arguments` and returns its first line; nothing, with
// *error set, when it does not come up.
std::optional<QJsonObject> StartPythonFake(QProcess& process, const QString& script,
                                           const QStringList& arguments, QString* error);
// Kills a fake that is still running.
void StopPythonFake(QProcess& process);

}  // namespace webtest
