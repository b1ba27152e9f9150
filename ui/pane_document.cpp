#include "ui/pane_document.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "ui/document_loading.h"
#include "ui/pane_filling.h"
#include "ui/pane_views.h"
#include "text/rtf_reader.h"

namespace ui {

bool LoadIntoPane(PaneViews& pane, DocumentLoading& loading, const QString& path, QString* plainText,
                  DocumentLoading::Rest* rest, QString* error,
                  const std::function<void(const QTextDocument*)>& shown) {
  const QPointer<PaneViews> guard = &pane;
  // Set once the pane shows the placeholder, before the document can come.
  const auto placeholder = std::make_shared<const QTextDocument*>(nullptr);
  DocumentLoading::Loaded result = loading.load(
      path, pane.plain()->font(), error, [guard, shown, placeholder](std::unique_ptr<QTextDocument> document) {
        if (!guard) return;
        const QTextDocument* made = document.get();
        if (guard->replacePlaceholder(*placeholder, std::move(document)) && shown) shown(made);
      });
  if (!result.ok) return false;
  if (plainText) *plainText = std::move(result.plainText);
  if (rest) *rest = std::move(result.rest);
  if (result.plain) {
    // The text goes on at once; the view shows its document when it is made.
    *placeholder = pane.showPlainPlaceholder();
    if (shown) shown(*placeholder);
    return true;
  }
  if (result.forPlainView) {
    pane.showPlain(result.document.release());
    if (shown) shown(pane.document());
    return true;
  }
  // Taken over whole: copying a large formatted document into the pane's
  // own would hold the window up for seconds.
  QTextEdit& rich = *pane.rich();
  result.document->setParent(&rich);
  ReplacePaneDocument(rich, result.document.release());
  rich.moveCursor(QTextCursor::Start);
  pane.showRich();
  if (shown) shown(rich.document());
  return true;
}

}  // namespace ui
