#include "ui/pane_document.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include "text/document_reader.h"
#include "ui/document_loading.h"
#include "ui/pane_filling.h"

namespace ui {

bool LoadIntoPane(QTextEdit& pane, DocumentLoading& loading, const QString& path, QString* plainText,
                  QString* error) {
  DocumentLoading::Loaded result = loading.load(path, pane.font(), error);
  std::unique_ptr<QTextDocument>& loaded = result.document;
  if (!loaded) return false;
  if (plainText) *plainText = std::move(result.plainText);
  if (result.plain) {
    FillPaneInSlices(pane, *loaded, [&loading] { loading.yieldOnce(); });
    return true;
  }
  // Taken over whole: copying a large formatted document into the pane's
  // own would hold the window up for seconds.
  loaded->setParent(&pane);
  ReplacePaneDocument(pane, loaded.release());
  pane.moveCursor(QTextCursor::Start);
  return true;
}

}  // namespace ui
