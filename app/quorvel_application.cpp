/*
 * Sets up the application's names and Qt's Chinese texts, and wraps event delivery so that an
 * escaping exception ends in a message box.
 */
#include "app/quorvel_application.h"

#include <exception>

#include "app/qt_translations.h"
#include "messages/message_box.h"

namespace app {

using messages::kApplicationTitle;

QuorvelApplication::QuorvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QLatin1String(kApplicationTitle));
  setApplicationDisplayName(QLatin1String(kApplicationTitle));
  setOrganizationName(QLatin1String(kApplicationTitle));
  InstallQtChineseTranslations(*this);
}

// Covers exceptions thrown while an event is delivered; code that runs outside the event loop
// needs its own catch.
bool QuorvelApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ReportException(QString::fromUtf8(e.what()));
  } catch (...) {
    ReportException(QStringLiteral("未知错误"));
  }
  // After an exception the event counts as not handled.
  return false;
}

void QuorvelApplication::ReportException(const QString& what) {
  messages::ShowMessage(activeWindow(), QLatin1String(kApplicationTitle), what);
}

}  // namespace app
