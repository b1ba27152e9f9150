#pragma once
// Real PDF files for the text tests and benchmarks: written with QPdfWriter,
// read back through QPdfDocument the way the viewer reads them.

#include "text/text.h"

#include <QList>
#include <QPdfDocument>
#include <QString>
#include <QStringList>

namespace text::testing {

struct PdfPageContent {
  QStringList lines;       // drawn one under the other as text
  bool imageOnly = false;  // a picture and no text layer
};

// Writes one page per pageContent; returns false when the file cannot be written.
bool WritePdf(const QString& path, const QList<PdfPageContent>& pages);

// A PdfTextSource over a PDF file opened with QPdfDocument. Page text comes
// with CR LF line breaks, as the viewer hands it out. Members 18 and 17 only
// count their calls.
class PdfDocumentTextSource : public PdfTextSource {
 public:
  // An empty path stands for "no document open".
  explicit PdfDocumentTextSource(const QString& path);

  bool isLoaded() const { return document_.status() == QPdfDocument::Status::Ready; }

  QString filePath() override { return path_; }
  int pageCount() override { return document_.pageCount(); }
  QString pageText(int pageIndex) override;
  void member18(bool) override { ++member18Calls_; }
  void member17(bool) override { ++member17Calls_; }

  int member18Calls() const { return member18Calls_; }
  int member17Calls() const { return member17Calls_; }

 private:
  QString path_;
  QPdfDocument document_;
  int member18Calls_ = 0;
  int member17Calls_ = 0;
};

// Lone LF becomes CR LF; CR LF stays.
QString WithCrLf(const QString& text);

}  // namespace text::testing
