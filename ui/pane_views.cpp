#include "ui/pane_views.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

namespace ui {

PaneViews::PaneViews(QTextEdit* rich, QPlainTextEdit* plain, QWidget* parent)
    : QStackedWidget(parent), rich_(rich), plain_(plain) {
  addWidget(rich_);
  addWidget(plain_);
  setCurrentWidget(rich_);
}

bool PaneViews::showsPlain() const { return currentWidget() == plain_; }

QTextDocument* PaneViews::document() const { return showsPlain() ? plain_->document() : rich_->document(); }

void PaneViews::showRich() { setCurrentWidget(rich_); }

void PaneViews::showPlain(QTextDocument* document) {
  const QPointer<QTextDocument> old = plain_->document();
  document->setParent(plain_);
  plain_->setDocument(document);
  plain_->setReadOnly(false);
  // The view keeps only its own documents.
  if (old && old != document && old->parent() == plain_) delete old.data();
  plain_->moveCursor(QTextCursor::Start);
  setCurrentWidget(plain_);
}

namespace {

QTextDocument* EmptyPlainDocument(const QFont& font) {
  auto* document = new QTextDocument;
  document->setDocumentLayout(new QPlainTextDocumentLayout(document));
  document->setDefaultFont(font);
  return document;
}

}  // namespace

const QTextDocument* PaneViews::showPlainPlaceholder() {
  QTextDocument* placeholder = EmptyPlainDocument(plain_->font());
  showPlain(placeholder);
  // Keystrokes now would be lost when the document comes.
  plain_->setReadOnly(true);
  return placeholder;
}

bool PaneViews::replacePlaceholder(const QTextDocument* placeholder, std::unique_ptr<QTextDocument> document) {
  // Cleared, pasted into or replaced by another document meanwhile: the
  // user's pane stays.
  if (!showsPlain() || plain_->document() != placeholder || !placeholder->isEmpty()) return false;
  showPlain(document.release());
  return true;
}

void PaneViews::copy() {
  if (showsPlain())
    plain_->copy();
  else
    rich_->copy();
}

void PaneViews::paste() {
  if (showsPlain())
    plain_->paste();
  else
    rich_->paste();
}

void PaneViews::selectAll() {
  if (showsPlain())
    plain_->selectAll();
  else
    rich_->selectAll();
}

void PaneViews::clear() {
  if (!showsPlain()) {
    rich_->clear();
    return;
  }
  // A new document: one still being made for the view no longer comes.
  showPlain(EmptyPlainDocument(plain_->font()));
}

}  // namespace ui
