/*
 * Carries out the host calls on real Qt widgets. The edits to the result editor raise its
 * textChanged signal, which moves the revision, so a caller can tell a changed text without
 * reading it. Reading and loading the pane is left to text/, working on the pane's own document.
 */
#include "test_host.h"

#include <QFile>
#include <QPdfSelection>
#include <QTextCursor>

#include "text/document_reader.h"

namespace webtest {

bool PdfSource::open(const QString& path) {
  // Dropped first, so that after a failed load filePath() is empty and does not name the earlier
  // file.
  path_.clear();
  if (document_.load(path) != QPdfDocument::Error::None) return false;
  path_ = path;
  return true;
}

QString PdfSource::pageText(int pageIndex) { return document_.getAllText(pageIndex).text(); }

TestHost::TestHost() {
  QObject::connect(&result, &QPlainTextEdit::textChanged, [this] { ++resultRevision_; });
}

void TestHost::clearResult() {
  ++clears;
  result.clear();
  result.document()->clearUndoRedoStacks();
}

void TestHost::putResult(const QString& text) {
  ++puts;
  // Inserting over a full selection is one undoable edit; setPlainText() would throw the undo
  // history away.
  QTextCursor cursor(result.document());
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
}

void TestHost::appendResult(const QString& text) {
  // As the window does: at the end, without touching the user's cursor.
  ++appends;
  QTextCursor end(result.document());
  end.movePosition(QTextCursor::End);
  // The editor shows CR LF as one line end; a text document would make two.
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  end.insertText(lines);
}

bool TestHost::loadResultLines(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString();
    return false;
  }
  result.setPlainText(QString::fromUtf8(file.readAll()));
  return true;
}

QString TestHost::paneText() const { return text::DocumentPlainText(*pane.document()); }

bool TestHost::loadPane(const QString& path, QString* error) {
  const text::DocumentLoadResult loaded = text::LoadDocumentFile(path, *pane.document());
  if (!loaded.ok) *error = loaded.error;
  return loaded.ok;
}

bool TestHost::openInViewer(const QString& path) {
  // Recorded before the load, so failed attempts are listed too.
  viewerOpened.append(path);
  return pdf.open(path);
}

}  // namespace webtest
