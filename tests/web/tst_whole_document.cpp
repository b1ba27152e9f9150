// Whole-document translation on the fake services: parts in order, cut at
// sentence ends, stopped after the current part, a failing part retried and
// then marked, and text the user types meanwhile kept.

#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include "fixture.h"
#include "pdf_maker.h"
#include "web/document_translation.h"
#include "web/page_driver.h"
#include "web/translators.h"

using webtest::Fixture;

namespace {

// Numbered sentences of 50 code points once re-flowed: three parts of at
// most 18000 code points.
QString NumberedSentences(int count = 1000) {
  QString text;
  // The number is padded to four digits so that the sentences have equal length and fit the four
  // digits NumbersIn looks for: 7 gives "Sentence 0007".
  for (int i = 1; i <= count; ++i)
    text += QStringLiteral("Sentence %1 tells hello world to the reader.\r\n").arg(i, 4, 10, QChar(u'0'));
  return text;
}

// The sentence numbers found in the text, in order.
QList<int> NumbersIn(const QString& text) {
  QList<int> numbers;
  // The fake service answers in capitals ("hello world." comes back as "你好 WORLD."), so source
  // text left untranslated, with "Sentence", is not counted.
  static const QRegularExpression number(QStringLiteral("SENTENCE (\\d{4})"));
  for (auto it = number.globalMatch(text); it.hasNext();) numbers.append(it.next().captured(1).toInt());
  return numbers;
}

// Both ends are included: Range(1, 3) gives 1, 2, 3.
QList<int> Range(int from, int to) {
  QList<int> numbers;
  for (int i = from; i <= to; ++i) numbers.append(i);
  return numbers;
}

}  // namespace

// The tests share one fixture and call translateWholeDocument, which blocks but still processes
// events. Results can be checked right after it, while anything meant to happen during the run has
// to be put on a timer beforehand.
class WholeDocumentTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY2(f.start(), qPrintable(f.services.error())); }
  // Qt Test runs this before each test function and again for each data row. The exact click
  // counts below hold only when no click from an earlier run is left in the log.
  void init() { f.rebuild(4000); }
  void partsArriveWholeAndInOrder();
  void sourceAboveEachTranslation();
  void stopsAfterTheCurrentPart();
  void failingPartRetriedThenMarked_data();
  void failingPartRetriedThenMarked();
  void userTextSurvives();
  void pdfDocumentChineseToEnglish();
  void busyRefusesOtherCommands();
  void eachPartTakesItsOwnFinishedResult_data();
  void eachPartTakesItsOwnFinishedResult();
  void oversizedPartResultStaysOnThePage();

 private:
  void paneDocument(const QString& text) {
    f.host->setCurrentFile(QStringLiteral("/docs/manual.txt"));
    f.host->setPaneText(text);
  }
  Fixture f;
};

void WholeDocumentTest::partsArriveWholeAndInOrder() {
  paneDocument(NumberedSentences());
  QStringList statuses;
  connect(f.translation.get(), &web::Translation::statusChanged, this,
          [&](const QString& s) { statuses.append(s); });
  f.translation->translateWholeDocument(web::Direction::EnglishToChinese);

  QCOMPARE(NumbersIn(f.host->resultText()), Range(1, 1000));
  // activeTranslator counts from 0 and the services from 1, so this is the translator whose clicks
  // events(1, ...) returns.
  QCOMPARE(f.host->activeTranslator(), 0);
  const auto inputs = f.services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn"));
  QCOMPARE(inputs.size(), 3);
  for (const QJsonObject& input : inputs) {
    const QString part = input.value(QStringLiteral("text")).toString();
    // size() counts UTF-16 units, which equal code points in this ASCII text.
    QVERIFY(part.size() <= web::kTranslator1Kept);
    QVERIFY2(part.trimmed().endsWith(u'.'), qPrintable(part.right(40)));  // a sentence end
  }
  QVERIFY(statuses.contains(QStringLiteral("全文翻译 第 1/3 段")));
  QVERIFY(statuses.contains(QStringLiteral("全文翻译 第 3/3 段")));
  QVERIFY(!f.translation->isBusy());
}

void WholeDocumentTest::sourceAboveEachTranslation() {
  paneDocument(QStringLiteral("hello world."));
  f.translation->setWholeDocumentWithSource(true);
  f.translation->translateWholeDocument(web::Direction::EnglishToChinese);
  // The source, a line end, the translation, then a line end and an empty line to set off the next
  // part.
  QCOMPARE(f.host->resultText(), QStringLiteral("hello world.\n你好 WORLD.\n\n"));
}

void WholeDocumentTest::stopsAfterTheCurrentPart() {
  paneDocument(NumberedSentences());
  // Fires inside the blocking call below, while the first part is still in work.
  QTimer::singleShot(200, f.translation.get(), [&] { f.translation->stopWholeDocument(); });
  f.translation->translateWholeDocument(web::Direction::EnglishToChinese);

  const QList<int> numbers = NumbersIn(f.host->resultText());
  QVERIFY(!numbers.isEmpty());
  // The numbers run from 1 without a gap, so the stop did not cut the part's result short.
  QCOMPARE(numbers, Range(1, numbers.last()));  // the first part, whole
  QVERIFY(numbers.last() < 1000);
  QCOMPARE(f.services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn")).size(), 1);
}

// A part gets two attempts, so one failure leaves no trace in the result, while two use up both
// attempts and leave the marker line.
void WholeDocumentTest::failingPartRetriedThenMarked_data() {
  QTest::addColumn<int>("failures");
  QTest::addColumn<bool>("marked");
  QTest::newRow("fails once: the retry brings it") << 1 << false;
  QTest::newRow("fails twice: marked, the rest goes on") << 2 << true;
}

void WholeDocumentTest::failingPartRetriedThenMarked() {
  QFETCH(int, failures);
  QFETCH(bool, marked);
  paneDocument(NumberedSentences());
  // Sentence 0600 lies in the second part.
  f.services.control(1, QUrlQuery{{"fail_marker", "Sentence 0600"},
                                  {"fail_times", QString::number(failures)}});
  f.translation->translateWholeDocument(web::Direction::EnglishToChinese);

  const QString result = f.host->resultText();
  const QList<int> numbers = NumbersIn(result);
  QCOMPARE(numbers.last(), 1000);  // the third part came after the failure
  QCOMPARE(result.contains(web::FailedPartLine(2)), marked);
  QCOMPARE(numbers.contains(600), !marked);
  // Three parts and one repeat of the second. Both rows give 4, since a part that failed twice is
  // not tried a third time.
  QCOMPARE(f.services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn")).size(), 4);
}

void WholeDocumentTest::userTextSurvives() {
  paneDocument(NumberedSentences());
  const QString note = QStringLiteral("我的笔记：第一部分很重要");
  QTimer::singleShot(500, f.translation.get(), [&] {
    // A new cursor stands at position 0, so the note shifts everything after it. Parts that arrive
    // later must still land behind the earlier ones, and writing the whole result anew would lose
    // the note.
    QTextCursor start(f.host->result.document());
    start.insertText(note);
  });
  f.translation->translateWholeDocument(web::Direction::EnglishToChinese);
  const QString result = f.host->resultText();
  QVERIFY(result.startsWith(note));
  QCOMPARE(NumbersIn(result), Range(1, 1000));
}

void WholeDocumentTest::pdfDocumentChineseToEnglish() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("book.pdf"));
  QVERIFY(webtest::WritePdf(path, {{QStringLiteral("你好 世界")}, {QStringLiteral("书")}}));
  QVERIFY(f.host->openInViewer(path));
  f.host->setCurrentFile(path);
  f.translation->translateWholeDocument(web::Direction::ChineseToEnglish);
  // The direction picks the translator: Chinese to English goes to the second one, with its own
  // page and button.
  QCOMPARE(f.host->activeTranslator(), 1);
  QCOMPARE(f.services.events(2, QStringLiteral("click"), QStringLiteral("gt-submit")).size(), 1);
  // Both pages fit in one part, hence the single click, and their texts are joined by a space.
  QCOMPARE(f.host->resultText(), QStringLiteral("hello world book\n"));
}

void WholeDocumentTest::busyRefusesOtherCommands() {
  paneDocument(NumberedSentences(300));
  // Both commands arrive while the outer call is running. Each must be turned away with one
  // notice, which makes the two counted below, and the nested translation must return without
  // disturbing the running one.
  QTimer::singleShot(300, f.translation.get(), [&] {
    f.translation->N13Click();
    f.translation->translateWholeDocument(web::Direction::EnglishToChinese);
  });
  f.translation->translateWholeDocument(web::Direction::EnglishToChinese);
  QCOMPARE(f.host->notices.size(), 2);
  QCOMPARE(NumbersIn(f.host->resultText()), Range(1, 300));
}

void WholeDocumentTest::eachPartTakesItsOwnFinishedResult_data() {
  // Pages as real services behave; each keeps something other than the
  // part's finished result on show for longer than two ticks of a second.
  QTest::addColumn<QUrlQuery>("behaviour");
  QTest::newRow("keeps the previous result on show")
      << QUrlQuery{{"mode", "keep-previous"}, {"delay", "2200"}};
  QTest::newRow("shows a placeholder first") << QUrlQuery{{"mode", "placeholder"}, {"delay", "2200"}};
  QTest::newRow("writes the result in 15 steps")
      << QUrlQuery{{"mode", "steps"}, {"chunk_ms", "100"}, {"pause_ms", "2200"}};
}

// Taking a page's text too early shows up here in two ways: a placeholder would be found in the
// result, and the first part's result taken again for the second would repeat its numbers and lose
// the later ones.
void WholeDocumentTest::eachPartTakesItsOwnFinishedResult() {
  QFETCH(QUrlQuery, behaviour);
  f.rebuild(15000);
  f.services.control(1, behaviour);
  paneDocument(NumberedSentences(700));  // two parts
  f.translation->translateWholeDocument(web::Direction::EnglishToChinese);
  const QString result = f.host->resultText();
  // One click for each part: a slow page must be waited for, not treated as a failure and retried.
  QCOMPARE(f.services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn")).size(), 2);
  QVERIFY2(!result.contains(QStringLiteral("正在翻译")), qPrintable(result.left(200)));
  QCOMPARE(NumbersIn(result), Range(1, 700));
}

void WholeDocumentTest::oversizedPartResultStaysOnThePage() {
  // Ten million characters for a part of a few hundred: no translation of it.
  f.rebuild(15000);
  f.services.control(1, QUrlQuery{{"mode", "huge"}});
  paneDocument(NumberedSentences(5));
  f.translation->translateWholeDocument(web::Direction::EnglishToChinese);
  // A result that is too long counts as a failed attempt, so the part is sent once more and then
  // marked, which gives the two clicks below.
  QCOMPARE(f.host->resultText(), web::FailedPartLine(1) + QStringLiteral("\n"));
  QCOMPARE(f.services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn")).size(), 2);
  // None of it came over to the window.
  QVERIFY2(f.translation->driver().longestTextRead() <= web::PartResultLimit(web::kTranslator1Kept),
           qPrintable(QString::number(f.translation->driver().longestTextRead())));
}

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the class.
QTEST_MAIN(WholeDocumentTest)
#include "tst_whole_document.moc"
