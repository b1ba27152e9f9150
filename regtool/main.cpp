// Tamsel: registers the PDF viewer module that lies beside it.

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

#include "app/message_box.h"
#include "app/viewer_registration.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString path = app::OcxPath();
  const app::RegistrationResult result = app::RegisterViewerModule(path);
  const QString message = app::DescribeRegistration(result, path);
  if (result.outcome != app::RegistrationOutcome::Registered) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
  }
  // Titled with the tool's own file name, as a box with no title set would be.
  const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  app::ShowMessage(nullptr, title, message);
  return 0;
}
