#pragma once

class QMenu;
class QWidget;

namespace ui {

// Shows `menu` where the user asks for the context menu of `widget`.
void AttachContextMenu(QWidget* widget, QMenu* menu);

}  // namespace ui
