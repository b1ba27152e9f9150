#pragma once
// A document's text handed out part by part for translation. A PDF's pages
// are read only as the parts need them, so that the first parts can be
// translated while the rest is still unread.

#include <QString>

namespace text {

class PdfTextSource;

class DocumentParts {
 public:
  // Parts of a text that is already whole (and re-flowed).
  DocumentParts(QString preparedText, qsizetype partLength);
  // Parts of the source's current document, prepared as ExtractPdfText does.
  DocumentParts(PdfTextSource& source, qsizetype partLength);

  // The next part, in order; false when the text is used up.
  bool next(QString* part);
  // Parts handed out so far.
  int taken() const { return taken_; }
  // Parts handed out plus those still to come (an estimate while pages are unread).
  int estimatedTotal();

 private:
  // Reads pages until about one more part's worth of text has come; false
  // when every page has been read.
  bool readMore();
  const QString& prepared();

  PdfTextSource* source_ = nullptr;
  qsizetype partLength_;
  int pageCount_ = 0;
  int nextPage_ = 0;
  QString pages_;         // the raw page texts read so far
  QString prepared_;      // pages_ prepared; recomputed when pages_ grows
  bool preparedStale_ = false;
  qsizetype consumed_ = 0;  // units of prepared_ handed out
  int taken_ = 0;
};

}  // namespace text
