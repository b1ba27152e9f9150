#include "app/startup.h"

#include <QFileInfo>
#include <QTimer>
#include <exception>
#include <memory>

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

}  // namespace

int RunQuorvel(int argc, char** argv) {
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
  return application.exec();
}

}  // namespace app
