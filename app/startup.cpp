#include "app/startup.h"

#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/check_services.h"
#include "app/command_line.h"
#include "app/message_box.h"
#include "app/quorvel_application.h"
#include "app/viewer_registration.h"
#include "ui/ui.h"

namespace app {

namespace {

constexpr int kStartupFailure = 1;

// Ends the program once the window is on screen, for unattended runs.
void QuitOnceShown(QWidget& window) {
  if (!QuitAfterShow()) return;
  QTimer::singleShot(0, &window, [&window] {
    std::printf("window-shown: %s\n", qPrintable(window.windowTitle()));
    std::fflush(stdout);
    QCoreApplication::quit();
  });
}

// The file named on the command line ("Open with" from a file manager): the
// first argument that is not an option, or the one after "--".
QString FileArgument(const QStringList& arguments) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == u"--") return arguments.value(i + 1);
    if (!arguments[i].startsWith(u'-')) return arguments[i];
  }
  return {};
}

// Takes the file as a drop once the window is up; a failure reaches the
// exception report as a bad drop does.
void OpenFileArgument(QWidget& window, const QStringList& arguments) {
  const QString file = FileArgument(arguments);
  if (file.isEmpty()) return;
  const QString path = QFileInfo(file).absoluteFilePath();
  QTimer::singleShot(0, &window, [&window, path] { ui::DropFilesOn(window, {path}); });
}

}  // namespace

int RunQuorvel(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  // Help and version need no display; the check needs no screen.
  switch (ActionOf(arguments)) {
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
      QuorvelApplication application(argc, argv);
      return RunCheckServices();
    }
    case CommandLineAction::OpenWindow:
      break;
  }
  QuorvelApplication application(argc, argv);
  const QString ocxPath = OcxPath();
  if (!QFileInfo::exists(ocxPath)) {
    ShowMessage(nullptr, QLatin1String(kApplicationTitle),
                QStringLiteral("缺少FoxitReader_AX_Pro文件，无法继续"));
    return kStartupFailure;
  }
  RegisterViewerControl(ocxPath);

  std::unique_ptr<QWidget> frmmain;
  try {
    frmmain = ui::CreateMainWindow(ProgramFolder());
  } catch (const std::exception& e) {
    QuorvelApplication::ReportException(QString::fromUtf8(e.what()));
    return kStartupFailure;
  }
  frmmain->show();
  QuitOnceShown(*frmmain);
  OpenFileArgument(*frmmain, application.arguments());
  return application.exec();
}

}  // namespace app
