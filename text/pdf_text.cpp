#include "text/text.h"

namespace text {

QString ExtractPdfText(PdfTextSource& source) {
  if (source.filePath().isEmpty()) return QString();

  source.member18(false);
  source.member17(false);

  QString pages;
  const int count = source.pageCount();
  for (int page = 0; page < count; ++page) {
    // No separator: a page that does not end in a break or space runs into
    // the next one, as the viewer hands the pages over.
    pages += source.pageText(page);
  }
  // PDF writers put Kangxi radicals and compatibility forms into the text
  // layer in place of the ideographs a reader sees; translators want the
  // ideographs.
  return ReflowText(UnifyCjkRadicals(pages));
}

}  // namespace text
