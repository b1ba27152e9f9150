#pragma once
// What a person does to the real main window, as real events: a drop of a
// file, a right click in an editor and a click on a menu entry, answers to
// the modal boxes and save dialogs it opens.

#include <QtTest>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include "tests/support/waits.h"

namespace testsupport {

// Drops `path` on the middle of `window`.
inline void DropFile(QWidget* window, const QString& path) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  const QPoint at(window->width() / 2, window->height() / 2);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &move);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
  QVERIFY(drop.isAccepted());
}

// A right click in `editor`, then a left click on the enabled entry named
// `entry` of the window's context menu "pm1".
inline void ClickContextEntry(QWidget* window, QAbstractScrollArea* editor, const char* entry) {
  QVERIFY(editor);
  const QPoint at = editor->viewport()->mapTo(window, QPoint(40, 20));
  QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
  auto* menu = window->findChild<QMenu*>(QStringLiteral("pm1"));
  QVERIFY(menu);
  QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), kWaitMs);
  QAction* action = menu->findChild<QAction*>(QLatin1String(entry));
  QVERIFY(action);
  QVERIFY(QTest::qWaitForWindowExposed(menu->windowHandle()));
  QVERIFY2(action->isEnabled(), entry);
  QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
  QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), kWaitMs);
}

// Answers each modal box while it lives: a save dialog with `path` (the
// folder chosen, the name typed, "保存" clicked), a message box with Yes or
// OK, keeping its text.
class ModalAnswerer : public QObject {
 public:
  explicit ModalAnswerer(QString path) : path_(std::move(path)) { answerSoon(); }
  QStringList notices;
  QString suggestedName;  // what the save dialog offered

 private:
  // A new timer each turn: an answer may itself open the next modal box, and
  // a timer is never delivered again while its own slot still runs.
  void answerSoon() { QTimer::singleShot(50, this, &ModalAnswerer::answer); }

  void answer() {
    answerSoon();
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      answerSaveDialog(dialog);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      notices << box->text();
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      QTest::mouseClick(yes ? yes : box->button(QMessageBox::Ok), Qt::LeftButton);
    }
  }

  void answerSaveDialog(QFileDialog* dialog) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!name || !buttons || !buttons->button(QDialogButtonBox::Save)) return;  // not built yet: next turn
    if (suggestedName.isEmpty()) suggestedName = name->text();
    const QFileInfo target(path_);
    if (dialog->directory() != target.absoluteDir()) dialog->setDirectory(target.absoluteDir());
    if (name->text() != target.fileName()) {
      name->selectAll();
      QTest::keyClicks(name, target.fileName());
    }
    // The path completer's list would take the click otherwise.
    if (QCompleter* completer = name->completer()) completer->popup()->hide();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
  }

  QString path_;
};

}  // namespace testsupport
