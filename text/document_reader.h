#pragma once
// Reading a dropped non-PDF document into the rich-text pane: RTF through our
// own reader, anything else as plain text whose encoding is found from the
// bytes. Errors come back as Chinese messages for the user.

#include <QString>
#include <QtGlobal>

class QTextDocument;

namespace text {

struct DocumentLoadResult {
  bool ok = false;
  QString error;
  bool plain = false;  // read as plain text: the document holds no formatting
};

// Larger files are refused rather than read into memory.
inline constexpr qint64 kMaxDocumentBytes = qint64(64) * 1024 * 1024;

// Fills `into` (replacing its content) on success only; on failure `into` is
// left as it was and `error` says why.
DocumentLoadResult LoadDocumentFile(const QString& path, QTextDocument& into);

// The document's text with CR LF between paragraphs and in place of line
// breaks inside a paragraph, as a rich-edit control hands its text out.
QString DocumentPlainText(const QTextDocument& doc);

}  // namespace text
