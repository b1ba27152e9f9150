/*
 * Builds module and fixture paths from folders fixed at compile time, and calls a module's
 * registration entry inside the test process.
 */
#include "module_test_support.h"

#include <QLibrary>

#include "viewer/viewer_dispatch.h"

namespace viewer_test {

QString ModulePath() {
  return QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
}

QString FixturePath(const QString& fileName) { return QStringLiteral(QUORVEL_FIXTURE_DIR "/") + fileName; }

QString FixtureModulePath(const QString& baseName) {
  return FixturePath(baseName + QStringLiteral(QUORVEL_FIXTURE_SUFFIX));
}

std::optional<long> CallRegisterServer(const QString& modulePath, QString* error) {
  QLibrary module(modulePath);
  if (!module.load()) {
    *error = module.errorString();
    return std::nullopt;
  }
  auto entry = reinterpret_cast<viewer::RegisterServerFn>(module.resolve(viewer::kRegisterServerSymbol));
  if (!entry) {
    *error = module.errorString();
    return std::nullopt;
  }
  // The entry's code is passed on unjudged, so a failure code is still a value. QLibrary's
  // destructor does not unload, so the module stays loaded afterwards.
  return entry();
}

}  // namespace viewer_test
