#include "ui/pane_filling.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <optional>

#include "text/document_reader.h"
#include "text/rtf_reader.h"

namespace ui {

namespace {

// Appends the next slice at the cursor; false once all is written.
using WriteSlice = std::function<bool(QTextCursor&)>;

// The next slice of text to append, each paragraph but the document's first
// led by '\n' (a new paragraph when inserted); nothing once all is given.
using NextSlice = std::function<std::optional<QString>()>;

// Slices of a text whose paragraphs are separated by '\n': each slice after
// the first starts at a '\n'.
NextSlice SlicesOf(const QString& text) {
  return [&text, from = qsizetype(0), done = false]() mutable -> std::optional<QString> {
    if (done) return std::nullopt;
    qsizetype end = from;
    for (int lines = 1;; ++lines) {
      const qsizetype separator = text.indexOf(u'\n', end + 1);
      if (separator < 0) {
        end = text.size();
        break;
      }
      end = separator;
      if (lines >= kPaneSliceLines || end - from >= kPaneSliceCharacters) break;
    }
    QString slice = text.mid(from, end - from);
    done = end >= text.size();
    from = end;
    return slice;
  };
}

// Roughly how tall the pane would lay a text out, in pixels: its lines plus
// the extra lines its wrapping adds.
double EstimatedHeight(const QFont& font, qsizetype lines, qsizetype characters, int wrapWidth) {
  const QFontMetricsF metrics(font);
  const double charactersPerLine = std::max(1.0, wrapWidth / std::max(1.0, metrics.averageCharWidth()));
  return (double(lines) + double(characters) / charactersPerLine) * metrics.lineSpacing();
}

// The pane's text width: its viewport's, worked out from the pane's own size
// since a pane in a hidden tab has not laid its viewport out yet.
int WrapWidth(const QTextEdit& pane) {
  const QScrollBar* bar = pane.verticalScrollBar();
  const int barWidth = pane.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : bar->sizeHint().width();
  return std::max(100, pane.contentsRect().width() - barWidth);
}

void Fill(QTextEdit& pane, const QFont& font, qsizetype lines, qsizetype characters, const WriteSlice& writeSlice,
          const std::function<void()>& betweenSlices) {
  auto* created = new QTextDocument(&pane);
  const QPointer<QTextDocument> document = created;
  document->setDefaultFont(font);
  // Nothing to undo in a document just opened.
  document->setUndoRedoEnabled(false);
  ReplacePaneDocument(pane, created);
  // Laid out again step by step, as a new width makes QTextEdit do, a
  // document past about 2^23 pixels never finishes and holds the window for
  // good; laid out as it arrives it is fine. So a tall document keeps the
  // width it was filled at, whatever the window's size does later.
  const int wrapWidth = WrapWidth(pane);
  if (EstimatedHeight(font, lines, characters, wrapWidth) > kTallPanePixels) {
    pane.setLineWrapMode(QTextEdit::FixedPixelWidth);
    pane.setLineWrapColumnOrWidth(wrapWidth);
  }
  // Keystrokes meanwhile would land among the slices.
  const auto restoreReadOnly = qScopeGuard([&pane, wasReadOnly = pane.isReadOnly()] { pane.setReadOnly(wasReadOnly); });
  pane.setReadOnly(true);
  QTextCursor end(created);
  for (;;) {
    end.movePosition(QTextCursor::End);
    if (!writeSlice(end)) break;
    betweenSlices();
    // Another document took the pane meanwhile: this one is gone or unseen.
    if (!document || pane.document() != document) return;
  }
  document->setUndoRedoEnabled(true);
  pane.moveCursor(QTextCursor::Start);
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

void FillPaneWithText(QTextEdit& pane, const QString& text, const std::function<void()>& betweenSlices) {
  // The document keeps paragraphs, not line-end characters.
  QString paragraphs = text;
  paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Looking one slice ahead tells whether the one written was the last.
  NextSlice slices = SlicesOf(paragraphs);
  std::optional<QString> next = slices();
  const WriteSlice write = [&slices, &next](QTextCursor& end) {
    if (next) end.insertText(*next);
    next = slices();
    return next.has_value();
  };
  Fill(pane, pane.document()->defaultFont(), paragraphs.count(u'\n') + 1, paragraphs.size(), write, betweenSlices);
}

void FillPaneWithRtf(QTextEdit& pane, text::RtfWriter& writer, const std::function<void()>& betweenSlices) {
  const QFont font = pane.document()->defaultFont();
  const qsizetype blocks = writer.paragraphs() + writer.characters() / text::kRichBlockCharacters;
  Fill(pane, font, blocks, writer.characters(), [&writer](QTextCursor& end) {
    return writer.writeSome(end, kPaneSliceCharacters, kPaneSliceRuns);
  }, betweenSlices);
}

}  // namespace ui
