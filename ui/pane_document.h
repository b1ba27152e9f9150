#pragma once
// Filling the pane of the "其他文档" tab with a document file.

#include <QString>
#include <functional>

class QTextDocument;

namespace ui {

class DocumentLoading;
class PaneViews;

// Reads a TXT or RTF file into the pane, off the window's thread: an RTF
// file into the rich-text view, a TXT into the plain-text view. On failure
// the pane stays as it was and *error says why. *plainText gets the loaded
// text, CR LF between lines, as soon as it is decoded: a TXT's document
// follows while the event loop goes on. `shown` hears of each document the
// pane shows for the file that holds exactly that text.
bool LoadIntoPane(PaneViews& pane, DocumentLoading& loading, const QString& path, QString* plainText,
                  QString* error, const std::function<void(const QTextDocument*)>& shown);

}  // namespace ui
