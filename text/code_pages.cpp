/*
 * Turns the character set numbers and code page numbers of RTF into Qt decoders. A character set
 * is first looked up to get its code page; the code page then gives a list of converter names,
 * tried in order until Qt accepts one. For example, character set 134 gives 936, whose first name
 * is GB18030.
 */
#include "text/code_pages.h"

#include <vector>

namespace text {

namespace {

struct CharsetCodePage {
  int charset;
  int codePage;
};

// Set 1 is left out on purpose of the lookup: it ends in the caller's default.
constexpr CharsetCodePage kCharsets[] = {
    {0, 1252},   {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
    {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
    {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},
    {255, 850},
};

// Names to try, best first. 936 goes to GB18030, a superset of GBK that
// decodes every GBK byte pair the same way.
// Names are literals: the decoder may keep the pointer it was given.
std::vector<const char*> NamesFor(int codePage) {
  switch (codePage) {
    case 936: return {"GB18030", "GBK", "windows-936"};
    case 950: return {"windows-950", "Big5", "Big5-HKSCS"};
    case 932: return {"windows-31j", "Shift_JIS", "cp932"};
    case 949: return {"windows-949", "EUC-KR", "cp949"};
    case 1361: return {"johab", "x-Johab", "windows-949"};
    case 874: return {"windows-874", "TIS-620"};
    case 437: return {"IBM437", "cp437"};
    case 850: return {"IBM850", "cp850"};
    case 10000: return {"macintosh", "x-mac-roman"};
    case 1250: return {"windows-1250"};
    case 1251: return {"windows-1251"};
    case 1252: return {"windows-1252"};
    case 1253: return {"windows-1253"};
    case 1254: return {"windows-1254"};
    case 1255: return {"windows-1255"};
    case 1256: return {"windows-1256"};
    case 1257: return {"windows-1257"};
    case 1258: return {"windows-1258"};
    case 65001: return {"UTF-8"};
    // An empty list sends DecoderForCodePage straight to its fallback.
    default: return {};
  }
}

QStringDecoder TryNamed(const char* name) {
  // Stateless means that nothing is carried from one call to the next, so a multi-byte character
  // must not be split between calls.
  return QStringDecoder(name, QStringConverter::Flag::Stateless);
}

}  // namespace

int CodePageForCharset(int charset, int defaultCodePage) {
  for (const CharsetCodePage& entry : kCharsets) {
    if (entry.charset == charset) return entry.codePage;
  }
  return defaultCodePage;
}

QStringDecoder DecoderForCodePage(int codePage) {
  for (const char* name : NamesFor(codePage)) {
    QStringDecoder decoder = TryNamed(name);
    if (decoder.isValid()) return decoder;
  }
  QStringDecoder fallback = TryNamed("windows-1252");
  if (fallback.isValid()) return fallback;
  // Latin-1 is built into Qt, so the returned decoder is valid even when no name was accepted.
  return QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
}

}  // namespace text
