#include "ui/result_editor.h"

#include <QFont>

namespace ui {

namespace {
const QColor kPaper(249, 248, 238);
const QColor kCurrentLine(157, 255, 255);
const QColor kCurrentLineText(0, 0, 128);  // navy
// Scintilla leaves indicators from 8 up to its containers.
constexpr int kCurrentLineIndicator = 8;
// The editor takes text as a C string; a NUL would end it there.
constexpr QChar kNulMark(0x2400);  // ␀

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
  // No annotations here; shown, they make the editor wrap every line the
  // moment it is put (0.13 s for a result of 290 lines of 60 characters)
  // instead of the lines in view, and the others while the window is idle.
  setAnnotationDisplay(AnnotationHidden);
  setTabIndents(false);
  setEdgeMode(EdgeNone);
  // The current line's text is navy: an indicator that colours text, moved
  // with the caret.
  indicatorDefine(TextColorIndicator, kCurrentLineIndicator);
  setIndicatorForegroundColor(kCurrentLineText, kCurrentLineIndicator);
  connect(this, &QsciScintilla::cursorPositionChanged, this, &ResultEditor::markCurrentLine);
  connect(this, &QsciScintilla::textChanged, this, &ResultEditor::markCurrentLine);
  connect(this, &QsciScintilla::textChanged, this, [this] {
    ++revision_;
    if (!ownEditRunning_) resultEditOnTop_ = false;
  });
}

template <typename Edit>
void ResultEditor::ownEdit(Edit edit) {
  ownEditRunning_ = true;
  edit();
  ownEditRunning_ = false;
}

void ResultEditor::markCurrentLine() {
  int line = 0;
  int index = 0;
  getCursorPosition(&line, &index);
  SendScintilla(SCI_SETINDICATORCURRENT, kCurrentLineIndicator);
  SendScintilla(SCI_INDICATORCLEARRANGE, 0L, SendScintilla(SCI_GETLENGTH));
  const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
  SendScintilla(SCI_INDICATORFILLRANGE, start, SendScintilla(SCI_GETLINEENDPOSITION, line) - start);
}

bool ResultEditor::isCurrentLineTextMarked(int line, int index) const {
  const long position = positionFromLineIndex(line, index);
  const long mask = SendScintilla(SCI_INDICATORALLONFOR, position);
  return (mask >> kCurrentLineIndicator) & 1;
}

void ResultEditor::clearAll() {
  clear();
  markerDeleteAll();
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  resultEditOnTop_ = false;
}

void ResultEditor::clearForNewResult() {
  markerDeleteAll();
  // An empty editor records no edit, and there is nothing to bring back.
  if (SendScintilla(SCI_GETLENGTH) == 0) {
    resultEditOnTop_ = false;
    return;
  }
  ownEdit([this] {
    beginUndoAction();
    selectAll();
    removeSelectedText();
    endUndoAction();
  });
  resultEditOnTop_ = true;
}

void ResultEditor::replaceAll(const QString& text) {
  QString shown = text;
  shown.replace(QChar(0), kNulMark);
  // Nothing to replace records no edit; an edit of ours below stays on top.
  if (shown.isEmpty() && SendScintilla(SCI_GETLENGTH) == 0) return;
  // The reader keeps the place they scrolled to (the top of a new result);
  // replacing would otherwise leave the view at the end of the text.
  const int firstLine = firstVisibleLine();
  ownEdit([&] {
    // The edit of ours on top is taken back first, so that one undo leads
    // to what the editor held before the first of them.
    if (resultEditOnTop_ && isUndoAvailable()) undo();
    beginUndoAction();
    selectAll();
    replaceSelectedText(shown);
    endUndoAction();
  });
  resultEditOnTop_ = true;
  setCursorPosition(0, 0);
  setFirstVisibleLine(firstLine);
}

void ResultEditor::appendText(const QString& text) {
  QString shown = text;
  shown.replace(QChar(0), kNulMark);
  const QByteArray bytes = shown.toUtf8();
  // Not append(): that also empties the undo history.
  SendScintilla(SCI_APPENDTEXT, bytes.size(), bytes.constData());
}

void ResultEditor::addLine(const QString& line) {
  // Like adding to a list of lines: the first line needs no break before it.
  append(text().isEmpty() ? line : QStringLiteral("\r\n") + line);
}

QString ResultEditor::textWithCrLf() const { return text(); }

}  // namespace ui
