#pragma once
// Whole-file reads and writes for tests that damage files on purpose.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace testsupport
