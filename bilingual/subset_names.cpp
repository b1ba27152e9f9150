/*
 * Gives embedded fonts a six-letter subset tag, page by page. A font is handled once however many
 * pages share it, because the caller's set of object numbers carries over from one page to the
 * next. The tag is worked out from the font's object number, and the same seed goes to its
 * dictionary, its descendant font and its descriptor, so names without a tag get the same one.
 */
#include "bilingual/subset_names.h"

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <set>

namespace bilingual {
namespace {

bool HasTag(const std::string& name) {
  // "/ABCDEF+..." as qpdf gives names, with the slash.
  if (name.size() < 8 || name[7] != '+') return false;
  for (size_t i = 1; i < 7; ++i)
    if (name[i] < 'A' || name[i] > 'Z') return false;
  return true;
}

bool Embedded(QPDFObjectHandle descriptor) {
  return descriptor.isDictionary() &&
         (descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3"));
}

void Rename(QPDFObjectHandle dict, const char* key, unsigned seed) {
  QPDFObjectHandle name = dict.getKey(key);
  if (name.isName()) dict.replaceKey(key, QPDFObjectHandle::newName(SubsetName(name.getName(), seed)));
}

}  // namespace

std::string SubsetName(const std::string& name, unsigned seed) {
  if (HasTag(name) || name.size() < 2) return name;
  std::string tag;
  // Unsigned arithmetic wraps, so any seed is allowed, and the same seed gives the same tag. The
  // letters are base-26 digits, lowest first: seed 0 leaves 12345, whose digits 21, 6, 18, 0, 0, 0
  // turn "/Foo" into "/VGSAAA+Foo".
  unsigned value = seed * 2654435761u + 12345u;
  for (int i = 0; i < 6; ++i) {
    tag += char('A' + value % 26);
    value /= 26;
  }
  return "/" + tag + "+" + name.substr(1);
}

void TagSubsetFontsOfPage(QPDFObjectHandle page, std::set<QPDFObjGen>* seen) {
  QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
  if (!fonts.isDictionary()) return;
  for (const std::string& key : fonts.getKeys()) {
    QPDFObjectHandle font = fonts.getKey(key);
    if (!font.isDictionary() || !seen->insert(font.getObjGen()).second) continue;
    const unsigned seed = unsigned(font.getObjectID());
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    QPDFObjectHandle cidFont = descendants.isArray() && descendants.getArrayNItems() > 0
                                   ? descendants.getArrayItem(0)
                                   : font;
    QPDFObjectHandle descriptor = cidFont.getKey("/FontDescriptor");
    if (!Embedded(descriptor)) continue;
    Rename(font, "/BaseFont", seed);
    // For a simple font, cidFont is font itself, so an indirect one is already renamed by the line
    // above. A second call does no harm, since SubsetName leaves a tagged name alone.
    if (cidFont.getObjGen() != font.getObjGen() || !cidFont.isIndirect()) Rename(cidFont, "/BaseFont", seed);
    Rename(descriptor, "/FontName", seed);
  }
}

void TagSubsetFonts(QPDF& document) {
  std::set<QPDFObjGen> seen;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(document).getAllPages())
    TagSubsetFontsOfPage(page.getObjectHandle(), &seen);
}

}  // namespace bilingual
