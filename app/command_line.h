#pragma once
// The command line of quorvel: a file to open, or one of the options that
// answer without the window.

#include <QStringList>

namespace app {

enum class CommandLineAction { OpenWindow, ShowHelp, ShowVersion, CheckServices };

CommandLineAction ActionOf(const QStringList& arguments);

QString HelpText();
QString VersionText();

}  // namespace app
