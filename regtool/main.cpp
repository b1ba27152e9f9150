// Tamsel: registers the PDF viewer module that lies beside it.

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

#include "messages/message_box.h"
#include "viewer/module_registration.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString path = viewer::OcxPath();
  const viewer::RegistrationResult result = viewer::RegisterViewerModule(path);
  const QString message = viewer::DescribeRegistration(result, path);
  if (result.outcome != viewer::RegistrationOutcome::Registered) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
  }
  // Titled with the tool's own file name, as a box with no title set would be.
  const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  messages::ShowMessage(nullptr, title, message);
  return 0;
}
