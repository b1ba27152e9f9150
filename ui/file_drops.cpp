#include "ui/file_drops.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace ui {

QStringList LocalFiles(const QMimeData* mime) {
  QStringList paths;
  if (!mime) return paths;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

bool AcceptFilesAsCopy(QDropEvent* event) {
  if (LocalFiles(event->mimeData()).isEmpty() || !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

FileDropRouter::FileDropRouter(QWidget* window) : QObject(window), window_(window) {}

void FileDropRouter::route(QWidget* widget) {
  widget->setAcceptDrops(true);
  widget->installEventFilter(this);
}

bool FileDropRouter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      if (LocalFiles(static_cast<QDropEvent*>(event)->mimeData()).isEmpty()) break;
      QCoreApplication::sendEvent(window_, event);
      return true;
    case QEvent::DragLeave:
      // The window may show its veil for this drag; the widget sees it too.
      QCoreApplication::sendEvent(window_, event);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ui
