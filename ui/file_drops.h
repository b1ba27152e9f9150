#pragma once
// What the window takes from a drag: local files, as a copy.

#include <QStringList>

class QDropEvent;
class QEvent;
class QMimeData;

namespace ui {

// The local files a drag carries; empty for anything else.
QStringList LocalFiles(const QMimeData* mime);

// True for a drag event (enter, move, drop) that carries local files.
bool IsFileDrag(const QEvent* event);

// Accepts a drag or drop as a copy, never as a move: a source that deletes
// after a move would lose the user's file. False (and the event ignored)
// when the source does not allow a copy.
bool AcceptAsCopy(QDropEvent* event);

}  // namespace ui
