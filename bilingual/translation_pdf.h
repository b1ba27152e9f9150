#pragma once
// Writes the right halves: one PDF page per source page (plus its
// continuations) with the translated paragraphs as real text in embedded
// subset fonts. Pages are laid out and painted one at a time and nothing of a
// page is kept once it is painted.

#include "bilingual/bilingual_request.h"

#include <QPainter>
#include <QPdfWriter>

class QIODevice;

namespace bilingual {

class TranslationPdf {
 public:
  explicit TranslationPdf(QIODevice* device);
  ~TranslationPdf();
  TranslationPdf(const TranslationPdf&) = delete;
  TranslationPdf& operator=(const TranslationPdf&) = delete;

  // Paints the translation of one source page shown at pageSize (points);
  // returns how many pages it took (1 plus continuations), 0 on failure.
  int addPage(const QList<Paragraph>& paragraphs, QSizeF pageSize, int pageNumber);
  // Ends the file; false when it could not be written.
  bool finish();

 private:
  bool startPage(QSizeF pageSize);

  QPdfWriter writer_;
  QPainter painter_;
};

}  // namespace bilingual
