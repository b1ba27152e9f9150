#pragma once
// Filling the pane of the "其他文档" tab with a document file.

#include <QString>
#include <functional>

#include "ui/document_loading.h"

class QTextDocument;

namespace ui {

class PaneViews;

// Reads a TXT or RTF file into the pane, off the window's thread: an RTF
// file into the rich-text view (a large one, formats and all, into the
// plain-text view), a TXT into the plain-text view. On failure
// the pane stays as it was and *error says why. *plainText gets the loaded
// text, CR LF between lines, as soon as it is decoded (of a large TXT only
// its start, and *rest is set: DocumentLoading::wholeText gives the rest): a
// TXT's document follows while the event loop goes on. `shown` hears of each
// document the pane shows for the file that holds exactly that text.
bool LoadIntoPane(PaneViews& pane, DocumentLoading& loading, const QString& path, QString* plainText,
                  DocumentLoading::Rest* rest, QString* error,
                  const std::function<void(const QTextDocument*)>& shown);

}  // namespace ui
