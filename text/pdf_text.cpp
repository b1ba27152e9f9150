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

// PDF writers put Kangxi radicals and compatibility forms into the text layer
// in place of the ideographs a reader sees; translators want the ideographs.
QString Prepared(const QString& pages) { return ReflowText(UnifyCjkRadicals(pages)); }

// Re-flow looks at most at the unit before a line break, and a page adds a
// break before itself only by looking at the text's last unit: so more pages
// can change only the last few units of the re-flowed text.
constexpr qsizetype kUnsettledTail = 4;

// Reads pages in order until `settled` says the text so far is enough.
template <typename Settled>
QString ReadPages(PdfTextSource& source, Settled settled) {
  if (source.filePath().isEmpty()) return QString();

  source.member18(false);
  source.member17(false);

  QString pages;
  const int count = source.pageCount();
  for (int page = 0; page < count; ++page) {
    AppendPage(pages, source.pageText(page));
    if (settled(pages)) break;
  }
  return pages;
}

}  // namespace

QString ExtractPdfText(PdfTextSource& source) {
  return Prepared(ReadPages(source, [](const QString&) { return false; }));
}

QString ExtractPdfTextPrefix(PdfTextSource& source, qsizetype enough) {
  QString settledPrefix;
  const QString pages = ReadPages(source, [&](const QString& read) {
    // Re-flowing costs a pass over the text; not before it can be enough.
    if (CodePointCount(read) < enough) return false;
    const QString flowed = Prepared(read);
    QString stable = flowed.left(qMax<qsizetype>(0, flowed.size() - kUnsettledTail));
    if (!stable.isEmpty() && stable.back().isHighSurrogate()) stable.chop(1);
    if (CodePointCount(stable) < enough) return false;
    settledPrefix = FirstCodePoints(stable, enough);
    return !IsBlank(settledPrefix);
  });
  if (!settledPrefix.isEmpty() && !IsBlank(settledPrefix)) return settledPrefix;
  return FirstCodePoints(Prepared(pages), enough);
}

}  // namespace text
