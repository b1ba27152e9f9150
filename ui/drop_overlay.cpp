/*
 * A label laid over the covered widget, filled in by showFor() and kept at that widget's size by
 * an event filter.
 */
#include "ui/drop_overlay.h"

#include <QEvent>

namespace ui {

DropOverlay::DropOverlay(QWidget* covered) : QLabel(covered) {
  setObjectName(QStringLiteral("dropOverlay"));
  setAlignment(Qt::AlignCenter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setStyleSheet(QStringLiteral(
      "QLabel#dropOverlay { background: rgba(49, 106, 197, 60); border: 3px dashed #316ac5;"
      " color: #123a7a; font-size: 20px; font-weight: bold; }"));
  hide();
  // A plain child does not follow its parent's size, so the parent's resizes are watched here.
  covered->installEventFilter(this);
}

void DropOverlay::showFor(const QString& fileName) {
  setText(QStringLiteral("松开鼠标，翻译 %1").arg(fileName));
  setGeometry(parentWidget()->rect());
  // Siblings created after this label would otherwise be painted over it.
  raise();
  show();
}

bool DropOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QLabel::eventFilter(watched, event);
}

}  // namespace ui
