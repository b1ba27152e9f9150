#pragma once
// Extracted page text as callers get it: CR LF line breaks, and the marks a
// PDF engine leaves in words repaired.

#include <QString>

namespace reading {

// Every line break (CR LF, lone CR, lone LF) becomes CR LF.
QString WithCrLfBreaks(const QString& text);

// Hyphenation marks (U+FFFE, soft hyphen) go, joining the word they split,
// across a line break too; ligatures become their letters; a spacing accent
// written between the letters of a word joins the letter after it; the whole
// text is composed (NFC); the leader dots of a table of contents go
// (text::WithoutLeaderDots); Kangxi radicals become ideographs.
QString RepairPageText(const QString& text);

// Without the line breaks and form feeds that close a page: pages are joined
// by their reader, and a blank line there would end a paragraph that goes on
// over the page.
QString WithoutPageEnd(QString text);

// Both of the above: what every engine's page text goes through.
QString PreparedPageText(const QString& engineText);

}  // namespace reading
