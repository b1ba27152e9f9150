#include "text/document_parts.h"

#include <QtMath>

#include "text/pdf_pages.h"
#include "text/text.h"

namespace text {

DocumentParts::DocumentParts(QString preparedText, qsizetype partLength)
    : partLength_(qMax<qsizetype>(1, partLength)), prepared_(std::move(preparedText)) {}

DocumentParts::DocumentParts(PdfTextSource& source, qsizetype partLength)
    : source_(&source), partLength_(qMax<qsizetype>(1, partLength)) {
  pageCount_ = BeginPdfReading(source);
}

const QString& DocumentParts::prepared() {
  if (preparedStale_) {
    prepared_ = PreparePdfText(pages_);
    preparedStale_ = false;
  }
  return prepared_;
}

bool DocumentParts::readMore() {
  if (nextPage_ >= pageCount_) return false;
  const qsizetype before = pages_.size();
  while (nextPage_ < pageCount_ && pages_.size() - before < partLength_)
    AppendPdfPage(pages_, source_->pageText(nextPage_++));
  if (nextPage_ >= pageCount_) source_->endOfReading();
  preparedStale_ = true;
  return true;
}

bool DocumentParts::next(QString* part) {
  for (;;) {
    const bool whole = nextPage_ >= pageCount_;
    // Until every page is read, a part is cut only from text that more pages
    // cannot change, and only from a full window, so that the cut falls
    // where it would in the whole text.
    const QString usable = whole ? prepared().mid(consumed_) : SettledPart(prepared()).mid(consumed_);
    if (whole ? !usable.isEmpty() : CodePointCount(usable) > partLength_) {
      *part = SplitIntoParts(usable, partLength_).constFirst();
      consumed_ += part->size();
      if (IsBlank(*part)) continue;  // nothing to translate
      ++taken_;
      return true;
    }
    if (!readMore()) {
      if (whole) return false;
    }
  }
}

int DocumentParts::estimatedTotal() {
  const qsizetype rest = prepared().size() - consumed_;
  if (nextPage_ >= pageCount_) return taken_ + int(SplitIntoParts(prepared().mid(consumed_), partLength_).size());
  // The pages not yet read are taken to hold as much text as those read.
  const double perPage = nextPage_ > 0 ? double(prepared().size()) / nextPage_ : double(partLength_);
  const double unread = perPage * (pageCount_ - nextPage_);
  return taken_ + qMax(1, int(qCeil((rest + unread) / double(partLength_))));
}

}  // namespace text
