#pragma once
// The pane of the "其他文档" tab, in two views: `redt1`, a rich-text editor
// for RTF documents and whatever the user types or pastes, and a plain-text
// editor for TXT documents and RTF documents too large for the rich-text
// editor (shown in their formats). The plain-text view lays out only the paragraphs
// it shows, so a document of millions of lines leaves the window live;
// QTextEdit lays a whole document out and cannot hold one taller than about
// 2^23 pixels. One view is shown at a time, and the pane's commands and text
// are the shown view's.

#include <QStackedWidget>

class QPlainTextEdit;
class QTextDocument;
class QTextEdit;

namespace ui {

class PaneViews : public QStackedWidget {
  Q_OBJECT
 public:
  // Both views become children of the pane.
  PaneViews(QTextEdit* rich, QPlainTextEdit* plain, QWidget* parent = nullptr);

  QTextEdit* rich() const { return rich_; }
  QPlainTextEdit* plain() const { return plain_; }
  bool showsPlain() const;
  // The shown view's document.
  QTextDocument* document() const;

  void showRich();
  // Shows `document` (given to the pane) in the plain-text view; the view's
  // document before it goes if it was the pane's.
  void showPlain(QTextDocument* document);
  // Shows an empty, read-only plain-text view while the document is made;
  // returns that placeholder document.
  const QTextDocument* showPlainPlaceholder();
  // Puts `document` in place of the placeholder, unless the pane shows
  // something else by now (then `document` goes). True when shown.
  bool replacePlaceholder(const QTextDocument* placeholder, std::unique_ptr<QTextDocument> document);

  void copy();
  void paste();
  void selectAll();
  void clear();

 private:
  QTextEdit* rich_;
  QPlainTextEdit* plain_;
};

}  // namespace ui
