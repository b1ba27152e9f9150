#pragma once
// Files dropped anywhere on the window go to the window's own drop handling,
// also over the editors, which would otherwise take a file's name as text.
// Text dragged onto an editor stays the editor's business.

#include <QObject>
#include <QStringList>

class QDropEvent;
class QMimeData;
class QWidget;

namespace ui {

// The local files a drag carries; empty for anything else.
QStringList LocalFiles(const QMimeData* mime);

// Accepts a drag or drop of local files as a copy, never as a move: a source
// that deletes after a move would lose the user's file. False (and the event
// ignored) when it carries no files or the source does not allow a copy.
bool AcceptFilesAsCopy(QDropEvent* event);

// Sends the file drags that reach a widget on to `window`.
class FileDropRouter : public QObject {
 public:
  explicit FileDropRouter(QWidget* window);
  // `widget` keeps its own drops of anything but files.
  void route(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
};

}  // namespace ui
