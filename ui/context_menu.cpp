#include "ui/context_menu.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QWidget>

namespace ui {

void AttachContextMenu(QWidget* widget, QMenu* menu) {
  // A scroll area reports the position in its viewport's coordinates.
  QWidget* origin = widget;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) origin = area->viewport();
  widget->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                   [menu, origin](const QPoint& pos) { menu->popup(origin->mapToGlobal(pos)); });
}

}  // namespace ui
