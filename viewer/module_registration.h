#pragma once
// Registration of the PDF viewer module, shared by Quorvel and Tamsel: the
// module is loaded from the program folder and registers itself.

#include <QString>

namespace viewer {

enum class RegistrationOutcome {
  Registered,          // the entry ran and reported success
  RegistrationFailed,  // the entry ran and reported failure
  MissingFile,
  NotLoadable,
  NoEntry,
};

struct RegistrationResult {
  RegistrationOutcome outcome = RegistrationOutcome::MissingFile;
  long code = 0;   // the entry's return code, when it ran
  QString detail;  // loader message, when there is one
};

// The folder of the running program, ending with a separator.
QString ProgramFolder();
// Program folder + "FoxitReader_AX_Pro.ocx".
QString OcxPath();

// Loads the module, calls its "DllRegisterServer" and unloads it again.
RegistrationResult RegisterViewerModule(const QString& path);
// True when the registration entry was found and called, whatever it returned.
bool RegisterViewerControl(const QString& path);
// One line for the user, in Chinese, saying what happened.
QString DescribeRegistration(const RegistrationResult& result, const QString& path);

}  // namespace viewer
