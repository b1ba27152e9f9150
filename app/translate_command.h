#pragma once
// `quorvel translate …`: the batch translation of batch/ without a window.

#include <QStringList>

namespace app {

// `arguments` are those after "translate"; `qtArgc`/`qtArgv` Qt's own
// options. Returns the process's exit code.
int RunTranslateCommand(const QStringList& arguments, int& qtArgc, char** qtArgv);

}  // namespace app
