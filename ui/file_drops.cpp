/*
 * Picks the local files out of a drag's URLs and settles its drop action.
 */
#include "ui/file_drops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace ui {

QStringList LocalFiles(const QMimeData* mime) {
  QStringList paths;
  if (!mime) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

bool IsFileDrag(const QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      // Enter and move events derive from QDropEvent too, so one cast serves all three.
      return !LocalFiles(static_cast<const QDropEvent*>(event)->mimeData()).isEmpty();
    default:
      return false;
  }
}

bool AcceptAsCopy(QDropEvent* event) {
  if (!(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return false;
  }
  // The proposed action may be a move, so copy is set before accepting.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

}  // namespace ui
