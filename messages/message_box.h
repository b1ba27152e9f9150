#pragma once
// Modal message boxes, with a switch for unattended runs.
//
// When the environment variable QUORVEL_AUTOMATION is set, a message box is
// not shown: its title and text go to standard output as one line
// "message-box: <title>: <text>" and it counts as answered. Scripts and tests
// use this to run the real programs without a person at the screen.

#include <QString>

class QWidget;

namespace messages {

// The title of the program's message boxes, and its name.
inline constexpr char kApplicationTitle[] = "Quorvel";

bool AutomationMode();
// True when QUORVEL_AUTOMATION is "quit-after-show": the program ends as soon
// as its window is shown.
bool QuitAfterShow();

void ShowMessage(QWidget* parent, const QString& title, const QString& text);

}  // namespace messages
