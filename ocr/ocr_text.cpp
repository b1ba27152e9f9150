#include "ocr/ocr_text.h"

namespace ocr {
namespace {

bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF)      // radicals supplement, Kangxi radicals
         || (c >= 0x3000 && c <= 0x303F)   // CJK symbols and punctuation
         || (c >= 0x3040 && c <= 0x31FF)   // kana, bopomofo, strokes
         || (c >= 0x3400 && c <= 0x4DBF)   // extension A
         || (c >= 0x4E00 && c <= 0x9FFF)   // unified ideographs
         || (c >= 0xF900 && c <= 0xFAFF)   // compatibility ideographs
         || (c >= 0xFE30 && c <= 0xFE4F)   // compatibility forms (︵ ︶)
         || (c >= 0xFF01 && c <= 0xFF60)   // full-width punctuation and letters
         || (c >= 0xFF61 && c <= 0xFF9F)   // half-width CJK punctuation and kana
         || (c >= 0x20000 && c <= 0x3134F);  // extensions B to G
}

// The code point that ends at index `end` (exclusive), surrogate pairs read whole.
char32_t CodePointBefore(const QString& text, qsizetype end) {
  const QChar low = text.at(end - 1);
  if (low.isLowSurrogate() && end >= 2 && text.at(end - 2).isHighSurrogate())
    return QChar::surrogateToUcs4(text.at(end - 2), low);
  return low.unicode();
}

char32_t CodePointAt(const QString& text, qsizetype at) {
  const QChar high = text.at(at);
  if (high.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
    return QChar::surrogateToUcs4(high, text.at(at + 1));
  return high.unicode();
}

}  // namespace

QString WithoutSpacesBetweenCjk(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (text.at(i) != u' ') {
      out.append(text.at(i));
      ++i;
      continue;
    }
    qsizetype runEnd = i;
    while (runEnd < text.size() && text.at(runEnd) == u' ') ++runEnd;
    const bool betweenCjk = !out.isEmpty() && runEnd < text.size() &&
                            IsCjk(CodePointBefore(out, out.size())) && IsCjk(CodePointAt(text, runEnd));
    if (!betweenCjk) out.append(QStringView(text).mid(i, runEnd - i));
    i = runEnd;
  }
  return out;
}

QString MissingOcrDataMessage(const QStringList& packages) {
  if (packages.isEmpty()) return {};
  return QStringLiteral("无法识别扫描页：缺少文字识别数据，请安装 %1。").arg(packages.join(QStringLiteral(" 和 ")));
}

}  // namespace ocr
