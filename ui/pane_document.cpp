#include "ui/pane_document.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include "text/document_reader.h"

namespace ui {

bool LoadIntoPane(QTextEdit& pane, const QString& path, QString* error) {
  QTextDocument loaded;
  loaded.setDefaultFont(pane.font());
  const text::DocumentLoadResult result = text::LoadDocumentFile(path, loaded);
  if (!result.ok) {
    if (error) *error = result.error;
    return false;
  }
  pane.clear();
  QTextCursor(pane.document()).insertFragment(QTextDocumentFragment(&loaded));
  pane.moveCursor(QTextCursor::Start);
  return true;
}

void SetPanePlainText(QTextEdit& pane, const QString& text) {
  // The document keeps paragraphs, not line-end characters.
  QString paragraphs = text;
  paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  pane.setPlainText(paragraphs);
}

}  // namespace ui
