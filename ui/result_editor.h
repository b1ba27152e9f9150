#pragma once
// The result editor `syndtr1`: a QScintilla editor with the few whole-text
// operations the translation side needs.

#include <Qsci/qsciscintilla.h>

namespace ui {

class ResultEditor : public QsciScintilla {
  Q_OBJECT
 public:
  explicit ResultEditor(QWidget* parent = nullptr);

  // Removes the text, the marks and the undo and redo history.
  void clearAll();
  // Selects everything and replaces it by `text` as one undoable edit. A NUL
  // is shown as "␀"; the view stays where it was, the caret goes to the start.
  void replaceAll(const QString& text);
  void addLine(const QString& line);
  // Adds text at the end as one undoable edit; the caret, the selection, the
  // view and the earlier undo history stay.
  void appendText(const QString& text);
  // The editor's text with CR LF line ends.
  QString textWithCrLf() const;
  // True when the text at that place is coloured as the current line's.
  bool isCurrentLineTextMarked(int line, int index) const;

 private:
  void markCurrentLine();
};

}  // namespace ui
