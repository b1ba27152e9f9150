#pragma once
// What the translation side needs of the main window. The window implements
// it; tests implement it with plain objects.

#include <QString>
#include <cstdint>

namespace text {
class PdfTextSource;
}

namespace web {

class TranslationHost {
 public:
  virtual ~TranslationHost() = default;

  // Result editor.
  virtual QString resultText() const = 0;
  // Changes whenever the editor's text changes: a caller that saw it before
  // knows, without reading a text that may be large, that it is the same.
  virtual quint64 resultRevision() const = 0;
  // Empties it before a new result, as an edit that one undo takes back.
  virtual void clearResult() = 0;
  virtual void putResult(const QString& text) = 0;  // select all + replace, one undoable edit
  virtual bool loadResultLines(const QString& path, QString* error) = 0;
  // Adds text at the end, leaving the user's caret, selection, view and
  // undo history as they are.
  virtual void appendResult(const QString& text) = 0;

  // Rich-text pane; text with CR LF between lines.
  virtual QString paneText() const = 0;
  // The pane's text, or a start of it that holds at least `codePoints` code
  // points and is not blank: a document still being read gives that much
  // before the whole.
  virtual QString paneTextStart(qsizetype codePoints) const {
    Q_UNUSED(codePoints);
    return paneText();
  }
  // Leaves the pane as it was and fills *error (a Chinese message) on failure.
  virtual bool loadPane(const QString& path, QString* error) = 0;

  // Document tabs: 0 "其他文档", 1 "PDF文档".
  virtual void showDocumentTab(int index) = 0;
  // A modal message box titled with the application title.
  virtual void showNotice(const QString& message) = 0;

  // The PDF viewer.
  // False when the viewer cannot open the file; it then keeps its document.
  virtual bool openInViewer(const QString& path) = 0;
  virtual text::PdfTextSource& pdfSource() = 0;

  // Shared state owned by the window.
  virtual QString currentFile() const = 0;
  virtual void setCurrentFile(const QString& path) = 0;
  virtual std::uint8_t activeTranslator() const = 0;
  virtual void setActiveTranslator(std::uint8_t translator) = 0;
};

}  // namespace web
