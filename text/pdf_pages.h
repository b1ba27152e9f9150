#pragma once
// How page texts become one document text; shared by the readers of a PDF.

#include <QString>

namespace text {

class PdfTextSource;

// The viewer's calls before page texts are read: none while no document is
// open (0 pages then), else members 18 and 17 and the page count.
int BeginPdfReading(PdfTextSource& source);
// Appends a page, with a line break between it and the text before unless
// the text already ends in one.
void AppendPdfPage(QString& text, const QString& page);
// Radical repair, then re-flow.
QString PreparePdfText(const QString& pages);

// Re-flow looks at most at the unit before a line break, and a page adds a
// break before itself only by looking at the text's last unit: so more pages
// can change only the last few units of the prepared text.
inline constexpr qsizetype kUnsettledTail = 4;
// The part of a prepared text that more pages cannot change.
QString SettledPart(const QString& prepared);

}  // namespace text
