/*
 * Lays out a source page's translation with the PDF writer's own font metrics and paints the
 * placed lines straight onto PDF pages. The first page begins the painter, which then stays active
 * across pages until finish or the destructor ends it; finish therefore returns false when no page
 * was ever started.
 */
#include "bilingual/translation_pdf.h"

#include "bilingual/translation_layout.h"

#include <QPageLayout>
#include <QPageSize>
#include <QTextLine>

namespace bilingual {

TranslationPdf::TranslationPdf(QIODevice* device) : writer_(device) {
  // One unit is one point, as the paragraph boxes are given.
  writer_.setResolution(72);
  writer_.setCreator(QStringLiteral("Quorvel"));
}

TranslationPdf::~TranslationPdf() {
  if (painter_.isActive()) painter_.end();
}

bool TranslationPdf::startPage(QSizeF pageSize) {
  const QPageLayout layout(QPageSize(pageSize, QPageSize::Point), QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0), QPageLayout::Point, QMarginsF(0, 0, 0, 0));
  if (!painter_.isActive()) {
    writer_.setPageLayout(layout);
    return painter_.begin(&writer_);
  }
  // The layout must be set before newPage, because QPdfWriter applies a changed layout from the
  // next new page on.
  writer_.setPageLayout(layout);
  return writer_.newPage();
}

int TranslationPdf::addPage(const QList<Paragraph>& paragraphs, QSizeF pageSize, int pageNumber) {
  const std::vector<TranslationPage> pages =
      LayOutTranslation(paragraphs, pageSize, pageNumber, &writer_);
  for (const TranslationPage& page : pages) {
    if (!startPage(page.size)) return 0;
    for (const PlacedLine& placed : page.lines) {
      painter_.setPen(page.colours[size_t(placed.layout)]);
      page.layouts[size_t(placed.layout)]->lineAt(placed.line).draw(&painter_, placed.origin);
    }
  }
  return int(pages.size());
}

bool TranslationPdf::finish() { return painter_.isActive() && painter_.end(); }

}  // namespace bilingual
