#include "text/text.h"
#include "text/pdf_pages.h"

namespace text {

int BeginPdfReading(PdfTextSource& source) {
  if (source.filePath().isEmpty()) return 0;
  source.member18(false);
  source.member17(false);
  return source.pageCount();
}

// Pages meet at a line break, so that the re-flow joins the last word of one
// page to the first of the next with a space, or keeps a sentence end. A page
// that already ends in a break (or a CR whose LF opens the next page) needs
// none.
void AppendPdfPage(QString& text, const QString& page) {
  if (page.isEmpty()) return;
  const bool broken = text.isEmpty() || text.endsWith(u'\n') ||
                      (text.endsWith(u'\r') && page.startsWith(u'\n'));
  if (!broken) text += QStringLiteral("\r\n");
  text += page;
}

// PDF writers put Kangxi radicals and compatibility forms into the text layer
// in place of the ideographs a reader sees; translators want the ideographs.
QString PreparePdfText(const QString& pages) { return ReflowText(UnifyCjkRadicals(pages)); }

QString SettledPart(const QString& prepared) {
  QString settled = prepared.left(qMax<qsizetype>(0, prepared.size() - kUnsettledTail));
  if (!settled.isEmpty() && settled.back().isHighSurrogate()) settled.chop(1);
  return settled;
}

namespace {

// Reads pages in order until `settled` says the text so far is enough.
template <typename Settled>
QString ReadPages(PdfTextSource& source, Settled settled) {
  QString pages;
  const int count = BeginPdfReading(source);
  for (int page = 0; page < count; ++page) {
    AppendPdfPage(pages, source.pageText(page));
    if (settled(pages)) break;
  }
  if (count > 0) source.endOfReading();
  return pages;
}

}  // namespace

QString ExtractPdfText(PdfTextSource& source) {
  return PreparePdfText(ReadPages(source, [](const QString&) { return false; }));
}

QString ExtractPdfTextPrefix(PdfTextSource& source, qsizetype enough) {
  QString settledPrefix;
  const QString pages = ReadPages(source, [&](const QString& read) {
    // Re-flowing costs a pass over the text; not before it can be enough.
    if (CodePointCount(read) < enough) return false;
    const QString stable = SettledPart(PreparePdfText(read));
    if (CodePointCount(stable) < enough) return false;
    settledPrefix = FirstCodePoints(stable, enough);
    return !IsBlank(settledPrefix);
  });
  if (!settledPrefix.isEmpty() && !IsBlank(settledPrefix)) return settledPrefix;
  return FirstCodePoints(PreparePdfText(pages), enough);
}

}  // namespace text
