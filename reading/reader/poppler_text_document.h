#pragma once
// Page texts through poppler-cpp, Poppler's public C++ interface, in the
// reading order pdftotext gives (columns one after the other), prepared as
// every page text is. Nothing is read before the first page is asked for
// but what opening the file needs, so that the first page comes first.
// One document per thread: a document is not shared between threads; each
// thread opens its own over the same mapped bytes (openAgain).

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <memory>

#include "reading/page_paragraph.h"

namespace poppler {
class document;
class page;
}  // namespace poppler

namespace reading {

class MappedFile;

// Keeps Poppler's complaints about a file off standard error from its
// construction on; the reasons that matter reach the window through the
// reading's end.
class PopplerTextEngine {
 public:
  PopplerTextEngine();
  ~PopplerTextEngine();
  PopplerTextEngine(const PopplerTextEngine&) = delete;
  PopplerTextEngine& operator=(const PopplerTextEngine&) = delete;
};

class PopplerTextDocument {
 public:
  // Nothing when the file cannot be opened, or not with this password.
  static std::unique_ptr<PopplerTextDocument> open(const QString& path, const QByteArray& password);
  // Another document over the same bytes, for another thread; safe while
  // another thread uses this one.
  std::unique_ptr<PopplerTextDocument> openAgain(const QByteArray& password) const;
  ~PopplerTextDocument();

  int pageCount() const;
  QString pageText(int index);
  // The page's paragraphs, found from its words' boxes (a second pass over
  // the page: asked for only by those who need them), with their spans of
  // `pageText`, the page's text as pageText gave it.
  PageParagraphs pageParagraphs(int index, const QString& pageText);
  // Whether the page, drawn small, has anything on it but paper: a page
  // without text may be a scan.
  bool showsSomething(int index);
  // The page's size as it is shown (its crop box), in points; empty for a
  // page that is not there.
  QSizeF pageSize(int index);

 private:
  PopplerTextDocument(std::shared_ptr<const MappedFile> file, std::unique_ptr<poppler::document> document);
  static std::unique_ptr<PopplerTextDocument> open(std::shared_ptr<const MappedFile> file, const QByteArray& password);
  std::unique_ptr<poppler::page> page(int index) const;

  std::shared_ptr<const MappedFile> file_;  // outlives document_, which reads from it
  std::unique_ptr<poppler::document> document_;
};

}  // namespace reading
