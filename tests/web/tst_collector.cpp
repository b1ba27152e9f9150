// The result collector on real pages: the threshold, following a result that
// is still being written, leaving user text and error texts alone, the
// element chosen by ActiveTranslator, silent failures.

#include <QtTest>

#include "fixture.h"
#include "web/page_driver.h"
#include "web/result_collector.h"
#include "web/translators.h"
#include "tests/support/waits.h"

using webtest::Fixture;

class CollectorTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY2(f.start(), qPrintable(f.services.error())); }
  void init();
  void threshold_data();
  void threshold();
  void instructionsStayInPlace();
  void singleCharacterIsWrittenOnEveryTick();
  void followsAResultBeingWritten();
  void userTextIsNeverOverwritten();
  void errorTextIsNeverOverwritten();
  void switchingTranslatorsSwitchesTheElement();
  void failuresAreSilent();
  void unknownTranslatorPutsEmptyText();
  void idleTicksLeaveALargeResultOnThePage();
  void textPastedDuringTheReadWins();
  void aResultClearedByTheUserStaysAway();
  void idleTicksReadNeitherEditorNorPage();

 private:
  // Translator 1's page after a submission whose result is shown.
  void showResultOnTranslator1(const QString& source);
  void tick() { f.translation->collector().tmr1Timer(); }
  // Ticks until the editor shows `expected`, for as long as the longest gap
  // between two looks at an unchanged page.
  void tickUntil(const QString& expected);
  web::PageDriver& driver() { return f.translation->driver(); }
  Fixture f;
};

void CollectorTest::init() {
  f.rebuild();
  // The ticks of these tests are called directly.
  f.translation->collector().stop();
}

void CollectorTest::showResultOnTranslator1(const QString& source) {
  f.services.control(1, QUrlQuery{{QStringLiteral("delay"), QStringLiteral("0")}});
  driver().NavigateAndWait(f.services.url(1, QStringLiteral("/")));
  driver().SetElementText(QStringLiteral("inputText"), source);
  driver().ClickElement(QStringLiteral("translateBtn"));
  QTRY_VERIFY_WITH_TIMEOUT(!driver().ReadElementText(QStringLiteral("outputText")).isEmpty(), kWaitMs);
}

void CollectorTest::threshold_data() {
  QTest::addColumn<QString>("editor");
  QTest::addColumn<bool>("replaced");
  const QString emoji = QString::fromUtf16(u"\xD83D\xDE00");
  QTest::newRow("empty") << "" << true;
  QTest::newRow("blanks only") << " \r\n\t " << true;
  QTest::newRow("9 ASCII bytes") << "abcdefghi" << true;
  QTest::newRow("10 ASCII bytes") << "abcdefghij" << false;
  QTest::newRow("9 bytes inside blanks") << "   abcdefghi  \r\n" << true;
  QTest::newRow("4 Chinese = 8 bytes") << "好好好好" << true;
  QTest::newRow("5 Chinese = 10 bytes") << "好好好好好" << false;
  QTest::newRow("2 emoji = 8 bytes") << emoji + emoji << true;
  QTest::newRow("3 emoji = 12 bytes") << emoji + emoji + emoji << false;
  QTest::newRow("1 Chinese + 8 ASCII = 10 bytes") << "好abcdefgh" << false;
}

void CollectorTest::threshold() {
  QFETCH(QString, editor);
  QFETCH(bool, replaced);
  showResultOnTranslator1(QStringLiteral("hello world"));
  f.host->result.setPlainText(editor);
  tick();
  QCOMPARE(f.host->resultText(), replaced ? QStringLiteral("你好 世界") : editor);
}

void CollectorTest::instructionsStayInPlace() {
  showResultOnTranslator1(QStringLiteral("hello"));
  const QString instructions = QStringLiteral("将PDF或者TXT，RTF文件拖到这里试试\n\n拖动完毕记得执行：右键菜单-获得翻译");
  f.host->result.setPlainText(instructions);
  tick();
  tick();
  QCOMPARE(f.host->resultText(), instructions);
  QCOMPARE(f.host->puts, 0);
}

void CollectorTest::singleCharacterIsWrittenOnEveryTick() {
  f.services.control(1, QUrlQuery{{QStringLiteral("result"), QStringLiteral("好")}});
  showResultOnTranslator1(QStringLiteral("good"));
  f.host->clearResult();
  for (int i = 1; i <= 3; ++i) {
    tick();
    QCOMPARE(f.host->puts, i);
    QCOMPARE(f.host->resultText(), QStringLiteral("好"));
  }
}

void CollectorTest::followsAResultBeingWritten() {
  // The page writes "你好 世界 书 翻译" word by word; the editor shows the
  // whole result in the end although the first parts passed the threshold.
  f.services.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("chunked")},
                                  {QStringLiteral("chunk_ms"), QStringLiteral("700")}});
  f.host->setPaneText(QStringLiteral("hello world book translation"));
  QTimer ticker;
  connect(&ticker, &QTimer::timeout, this, [this] { tick(); });
  ticker.start(300);
  f.translation->N12Click();
  QTRY_COMPARE_WITH_TIMEOUT(f.host->resultText(), QStringLiteral("你好 世界 书 翻译"), kWaitMs);
}

void CollectorTest::userTextIsNeverOverwritten() {
  showResultOnTranslator1(QStringLiteral("hello"));
  f.host->clearResult();
  tick();
  QCOMPARE(f.host->resultText(), QStringLiteral("你好"));
  // The user writes over it; a new result on the page must not replace it.
  f.host->result.setPlainText(QStringLiteral("my own notes, long enough"));
  driver().SetElementText(QStringLiteral("inputText"), QStringLiteral("good morning"));
  driver().ClickElement(QStringLiteral("translateBtn"));
  QTRY_COMPARE_WITH_TIMEOUT(driver().ReadElementText(QStringLiteral("outputText")), QStringLiteral("好 早上"), kWaitMs);
  tick();
  QCOMPARE(f.host->resultText(), QStringLiteral("my own notes, long enough"));
}

void CollectorTest::errorTextIsNeverOverwritten() {
  showResultOnTranslator1(QStringLiteral("hello world"));
  const QString error = QString::fromUtf16(web::kErrorText);
  f.host->putResult(error);
  tick();
  QCOMPARE(f.host->resultText(), error);
}

void CollectorTest::switchingTranslatorsSwitchesTheElement() {
  showResultOnTranslator1(QStringLiteral("hello"));
  f.host->clearResult();
  f.host->setActiveTranslator(1);  // "result_box" is not on translator 1's page
  tick();
  QCOMPARE(f.host->resultText(), QString());
  QCOMPARE(f.host->puts, 0);
  f.host->setActiveTranslator(0);
  tick();
  QCOMPARE(f.host->resultText(), QStringLiteral("你好"));
}

void CollectorTest::failuresAreSilent() {
  driver().NavigateAndWait(QUrl(QStringLiteral("about:blank")));
  f.host->clearResult();
  for (int i = 0; i < 3; ++i) tick();
  QCOMPARE(f.host->resultText(), QString());
  QCOMPARE(f.host->puts, 0);
}

void CollectorTest::unknownTranslatorPutsEmptyText() {
  showResultOnTranslator1(QStringLiteral("hello"));
  f.host->result.setPlainText(QStringLiteral("abc"));
  f.host->setActiveTranslator(3);
  tick();
  QCOMPARE(f.host->puts, 1);
  QCOMPARE(f.host->resultText(), QString());
}

void CollectorTest::idleTicksLeaveALargeResultOnThePage() {
  f.services.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("huge")},
                                  {QStringLiteral("huge_chars"), QStringLiteral("3000000")}});
  showResultOnTranslator1(QStringLiteral("hello"));
  f.host->clearResult();
  tick();
  QCOMPARE(f.host->resultText().size(), 3000000);
  const int reads = driver().textsRead();
  const int puts = f.host->puts;
  // Nothing moved on the page: the ticks do not bring the text over again.
  for (int i = 0; i < 3; ++i) tick();
  QCOMPARE(driver().textsRead(), reads);
  QCOMPARE(f.host->puts, puts);
  // A change on the page is still followed, though an unchanged page is
  // looked at less and less often.
  driver().SetElementText(QStringLiteral("outputText"), QStringLiteral("新的译文，比十个字节长"));
  tickUntil(QStringLiteral("新的译文，比十个字节长"));
  QCOMPARE(f.host->resultText(), QStringLiteral("新的译文，比十个字节长"));
  QCOMPARE(driver().textsRead(), reads + 1);
}

void CollectorTest::idleTicksReadNeitherEditorNorPage() {
  f.services.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("huge")},
                                  {QStringLiteral("huge_chars"), QStringLiteral("3000000")}});
  showResultOnTranslator1(QStringLiteral("hello"));
  f.host->clearResult();
  tick();
  tick();
  const int editorReads = f.host->resultReads;
  int looks = 0;
  for (int i = 0; i < 16; ++i) {
    const int before = driver().scriptsRun();
    tick();
    looks += driver().scriptsRun() - before;
  }
  // The editor is known by its revision; the unchanged page is looked at
  // on fewer than half of the ticks.
  QCOMPARE(f.host->resultReads, editorReads);
  QVERIFY2(looks < 8, qPrintable(QString::number(looks)));
}

void CollectorTest::tickUntil(const QString& expected) {
  for (int i = 0; i <= 16 && f.host->resultText() != expected; ++i) tick();
}

void CollectorTest::textPastedDuringTheReadWins() {
  // The tick reads while a page loads: it waits for the load, and the user
  // pastes meanwhile.
  f.services.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("slow-load")},
                                  {QStringLiteral("load_ms"), QStringLiteral("2500")}});
  f.host->clearResult();
  f.translation->navigateWithoutWaiting(f.services.url(1, QStringLiteral("/")));
  const QString pasted = QStringLiteral("粘贴进来的一段文字");
  QTimer::singleShot(800, f.translation.get(), [&] { f.host->result.setPlainText(pasted); });
  tick();
  QCOMPARE(f.host->resultText(), pasted);
  QCOMPARE(f.host->puts, 0);
}

void CollectorTest::aResultClearedByTheUserStaysAway() {
  showResultOnTranslator1(QStringLiteral("hello world"));
  f.host->clearResult();
  tick();
  QCOMPARE(f.host->resultText(), QStringLiteral("你好 世界"));
  // The user empties the editor: the same result is not put again.
  f.host->result.clear();
  for (int i = 0; i < 3; ++i) tick();
  QCOMPARE(f.host->resultText(), QString());
  QCOMPARE(f.host->puts, 1);
  // A changed result is.
  driver().SetElementText(QStringLiteral("outputText"), QStringLiteral("换了的译文"));
  tickUntil(QStringLiteral("换了的译文"));
  QCOMPARE(f.host->resultText(), QStringLiteral("换了的译文"));
  // Emptied again, then the same text translated again: its result comes in.
  f.host->result.clear();
  tick();
  QCOMPARE(f.host->resultText(), QString());
  f.host->setPaneText(QStringLiteral("hello world"));
  f.translation->N12Click();
  QTRY_COMPARE_WITH_TIMEOUT((tick(), f.host->resultText()), QStringLiteral("你好 世界"), kWaitMs);
}

QTEST_MAIN(CollectorTest)
#include "tst_collector.moc"
