/*
 * Lets the translation commands run without the program's window. Calls through the host interface
 * act on public widgets or are added to public lists, so a test sets the input directly and
 * compares afterwards what was done. The counters show a repeated edit even where the text ends up
 * the same. The PDF source has to be opened before its pages can be read.
 */
#pragma once
// The window side of the translation code made of plain widgets: a plain-text
// result editor, a rich-text pane read by text/, a PDF source over
// QPdfDocument, and records of notices, tabs and viewer calls.

#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>

#include "text/text.h"
#include "web/translation_host.h"

namespace webtest {

class PdfSource : public text::PdfTextSource {
 public:
  bool open(const QString& path);
  QString filePath() override { return path_; }
  int pageCount() override { return document_.pageCount(); }
  QString pageText(int pageIndex) override;
  void member18(bool) override {}
  void member17(bool) override {}

 private:
  QPdfDocument document_;
  QString path_;
};

class TestHost : public web::TranslationHost {
 public:
  TestHost();
  QString resultText() const override {
    ++resultReads;
    return result.toPlainText();
  }
  quint64 resultRevision() const override { return resultRevision_; }
  void clearResult() override;
  void putResult(const QString& text) override;
  bool loadResultLines(const QString& path, QString* error) override;
  void appendResult(const QString& text) override;
  QString paneText() const override;
  bool loadPane(const QString& path, QString* error) override;
  void showDocumentTab(int index) override { tabs.append(index); }
  void showNotice(const QString& message) override { notices.append(message); }
  bool openInViewer(const QString& path) override;
  text::PdfTextSource& pdfSource() override { return pdf; }
  QString currentFile() const override { return currentFile_; }
  void setCurrentFile(const QString& path) override { currentFile_ = path; }
  std::uint8_t activeTranslator() const override { return active_; }
  void setActiveTranslator(std::uint8_t t) override { active_ = t; }

  // Sets the input of the pane commands directly, without a file and without the host interface.
  void setPaneText(const QString& text) { pane.setPlainText(text); }

  QPlainTextEdit result;
  QTextEdit pane;
  PdfSource pdf;
  QList<int> tabs;
  QStringList notices;
  QStringList viewerOpened;
  int puts = 0;
  // Mutable because resultText() is const and still counts its calls.
  mutable int resultReads = 0;
  int clears = 0;
  int appends = 0;

 private:
  QString currentFile_;
  // Counts from 0: the tests expect 0 after a command for translator 1, 1 for translator 2 and 2
  // for translator 3.
  std::uint8_t active_ = 0;
  quint64 resultRevision_ = 0;
};

}  // namespace webtest
