#include "ui/result_editor.h"

#include <QFont>

namespace ui {

namespace {
const QColor kPaper(249, 248, 238);
const QColor kCurrentLine(157, 255, 255);

QFont EditorFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                    QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC")});
  // QScintilla sizes its styles in points; 10 pt is 13 pixels at 96 dpi.
  font.setPointSize(10);
  return font;
}
}  // namespace

ResultEditor::ResultEditor(QWidget* parent) : QsciScintilla(parent) {
  setUtf8(true);
  setEolMode(EolWindows);
  const QFont font = EditorFont();
  setFont(font);
  setMarginsFont(font);
  setMarginWidth(1, 0);
  // Room above and below for ideographs, which stand taller than the Latin face.
  setExtraAscent(3);
  setExtraDescent(1);
  setPaper(kPaper);
  setColor(Qt::black);
  setCaretLineVisible(true);
  setCaretLineBackgroundColor(kCurrentLine);
  setCaretForegroundColor(QColor(Qt::darkBlue));
  SendScintilla(SCI_SETHSCROLLBAR, 0L);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWrapMode(WrapWord);
  setTabIndents(false);
  setEdgeMode(EdgeNone);
}

void ResultEditor::clearAll() {
  clear();
  markerDeleteAll();
  SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void ResultEditor::replaceAll(const QString& text) {
  beginUndoAction();
  selectAll();
  replaceSelectedText(text);
  endUndoAction();
}

void ResultEditor::addLine(const QString& line) {
  // Like adding to a list of lines: the first line needs no break before it.
  append(text().isEmpty() ? line : QStringLiteral("\r\n") + line);
}

QString ResultEditor::textWithCrLf() const { return text(); }

}  // namespace ui
