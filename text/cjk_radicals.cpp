#include "text/text.h"

#include <algorithm>
#include <iterator>

namespace text {

namespace {

// CJK Radicals Supplement forms that have an equivalent unified ideograph
// (Unicode's EquivalentUnifiedIdeograph data); normalisation alone leaves
// most of them as they are. Radicals without an equivalent are not listed
// and stay unchanged. Sorted by radical for the binary search.
struct RadicalMapping {
  char32_t radical;
  char32_t ideograph;
};

constexpr RadicalMapping kSupplementMappings[] = {
    {0x2E81, 0x5382},  // ⺁ -> 厂
    {0x2E82, 0x4E5B},  // ⺂ -> 乛
    {0x2E83, 0x4E5A},  // ⺃ -> 乚
    {0x2E84, 0x4E59},  // ⺄ -> 乙
    {0x2E85, 0x4EBB},  // ⺅ -> 亻
    {0x2E86, 0x5182},  // ⺆ -> 冂
    {0x2E87, 0x20628},  // ⺇ -> 𠘨
    {0x2E88, 0x5200},  // ⺈ -> 刀
    {0x2E89, 0x5202},  // ⺉ -> 刂
    {0x2E8A, 0x535C},  // ⺊ -> 卜
    {0x2E8B, 0x353E},  // ⺋ -> 㔾
    {0x2E8C, 0x5C0F},  // ⺌ -> 小
    {0x2E8D, 0x5C0F},  // ⺍ -> 小
    {0x2E8E, 0x5140},  // ⺎ -> 兀
    {0x2E8F, 0x5C23},  // ⺏ -> 尣
    {0x2E90, 0x5C22},  // ⺐ -> 尢
    {0x2E91, 0x21BC2},  // ⺑ -> 𡯂
    {0x2E92, 0x5DF3},  // ⺒ -> 巳
    {0x2E93, 0x5E7A},  // ⺓ -> 幺
    {0x2E94, 0x5F51},  // ⺔ -> 彑
    {0x2E95, 0x5F50},  // ⺕ -> 彐
    {0x2E96, 0x5FC4},  // ⺖ -> 忄
    {0x2E97, 0x5FC3},  // ⺗ -> 心
    {0x2E98, 0x624C},  // ⺘ -> 扌
    {0x2E99, 0x6535},  // ⺙ -> 攵
    {0x2E9B, 0x65E1},  // ⺛ -> 旡
    {0x2E9C, 0x65E5},  // ⺜ -> 日
    {0x2E9D, 0x6708},  // ⺝ -> 月
    {0x2E9E, 0x6B7A},  // ⺞ -> 歺
    {0x2E9F, 0x6BCD},  // ⺟ -> 母 (NFKC 母)
    {0x2EA0, 0x6C11},  // ⺠ -> 民
    {0x2EA1, 0x6C35},  // ⺡ -> 氵
    {0x2EA2, 0x6C3A},  // ⺢ -> 氺
    {0x2EA3, 0x706C},  // ⺣ -> 灬
    {0x2EA4, 0x722B},  // ⺤ -> 爫
    {0x2EA5, 0x722B},  // ⺥ -> 爫
    {0x2EA6, 0x4E2C},  // ⺦ -> 丬
    {0x2EA7, 0x725B},  // ⺧ -> 牛
    {0x2EA8, 0x72AD},  // ⺨ -> 犭
    {0x2EA9, 0x738B},  // ⺩ -> 王
    {0x2EAA, 0x24D14},  // ⺪ -> 𤴔
    {0x2EAB, 0x76EE},  // ⺫ -> 目
    {0x2EAC, 0x793A},  // ⺬ -> 示
    {0x2EAD, 0x793B},  // ⺭ -> 礻
    {0x2EAE, 0x25AD7},  // ⺮ -> 𥫗
    {0x2EAF, 0x7CF9},  // ⺯ -> 糹
    {0x2EB0, 0x7E9F},  // ⺰ -> 纟
    {0x2EB1, 0x7F53},  // ⺱ -> 罓
    {0x2EB2, 0x7F52},  // ⺲ -> 罒
    {0x2EB3, 0x34C1},  // ⺳ -> 㓁
    {0x2EB4, 0x5197},  // ⺴ -> 冗
    {0x2EB5, 0x2626B},  // ⺵ -> 𦉫
    {0x2EB6, 0x7F8A},  // ⺶ -> 羊
    {0x2EB7, 0x2634C},  // ⺷ -> 𦍌
    {0x2EB8, 0x2634B},  // ⺸ -> 𦍋
    {0x2EB9, 0x8002},  // ⺹ -> 耂
    {0x2EBA, 0x8080},  // ⺺ -> 肀
    {0x2EBB, 0x807F},  // ⺻ -> 聿
    {0x2EBC, 0x8089},  // ⺼ -> 肉
    {0x2EBD, 0x26951},  // ⺽ -> 𦥑
    {0x2EBE, 0x8279},  // ⺾ -> 艹
    {0x2EBF, 0x8279},  // ⺿ -> 艹
    {0x2EC0, 0x8279},  // ⻀ -> 艹
    {0x2EC1, 0x864E},  // ⻁ -> 虎
    {0x2EC2, 0x8864},  // ⻂ -> 衤
    {0x2EC3, 0x8980},  // ⻃ -> 覀
    {0x2EC4, 0x897F},  // ⻄ -> 西
    {0x2EC5, 0x89C1},  // ⻅ -> 见
    {0x2EC6, 0x89D2},  // ⻆ -> 角
    {0x2EC7, 0x278B2},  // ⻇ -> 𧢲
    {0x2EC8, 0x8BA0},  // ⻈ -> 讠
    {0x2EC9, 0x8D1D},  // ⻉ -> 贝
    {0x2ECA, 0x27FB7},  // ⻊ -> 𧾷
    {0x2ECB, 0x8F66},  // ⻋ -> 车
    {0x2ECC, 0x8FB6},  // ⻌ -> 辶
    {0x2ECD, 0x8FB6},  // ⻍ -> 辶
    {0x2ECE, 0x8FB6},  // ⻎ -> 辶
    {0x2ECF, 0x9091},  // ⻏ -> 邑
    {0x2ED0, 0x9485},  // ⻐ -> 钅
    {0x2ED1, 0x9577},  // ⻑ -> 長
    {0x2ED2, 0x9578},  // ⻒ -> 镸
    {0x2ED3, 0x957F},  // ⻓ -> 长
    {0x2ED4, 0x95E8},  // ⻔ -> 门
    {0x2ED5, 0x28E0F},  // ⻕ -> 𨸏
    {0x2ED6, 0x961D},  // ⻖ -> 阝
    {0x2ED7, 0x96E8},  // ⻗ -> 雨
    {0x2ED8, 0x9752},  // ⻘ -> 青
    {0x2ED9, 0x97E6},  // ⻙ -> 韦
    {0x2EDA, 0x9875},  // ⻚ -> 页
    {0x2EDB, 0x98CE},  // ⻛ -> 风
    {0x2EDC, 0x98DE},  // ⻜ -> 飞
    {0x2EDD, 0x98DF},  // ⻝ -> 食
    {0x2EDE, 0x2967F},  // ⻞ -> 𩙿
    {0x2EDF, 0x98E0},  // ⻟ -> 飠
    {0x2EE0, 0x9963},  // ⻠ -> 饣
    {0x2EE1, 0x29810},  // ⻡ -> 𩠐
    {0x2EE2, 0x9A6C},  // ⻢ -> 马
    {0x2EE3, 0x9AA8},  // ⻣ -> 骨
    {0x2EE4, 0x9B3C},  // ⻤ -> 鬼
    {0x2EE5, 0x9C7C},  // ⻥ -> 鱼
    {0x2EE6, 0x9E1F},  // ⻦ -> 鸟
    {0x2EE7, 0x5364},  // ⻧ -> 卤
    {0x2EE8, 0x9EA6},  // ⻨ -> 麦
    {0x2EE9, 0x9EC4},  // ⻩ -> 黄
    {0x2EEA, 0x9EFE},  // ⻪ -> 黾
    {0x2EEB, 0x6589},  // ⻫ -> 斉
    {0x2EEC, 0x9F50},  // ⻬ -> 齐
    {0x2EED, 0x6B6F},  // ⻭ -> 歯
    {0x2EEE, 0x9F7F},  // ⻮ -> 齿
    {0x2EEF, 0x7ADC},  // ⻯ -> 竜
    {0x2EF0, 0x9F99},  // ⻰ -> 龙
    {0x2EF1, 0x9F9C},  // ⻱ -> 龜
    {0x2EF2, 0x4E80},  // ⻲ -> 亀
    {0x2EF3, 0x9F9F},  // ⻳ -> 龟 (NFKC 龟)
};

static_assert(std::is_sorted(std::begin(kSupplementMappings), std::end(kSupplementMappings),
                             [](const RadicalMapping& a, const RadicalMapping& b) {
                               return a.radical < b.radical;
                             }));

bool InRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

bool IsKangxiRadical(char32_t c) { return InRange(c, 0x2F00, 0x2FD5); }
bool IsSupplementRadical(char32_t c) { return InRange(c, 0x2E80, 0x2EFF); }
bool IsCompatibilityIdeograph(char32_t c) {
  return InRange(c, 0xF900, 0xFAFF) || InRange(c, 0x2F800, 0x2FA1F);
}

bool MayChange(char32_t c) {
  return IsKangxiRadical(c) || IsSupplementRadical(c) || IsCompatibilityIdeograph(c);
}

char32_t SupplementIdeograph(char32_t c) {
  const auto* end = std::end(kSupplementMappings);
  const auto* it = std::lower_bound(
      std::begin(kSupplementMappings), end, c,
      [](const RadicalMapping& m, char32_t value) { return m.radical < value; });
  return (it != end && it->radical == c) ? it->ideograph : c;
}

// Normalises this one character only: the rest of the text must keep its
// compatibility characters (full-width forms, ligatures) as they are.
QString Unified(char32_t c) {
  const QString single = QString::fromUcs4(&c, 1);
  if (IsKangxiRadical(c)) return single.normalized(QString::NormalizationForm_KC);
  if (IsCompatibilityIdeograph(c)) return single.normalized(QString::NormalizationForm_C);
  const char32_t mapped = SupplementIdeograph(c);
  return QString::fromUcs4(&mapped, 1);
}

qsizetype FirstChangeable(const QString& text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      if (MayChange(QChar::surrogateToUcs4(c, text.at(i + 1)))) return i;
      ++i;
    } else if (MayChange(c.unicode())) {
      return i;
    }
  }
  return -1;
}

}  // namespace

QString UnifyCjkRadicals(const QString& text) {
  const qsizetype first = FirstChangeable(text);
  if (first < 0) return text;

  QString result;
  result.reserve(text.size());
  result.append(QStringView(text).left(first));
  const qsizetype n = text.size();
  for (qsizetype i = first; i < n; ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      const char32_t ucs = QChar::surrogateToUcs4(c, text.at(i + 1));
      if (MayChange(ucs)) {
        result.append(Unified(ucs));
      } else {
        result.append(c).append(text.at(i + 1));
      }
      ++i;
    } else if (MayChange(c.unicode())) {
      result.append(Unified(c.unicode()));
    } else {
      result.append(c);
    }
  }
  return result;
}

}  // namespace text
