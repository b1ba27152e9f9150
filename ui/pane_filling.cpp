#include "ui/pane_filling.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace ui {

namespace {

// The next slice's text from `block` on, each paragraph but the document's
// first led by '\n' (a new paragraph when inserted); `block` is left at the
// first block not taken.
QString TakeSlice(QTextBlock& block) {
  QString slice;
  int lines = 0;
  while (block.isValid() && lines < kPaneSliceLines && slice.size() < kPaneSliceCharacters) {
    const QString text = block.text();
    if (block.previous().isValid()) slice.append(u'\n');
    slice.append(text);
    lines += 1 + int(text.count(QChar::LineSeparator));
    block = block.next();
  }
  return slice;
}

// Roughly how tall the pane would lay `source` out, in pixels: each block's
// lines plus the extra lines its wrapping adds.
double EstimatedHeight(const QTextDocument& source, int wrapWidth) {
  const QFontMetricsF metrics(source.defaultFont());
  const double charactersPerLine = std::max(1.0, wrapWidth / std::max(1.0, metrics.averageCharWidth()));
  double lines = source.characterCount() / charactersPerLine;
  for (QTextBlock block = source.begin(); block.isValid(); block = block.next())
    lines += 1 + block.text().count(QChar::LineSeparator);
  return lines * metrics.lineSpacing();
}

// The pane's text width: its viewport's, worked out from the pane's own size
// since a pane in a hidden tab has not laid its viewport out yet.
int WrapWidth(const QTextEdit& pane) {
  const QScrollBar* bar = pane.verticalScrollBar();
  const int barWidth = pane.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : bar->sizeHint().width();
  return std::max(100, pane.contentsRect().width() - barWidth);
}

}  // namespace

void ReplacePaneDocument(QTextEdit& pane, QTextDocument* document) {
  const QPointer<QTextDocument> old = pane.document();
  pane.setLineWrapMode(QTextEdit::WidgetWidth);
  pane.setDocument(document);
  // Whatever the pane keeps of its old document goes with it, unless it is
  // someone else's.
  if (old && old != document && old->parent() == &pane) delete old.data();
}

void FillPaneInSlices(QTextEdit& pane, const QTextDocument& source, const std::function<void()>& betweenSlices) {
  auto* document = new QTextDocument(&pane);
  document->setDefaultFont(source.defaultFont());
  // Nothing to undo in a document just opened.
  document->setUndoRedoEnabled(false);
  ReplacePaneDocument(pane, document);
  // Laid out again step by step, as a new width makes QTextEdit do, a
  // document past about 2^23 pixels never finishes and holds the window for
  // good; laid out as it arrives it is fine. So a tall document keeps the
  // width it was filled at, whatever the window's size does later.
  const int wrapWidth = WrapWidth(pane);
  if (EstimatedHeight(source, wrapWidth) > kTallPanePixels) {
    pane.setLineWrapMode(QTextEdit::FixedPixelWidth);
    pane.setLineWrapColumnOrWidth(wrapWidth);
  }
  // Keystrokes meanwhile would land among the slices.
  const auto restoreReadOnly = qScopeGuard([&pane, wasReadOnly = pane.isReadOnly()] { pane.setReadOnly(wasReadOnly); });
  pane.setReadOnly(true);
  QTextCursor end(document);
  for (QTextBlock block = source.begin(); block.isValid();) {
    end.movePosition(QTextCursor::End);
    end.insertText(TakeSlice(block));
    if (block.isValid()) betweenSlices();
  }
  document->setUndoRedoEnabled(true);
  pane.moveCursor(QTextCursor::Start);
}

}  // namespace ui
