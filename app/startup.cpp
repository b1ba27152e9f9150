#include "app/startup.h"

#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "app/check_services.h"
#include "app/command_line.h"
#include "app/command_line_output.h"
#include "app/quorvel_application.h"
#include "app/translate_command.h"
#include "messages/message_box.h"
#include "ui/ui.h"
#include "viewer/module_registration.h"

namespace app {

namespace {

constexpr int kStartupFailure = 1;

// Ends the program once the window is on screen, for unattended runs.
void QuitOnceShown(QWidget& window) {
  if (!messages::QuitAfterShow()) return;
  QTimer::singleShot(0, &window, [&window] {
    std::printf("window-shown: %s\n", qPrintable(window.windowTitle()));
    std::fflush(stdout);
    QCoreApplication::quit();
  });
}

// The files named on the command line ("Open with" from a file manager):
// the first is taken as a drop once the window is up, and a failure reaches
// the exception report as a bad drop does. The others are not opened, which
// is said on standard error and in the window's status line.
void OpenFileArguments(QWidget& window, const QStringList& files) {
  if (files.isEmpty()) return;
  const QString path = QFileInfo(files.first()).absoluteFilePath();
  QTimer::singleShot(0, &window, [&window, path] { ui::DropFilesOn(window, {path}); });
  if (files.size() == 1) return;
  const QString notOpened = FilesNotOpenedText(files.mid(1));
  std::fprintf(stderr, "%s\n", notOpened.toUtf8().constData());
  ui::ShowStatusMessage(window, notOpened);
}

}  // namespace

int RunQuorvel(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const CommandLine line =
      ParseCommandLine(arguments, [](const QString& name) { return QFileInfo::exists(name); });
  // Qt is given only its own options: it would take a file named "-reverse"
  // as one, wherever it stands.
  std::vector<char*> qtArgv;
  for (const int index : line.qtArguments) qtArgv.push_back(argv[index]);
  qtArgv.push_back(nullptr);
  int qtArgc = int(qtArgv.size()) - 1;
  // Help and version need no display; the check needs no screen.
  switch (line.action) {
    case CommandLineAction::UnknownOption:
      std::fputs(UnknownOptionText(line.unknownOption).toUtf8().constData(), stderr);
      return kCommandLineError;
    case CommandLineAction::ShowHelp:
      std::fputs(HelpText().toUtf8().constData(), stdout);
      return 0;
    case CommandLineAction::ShowVersion:
      std::fputs(VersionText().toUtf8().constData(), stdout);
      return 0;
    case CommandLineAction::CheckServices: {
#if defined(Q_OS_LINUX)
      if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
      KeepToOwnLines(line.debug);
      QuorvelApplication application(qtArgc, qtArgv.data());
      return RunCheckServices();
    }
    case CommandLineAction::Translate:
      return RunTranslateCommand(line.translateArguments, qtArgc, qtArgv.data());
    case CommandLineAction::OpenWindow:
      break;
  }
  QuorvelApplication application(qtArgc, qtArgv.data());
  const QString ocxPath = viewer::OcxPath();
  if (!QFileInfo::exists(ocxPath)) {
    messages::ShowMessage(nullptr, QLatin1String(messages::kApplicationTitle),
                          QStringLiteral("缺少FoxitReader_AX_Pro文件，无法继续"));
    return kStartupFailure;
  }
  viewer::RegisterViewerControl(ocxPath);

  std::unique_ptr<QWidget> frmmain;
  try {
    frmmain = ui::CreateMainWindow(viewer::ProgramFolder());
  } catch (const std::exception& e) {
    QuorvelApplication::ReportException(QString::fromUtf8(e.what()));
    return kStartupFailure;
  }
  frmmain->show();
  QuitOnceShown(*frmmain);
  OpenFileArguments(*frmmain, line.files);
  return application.exec();
}

}  // namespace app
