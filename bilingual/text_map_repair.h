#pragma once
// Qt writes each font's text map (ToUnicode) from the font's own character
// map; Noto CJK draws a CJK ideograph and its Kangxi radical look-alike with
// one glyph, and Qt may name the radical, so copying or searching the output
// gave "⽂" for "文". The translation never holds those radicals on purpose:
// the maps are rewritten to name the unified ideographs.

#include <QByteArray>

#include <qpdf/QPDF.hh>

#include <set>

namespace bilingual {

// Rewrites one ToUnicode CMap; the rest of the map is left as it is.
QByteArray UnifyRadicalsInTextMap(const QByteArray& cmap);

// Applies it to every font on the pages of document.
void RepairTextMaps(QPDF& document);
// Applies it to the fonts of one page whose maps are not in `seen` yet.
void RepairTextMapsOfPage(QPDFObjectHandle page, std::set<QPDFObjGen>* seen);

}  // namespace bilingual
