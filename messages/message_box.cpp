/*
 * Shows a modal message, or in an unattended run prints it and returns at once.
 */
#include "messages/message_box.h"

#include <QMessageBox>
#include <cstdio>

namespace messages {

namespace {
QByteArray AutomationValue() { return qgetenv("QUORVEL_AUTOMATION"); }
}  // namespace

// A variable that is set but empty counts as off.
bool AutomationMode() { return !AutomationValue().isEmpty(); }

bool QuitAfterShow() { return AutomationValue() == "quit-after-show"; }

void ShowMessage(QWidget* parent, const QString& title, const QString& text) {
  if (AutomationMode()) {
    const QByteArray line = QStringLiteral("message-box: %1: %2\n").arg(title, text).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Output to a pipe is buffered, so without the flush a waiting script could miss the line.
    std::fflush(stdout);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace messages
