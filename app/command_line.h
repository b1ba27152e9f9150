#pragma once
// The command line of quorvel: a file to open, one of the options that
// answer without the window, or "translate" and its arguments (the batch
// translation of batch/, which opens no window either). Qt's own options (-style, -platform, ...) are
// handed to Qt; names after "--", and names of existing files, are files and
// never reach Qt, which would otherwise take "-reverse" as its option.

#include <QList>
#include <QStringList>
#include <functional>

namespace app {

enum class CommandLineAction { OpenWindow, ShowHelp, ShowVersion, CheckServices, Translate, UnknownOption };

// Exit code of a command line that cannot be followed.
inline constexpr int kCommandLineError = 2;

struct CommandLine {
  CommandLineAction action = CommandLineAction::OpenWindow;
  // The names given as files, in their order.
  QStringList files;
  // Which arguments Qt is given: the program's name and Qt's own options.
  QList<int> qtArguments;
  // The first option that is neither ours nor Qt's.
  QString unknownOption;
  // "--debug": the engine's and Qt's own messages are shown in every mode.
  bool debug = false;
  // For Translate: the arguments after the word "translate", left to its own parser.
  QStringList translateArguments;
};

// `isFile` tells whether a name is that of an existing file (or folder).
CommandLine ParseCommandLine(const QStringList& arguments,
                             const std::function<bool(const QString&)>& isFile);

QString HelpText();
QString VersionText();
// The message for an option that is neither ours nor Qt's.
QString UnknownOptionText(const QString& option);
// The message for the files past the first, which are not opened.
QString FilesNotOpenedText(const QStringList& notOpened);

}  // namespace app
