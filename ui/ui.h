#pragma once
// What ui/ offers: the main window of Quorvel.

#include <QWidget>
#include <memory>

namespace ui {

// Builds the main window `frmmain`. Throws std::exception when the PDF viewer
// control cannot be created.
std::unique_ptr<QWidget> CreateMainWindow();

}  // namespace ui
