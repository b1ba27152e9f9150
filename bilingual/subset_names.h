#pragma once
// Qt embeds only the glyphs a document uses but names the fonts as if they
// were whole; readers (pdffonts, Acrobat's font list) tell a subset by the
// six-letter tag before its name ("ABCDEF+Name"), so the tag is added.

#include <qpdf/QPDF.hh>

#include <set>
#include <string>

namespace bilingual {

// The tagged name, or the name as it is when it already has a tag.
std::string SubsetName(const std::string& name, unsigned seed);

// Tags every embedded font on the pages of document.
void TagSubsetFonts(QPDF& document);
// Tags the embedded fonts of one page that are not in `seen` yet.
void TagSubsetFontsOfPage(QPDFObjectHandle page, std::set<QPDFObjGen>* seen);

}  // namespace bilingual
