#pragma once
// Filling the rich-text pane `redt1`.

#include <QString>

class QTextEdit;

namespace ui {

class DocumentLoading;

// Reads a TXT or RTF file into the pane, off the window's thread. On failure
// the pane stays as it was and *error says why.
// *plainText gets the loaded text, CR LF between lines.
bool LoadIntoPane(QTextEdit& pane, DocumentLoading& loading, const QString& path, QString* plainText,
                  QString* error);

}  // namespace ui
