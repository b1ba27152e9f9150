// The finishing touches on the translation's fonts: text maps that name
// ideographs rather than their radical look-alikes, and subset tags.

#include "bilingual/subset_names.h"
#include "bilingual/text_map_repair.h"

#include <QRegularExpression>
#include <QTest>

using namespace bilingual;

class FontFinishingTest : public QObject {
  Q_OBJECT

 private slots:
  void radicalsBecomeIdeographs_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // As Qt writes them: an array of destinations after a range of codes.
    QTest::newRow("array") << QByteArray("2 beginbfrange\n<0001> <0003> [<4E2D> <2F42> <6D4B> ]\nendbfrange\n")
                           << QByteArray("2 beginbfrange\n<0001> <0003> [<4E2D> <6587> <6D4B> ]\nendbfrange\n");
    QTest::newRow("range of one code") << QByteArray("1 beginbfrange\n<2F42> <2F42> <2F42>\nendbfrange\n")
                                       << QByteArray("1 beginbfrange\n<2F42> <2F42> <6587>\nendbfrange\n");
    // Glyph numbers (sources) are not characters: only destinations change.
    QTest::newRow("source codes kept") << QByteArray("1 beginbfchar\n<2F42> <2F42>\nendbfchar\n")
                                       << QByteArray("1 beginbfchar\n<2F42> <6587>\nendbfchar\n");
    // A counting range cannot be split safely and is left alone.
    QTest::newRow("counting range") << QByteArray("1 beginbfrange\n<0001> <0002> <2F42>\nendbfrange\n")
                                    << QByteArray("1 beginbfrange\n<0001> <0002> <2F42>\nendbfrange\n");
    QTest::newRow("nothing to change") << QByteArray("1 beginbfchar\n<0005> <0031>\nendbfchar\n")
                                       << QByteArray("1 beginbfchar\n<0005> <0031>\nendbfchar\n");
  }

  void radicalsBecomeIdeographs() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QCOMPARE(UnifyRadicalsInTextMap(before), after);
  }

  void subsetNamesGetOneTag() {
    const std::string tagged = SubsetName("/NotoSansCJKsc-Regular", 7);
    const QRegularExpression form(QStringLiteral("^/[A-Z]{6}\\+NotoSansCJKsc-Regular$"));
    QVERIFY2(form.match(QString::fromStdString(tagged)).hasMatch(), tagged.c_str());
    QCOMPARE(SubsetName(tagged, 9), tagged);
    QCOMPARE(SubsetName("/NotoSansCJKsc-Regular", 7), tagged);
  }
};

QTEST_GUILESS_MAIN(FontFinishingTest)
#include "tst_font_finishing.moc"
