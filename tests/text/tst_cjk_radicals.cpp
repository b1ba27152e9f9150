// Radicals and compatibility ideographs that PDF text layers carry in place
// of the ideographs a reader sees.
#include "text/text.h"

#include <QtTest>

namespace {
QString S(const char16_t* s) { return QString::fromUtf16(s); }
// Takes a whole code point, so characters outside the basic plane come out as a surrogate pair.
QString C(char32_t c) { return QString::fromUcs4(&c, 1); }
// The block F900 to FAFF lies outside all three ranges, so a compatibility ideograph that comes
// back unchanged does not pass as unified here.
bool IsUnifiedIdeograph(uint c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x20000 && c <= 0x3134F);
}
}  // namespace

class CjkRadicalsTest : public QObject {
  Q_OBJECT

 private slots:
  void unify_data();
  void unify();
  void everyKangxiRadicalBecomesAnIdeograph();
  void everyCompatibilityIdeographIsUnifiedOrLeft();
};

void CjkRadicalsTest::unify_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");

  // Kangxi radicals, as QPdfWriter's text layer gives 一 人 日 月 言 ...
  QTest::newRow("kangxi one") << S(u"\u2F00") << S(u"一");
  QTest::newRow("kangxi person, sun, moon") << S(u"\u2F08\u2F47\u2F49") << S(u"人日月");
  QTest::newRow("kangxi speech") << S(u"\u2F94") << S(u"言");
  QTest::newRow("last kangxi radical, flute") << S(u"\u2FD5") << S(u"龠");
  QTest::newRow("kangxi in a sentence")
      << S(u"\u2F00\u4E2A\u2F08\u8BF4\uFF1A\u2F47\u5B50\u3002") << S(u"一个人说：日子。");
  // CJK Radicals Supplement: normalisation gives two, the table the rest.
  QTest::newRow("supplement mother (NFKC)") << S(u"\u2E9F") << S(u"母");
  QTest::newRow("supplement turtle (NFKC)") << S(u"\u2EF3") << S(u"龟");
  QTest::newRow("supplement person side") << S(u"\u2E85") << S(u"亻");
  QTest::newRow("supplement water side") << S(u"\u2EA1") << S(u"氵");
  QTest::newRow("supplement simplified speech") << S(u"\u2EC8") << S(u"讠");
  QTest::newRow("supplement simplified gold") << S(u"\u2EC5") << S(u"见");
  // One UTF-16 unit becomes two, so the result can be longer than the input.
  QTest::newRow("supplement to a non-BMP ideograph") << S(u"\u2E87") << C(U'\U00020628');
  // A radical with no counterpart must come back as it is, neither dropped nor replaced.
  QTest::newRow("supplement without equivalent stays") << S(u"\u2E80") << S(u"\u2E80");
  QTest::newRow("unassigned supplement position stays") << S(u"\u2E9A") << S(u"\u2E9A");
  // Compatibility ideographs: canonical equivalents.
  QTest::newRow("compatibility 豈") << S(u"\uF900") << S(u"\u8C48");
  QTest::newRow("compatibility 更") << S(u"\uF901") << S(u"\u66F4");
  QTest::newRow("compatibility 﨎 is unified already") << S(u"\uFA0E") << S(u"\uFA0E");
  QTest::newRow("last compatibility ideograph") << S(u"\uFAD9") << S(u"\u9F8E");
  // The opposite of the non-BMP radical above: a surrogate pair shrinks to a single unit.
  QTest::newRow("supplement compatibility, non-BMP") << C(U'\U0002F800') << S(u"\u4E3D");
  // Nothing else is normalised.
  QTest::newRow("full-width letters stay") << S(u"ＡＢＣ１２３") << S(u"ＡＢＣ１２３");
  // NFKC over the whole text would turn this into "fi" and the circled digit below into "1", so
  // normalisation has to be confined to the radicals and compatibility ideographs.
  QTest::newRow("ligature stays") << S(u"\uFB01") << S(u"\uFB01");
  QTest::newRow("circled digit stays") << S(u"\u2460") << S(u"\u2460");
  // Composing normalisation, even plain NFC, would join these two into one accented letter.
  QTest::newRow("decomposed accent stays") << S(u"e\u0301") << S(u"e\u0301");
  QTest::newRow("ideographic description stays") << S(u"\u2FF0") << S(u"\u2FF0");
  // The pair in front checks that the radical is still found and replaced at the right place after
  // a character of two units.
  QTest::newRow("emoji stays") << S(u"\U0001F600\u2F00") << S(u"\U0001F600一");
  // An unpaired surrogate is not a valid code point, yet it must survive and must not keep the
  // radical behind it from being converted.
  QTest::newRow("lone surrogate stays") << S(u"a") + QChar(0xD800) + S(u"\u2F00")
                                        << S(u"a") + QChar(0xD800) + S(u"一");
  QTest::newRow("empty") << QString() << QString();
}

void CjkRadicalsTest::unify() {
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QCOMPARE(text::UnifyCjkRadicals(input), expected);
}

void CjkRadicalsTest::everyKangxiRadicalBecomesAnIdeograph() {
  // Covers all 214 Kangxi radicals, where the table above only samples them.
  for (char32_t c = 0x2F00; c <= 0x2FD5; ++c) {
    const QList<uint> out = text::UnifyCjkRadicals(C(c)).toUcs4();
    // A failed comparison leaves the function, so out[0] below is read only when there is exactly
    // one code point.
    QCOMPARE(out.size(), 1);
    // The message names the failing radical by its code in hexadecimal, since the loop has no row
    // name to show.
    QVERIFY2(IsUnifiedIdeograph(out[0]), qPrintable(QString::number(uint(c), 16)));
  }
}

// All but the twelve unified ideographs of the block (and its unassigned
// positions) become a unified ideograph.
void CjkRadicalsTest::everyCompatibilityIdeographIsUnifiedOrLeft() {
  QList<uint> unchanged;
  for (char32_t c = 0xF900; c <= 0xFAFF; ++c) {
    const QList<uint> out = text::UnifyCjkRadicals(C(c)).toUcs4();
    QCOMPARE(out.size(), 1);
    // Unchanged positions are collected rather than judged here; the comparison at the end decides
    // whether each was allowed to stay.
    if (out[0] == c) {
      unchanged.append(c);
    } else {
      QVERIFY2(IsUnifiedIdeograph(out[0]), qPrintable(QString::number(uint(c), 16)));
    }
  }
  // The twelve unified ideographs, then FA6E and FA6F, which are unassigned.
  QList<uint> expected = {0xFA0E, 0xFA0F, 0xFA11, 0xFA13, 0xFA14, 0xFA1F,
                          0xFA21, 0xFA23, 0xFA24, 0xFA27, 0xFA28, 0xFA29, 0xFA6E, 0xFA6F};
  // The 38 unassigned positions at the end of the block bring the list to 52.
  for (uint c = 0xFADA; c <= 0xFAFF; ++c) expected.append(c);
  // Both lists ascend, so they can be compared directly. This fails when a position stays that
  // should change and also when one changes that should stay.
  QCOMPARE(unchanged, expected);
}

QTEST_GUILESS_MAIN(CjkRadicalsTest)
#include "tst_cjk_radicals.moc"
