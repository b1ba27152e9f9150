#pragma once
// Shared by the module tests: where the built module and the fixtures are,
// and calling a module's registration entry.

#include <QString>
#include <optional>

namespace viewer_test {

// The real module in the program folder.
QString ModulePath();
// A fixture from the build's fixtures folder, e.g. FixturePath("garbage.ocx").
QString FixturePath(const QString& fileName);
// A fixture module by base name, with the platform's module suffix.
QString FixtureModulePath(const QString& baseName);

// Loads the module and calls its "DllRegisterServer". The entry's result, or
// nothing (with *error set) when the module does not load or lacks it.
std::optional<long> CallRegisterServer(const QString& modulePath, QString* error);

}  // namespace viewer_test
