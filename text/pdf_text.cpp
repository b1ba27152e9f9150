#include "text/text.h"

namespace text {

namespace {

// Pages meet at a line break, so that the re-flow joins the last word of one
// page to the first of the next with a space, or keeps a sentence end. A page
// that already ends in a break (or a CR whose LF opens the next page) needs
// none.
void AppendPage(QString& text, const QString& page) {
  if (page.isEmpty()) return;
  const bool broken = text.isEmpty() || text.endsWith(u'\n') ||
                      (text.endsWith(u'\r') && page.startsWith(u'\n'));
  if (!broken) text += QStringLiteral("\r\n");
  text += page;
}

}  // namespace

QString ExtractPdfText(PdfTextSource& source) {
  if (source.filePath().isEmpty()) return QString();

  source.member18(false);
  source.member17(false);

  QString pages;
  const int count = source.pageCount();
  for (int page = 0; page < count; ++page) AppendPage(pages, source.pageText(page));
  // PDF writers put Kangxi radicals and compatibility forms into the text
  // layer in place of the ideographs a reader sees; translators want the
  // ideographs.
  return ReflowText(UnifyCjkRadicals(pages));
}

}  // namespace text
