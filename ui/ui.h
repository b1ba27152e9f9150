#pragma once
// What ui/ offers: the main window of Quorvel.

#include <QWidget>
#include <memory>

namespace ui {

// Builds the main window `frmmain`; `programFolder` (ending with a separator)
// holds "introduce.pdf". Throws std::exception when the PDF viewer control
// cannot be created.
std::unique_ptr<QWidget> CreateMainWindow(const QString& programFolder);

}  // namespace ui
