// Helper process for the registry tests: registers `count` class ids
// "<prefix>-<n>" (each to "<modulePath>.<n>") and exits 0 when every write
// was confirmed; otherwise prints the error and exits 1.
// Usage: registry_writer <prefix> <count> <absolute module path>

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "viewer/component_registry.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) return 2;
  const int count = args.at(2).toInt();
  for (int n = 0; n < count; ++n) {
    QString error;
    const QString classId = QStringLiteral("%1-%2").arg(args.at(1)).arg(n);
    if (!viewer::RegisterComponent(classId, QStringLiteral("%1.%2").arg(args.at(3)).arg(n), &error)) {
      std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
