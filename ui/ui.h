#pragma once
// What ui/ offers: the main window of Quorvel.

#include <QWidget>
#include <memory>

namespace ui {

// Builds the main window `frmmain`; `programFolder` (ending with a separator)
// holds "introduce.pdf". Throws std::exception when the PDF viewer control
// cannot be created.
std::unique_ptr<QWidget> CreateMainWindow(const QString& programFolder);

// Takes `paths` into the main window as if they had been dropped on it (only
// the first counts). A document that cannot be read throws, as a drop does.
void DropFilesOn(QWidget& mainWindow, const QStringList& paths);

// Shows a note in the main window's status line for a few seconds.
void ShowStatusMessage(QWidget& mainWindow, const QString& message);

}  // namespace ui
