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
  // Empties the editor for a new result as one undoable edit: one undo brings
  // back what it held, also after results have been put in its place.
  void clearForNewResult();
  // Selects everything and replaces it by `text` as one undoable edit. A NUL
  // is shown as "␀"; the view stays where it was, the caret goes to the start.
  // Until the user edits, successive replacements (a result still being
  // written) and the clear before them stay one edit.
  void replaceAll(const QString& text);
  void addLine(const QString& line);
  // Adds text at the end as one undoable edit; the caret, the selection, the
  // view and the earlier undo history stay.
  void appendText(const QString& text);
  // The editor's text with CR LF line ends.
  QString textWithCrLf() const;
  // Counts the changes of the text.
  quint64 revision() const { return revision_; }
  // True when the text at that place is coloured as the current line's.
  bool isCurrentLineTextMarked(int line, int index) const;

 private:
  void markCurrentLine();
  // An edit of ours: it does not count as the user's.
  template <typename Edit>
  void ownEdit(Edit edit);

  quint64 revision_ = 0;
  bool ownEditRunning_ = false;
  // The last undoable edit is a clear or replacement of ours that the user
  // has not touched since.
  bool resultEditOnTop_ = false;
};

}  // namespace ui
