#pragma once
// The application object. An exception that escapes an event handler is
// reported in a message box with its text, and the program goes on.

#include <QApplication>

namespace app {

class QuorvelApplication : public QApplication {
  Q_OBJECT
 public:
  QuorvelApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // Shows the standard exception report for `what`.
  static void ReportException(const QString& what);
};

}  // namespace app
