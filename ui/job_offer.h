#pragma once
// An offer the user may take or leave: a question box that waits for
// nobody. It is not modal and runs in no event loop of its own, so that the
// window (and a job) go on while it is open. In automation mode it is also
// written to standard output as message boxes are.

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace ui {

// Shows `text` with a button `takeCaption` (the default) and "不用了";
// `take` runs when the first is pressed. The box deletes itself when closed.
QMessageBox* ShowOffer(QWidget* parent, const QString& text, const QString& takeCaption, std::function<void()> take);

}  // namespace ui
