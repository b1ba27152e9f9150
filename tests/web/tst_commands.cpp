// The nine translation commands end to end on the fake services: what reaches
// the input element, which clicks happen in which order, what the result
// editor shows, notices, empty input and ActiveTranslator.

#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "fixture.h"
#include "pdf_maker.h"
#include "web/page_error.h"
#include "web/translators.h"
#include "tests/support/waits.h"

using webtest::Fixture;

namespace {

using Command = void (web::Translation::*)();

QString Normalized(QString s) {
  // A textarea's value keeps LF only.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Must come after the CR LF pairs: with lone CRs replaced first, "a\r\nb" would become "a\n\nb",
  // one line too many.
  s.replace(u'\r', u'\n');
  return s;
}

// The count is in repetitions of the unit, not in QChars: an emoji is a surrogate pair, so three
// of them give a string of size 6.
QString RepeatedCodePoints(const QString& unit, int count) {
  QString s;
  for (int i = 0; i < count; ++i) s += unit;
  return s;
}

}  // namespace

// A command returns once its page has been driven, so the recorded clicks and texts can be
// compared right after the call. The translation itself comes later, when the collector picks it
// up from the page, and is therefore waited for with the QTRY macros.
class CommandsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QVERIFY2(f.start(), qPrintable(f.services.error())); }
  // Runs before each test and before each row of a data-driven one, so rows do not share a
  // Translation.
  void init() { f.rebuild(); }
  void paneToTranslator1_data();
  void paneToTranslator1();
  void translator1Length_data();
  void translator1Length();
  void blanksAroundTheTextStay();
  void emptyPane_data();
  void emptyPane();
  void paneToTranslator2_data();
  void paneToTranslator2();
  void paneToTranslator3();
  void translator2ReadsThePaneAfterItsPageLoads();
  void errorTextWhenThePageFails_data();
  void errorTextWhenThePageFails();
  void failedNavigationReachesTheCaller();
  void pdfToTranslator1_data();
  void pdfToTranslator1();
  void pdfCommandWithoutDocument();
  void documentToTranslator2Pdf_data();
  void documentToTranslator2Pdf();
  void documentToTranslator2RepairsRadicals();
  void documentToTranslator2Text();
  void documentToTranslator2Unreadable();
  void documentToTranslator2WithoutFile();
  void documentToTranslator2PageFailureReachesTheCaller();
  void translator2HostHasNoPath();

 private:
  Fixture f;
};

void CommandsTest::paneToTranslator1_data() {
  QTest::addColumn<bool>("withSource");
  QTest::newRow("N13 with the source text") << true;
  QTest::newRow("N12 without") << false;
}

void CommandsTest::paneToTranslator1() {
  QFETCH(bool, withSource);
  f.host->setPaneText(QStringLiteral("hello world"));
  // Something other than 0, so that the 0 expected below can only come from the command.
  f.host->setActiveTranslator(2);
  QSignalSpy busy(f.translation.get(), &web::Translation::busyChanged);
  withSource ? f.translation->N13Click() : f.translation->N12Click();
  // Busy goes on once and off once around the whole command; the steps inside it do not report on
  // their own.
  QCOMPARE(busy.size(), 2);
  QCOMPARE(busy[0][0].toBool(), true);
  QCOMPARE(busy[1][0].toBool(), false);
  QCOMPARE(f.host->activeTranslator(), 0);
  // The source text is shown by a second click, which has to follow the submission.
  const QStringList expectedClicks = withSource
      ? QStringList{QStringLiteral("click:translateBtn"), QStringLiteral("click:compare")}
      : QStringList{QStringLiteral("click:translateBtn")};
  QCOMPARE(f.services.clicks(1), expectedClicks);
  // The event holds the input's text at the moment of the click, which is what the service was
  // asked to translate.
  const auto submitted = f.services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn"));
  QCOMPARE(submitted[0].value(QStringLiteral("text")).toString(), QStringLiteral("hello world"));
  // The editor is emptied once. An empty editor is below the collector's threshold, so the result
  // may then be put there.
  QCOMPARE(f.host->clears, 1);
  QTRY_COMPARE_WITH_TIMEOUT(f.host->resultText(), QStringLiteral("你好 世界"), kWaitMs);
  QVERIFY(f.host->notices.isEmpty());
  QVERIFY(!f.translation->isBusy());
}

void CommandsTest::translator1Length_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<bool>("notice");
  // 19999 times "a", then "b" and "c", make 20001 characters. A text over the limit is cut to its
  // first 18000, not to the limit of 20000, so the different ending must be gone.
  const QString ascii20001 = RepeatedCodePoints(QStringLiteral("a"), 19999) + QStringLiteral("bc");
  QTest::newRow("20001 characters") << ascii20001 << ascii20001.left(18000) << true;
  const QString ascii20000 = RepeatedCodePoints(QStringLiteral("x"), 20000);
  // The limit itself still passes: 20000 characters go out whole and without a notice.
  QTest::newRow("exactly 20000") << ascii20000 << ascii20000 << false;
  // 15000 of these are 45000 bytes in UTF-8, so this row would be cut if bytes were counted.
  const QString chinese15000 = RepeatedCodePoints(QStringLiteral("中"), 15000);
  QTest::newRow("15000 Chinese") << chinese15000 << chinese15000 << false;
  // Code points, not UTF-16 units: 20001 emoji are 40002 units.
  const QString emoji = QString::fromUtf16(u"\xD83D\xDE00");
  QTest::newRow("20001 emoji") << RepeatedCodePoints(emoji, 20001) << RepeatedCodePoints(emoji, 18000) << true;
  // 30000 UTF-16 units but 15000 code points, so it is under the limit and stays whole.
  QTest::newRow("15000 emoji") << RepeatedCodePoints(emoji, 15000) << RepeatedCodePoints(emoji, 15000) << false;
}

void CommandsTest::translator1Length() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  QFETCH(bool, notice);
  f.host->setPaneText(text);
  f.translation->N12Click();
  QCOMPARE(f.host->notices, notice ? QStringList{QString::fromUtf16(web::kTooLongNotice)} : QStringList{});
  const auto submitted = f.services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn"));
  QCOMPARE(submitted.size(), 1);
  // Both sides count UTF-16 units: 18000 emoji give 36000. Comparing the length first shows a
  // wrong cut as two numbers before the long texts are compared.
  QCOMPARE(submitted[0].value(QStringLiteral("length")).toInt(), expected.size());
  QVERIFY(submitted[0].value(QStringLiteral("text")).toString() == expected);
}

void CommandsTest::blanksAroundTheTextStay() {
  f.host->setPaneText(QStringLiteral("  hello  \n\n"));
  f.translation->N12Click();
  const auto submitted = f.services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn"));
  QCOMPARE(submitted.size(), 1);
  // The pane's text has CR LF between lines and the textarea LF, so the pane's side is normalized
  // before the two are compared.
  QCOMPARE(submitted[0].value(QStringLiteral("text")).toString(), Normalized(f.host->paneText()));
  // Checks the blanks against a literal as well, since the comparison above would also hold if the
  // pane itself had lost them.
  QVERIFY(submitted[0].value(QStringLiteral("text")).toString().startsWith(QStringLiteral("  hello  \n")));
}

void CommandsTest::emptyPane_data() {
  QTest::addColumn<QString>("pane");
  QTest::addColumn<Command>("command");
  QTest::addColumn<int>("activeAfter");
  const QList<QPair<const char*, QString>> panes = {{"empty", QString()},
                                                     {"blank", QStringLiteral(" \t\n  \n")}};
  for (const auto& [name, pane] : panes) {
    // The commands for translators 1 and 3 set their number before they look at the pane, so it
    // changes even when there is nothing to translate. Those for translator 2 look first and leave
    // the 7 that the test has set.
    QTest::addRow("N13 %s", name) << pane << &web::Translation::N13Click << 0;
    QTest::addRow("N12 %s", name) << pane << &web::Translation::N12Click << 0;
    QTest::addRow("N14 %s", name) << pane << &web::Translation::N14Click << 2;
    QTest::addRow("N10 %s", name) << pane << &web::Translation::N10Click << 7;
    QTest::addRow("N11 %s", name) << pane << &web::Translation::N11Click << 7;
  }
}

void CommandsTest::emptyPane() {
  QFETCH(QString, pane);
  QFETCH(Command, command);
  QFETCH(int, activeAfter);
  // A known address to start from: if it is still there after the command, no page was opened.
  // This navigation does not wait, hence the wait on the next line.
  f.translation->navigateWithoutWaiting(QUrl(QStringLiteral("about:blank")));
  QTRY_COMPARE_WITH_TIMEOUT(f.browser->url(), QUrl(QStringLiteral("about:blank")), kWaitMs);
  f.host->setPaneText(pane);
  f.host->setActiveTranslator(7);  // translator-2 commands leave it as it was
  f.host->result.setPlainText(QStringLiteral("previous"));
  (f.translation.get()->*command)();
  QCOMPARE(int(f.host->activeTranslator()), activeAfter);
  QCOMPARE(f.browser->url(), QUrl(QStringLiteral("about:blank")));
  // The editor is not cleared for empty input either; an earlier translation stays.
  QCOMPARE(f.host->resultText(), QStringLiteral("previous"));
  // The logs of all three services are looked at, so a request to the wrong one would show too.
  for (int t = 1; t <= 3; ++t) QVERIFY(f.services.log(t).isEmpty());
}

void CommandsTest::paneToTranslator2_data() {
  QTest::addColumn<Command>("command");
  QTest::addColumn<QString>("hash");
  // The direction is in the address: source language first, then the target.
  QTest::newRow("N10 English to Chinese") << &web::Translation::N10Click << QStringLiteral("#en/zh-CN/");
  QTest::newRow("N11 Chinese to English") << &web::Translation::N11Click << QStringLiteral("#zh-CN/en/");
}

void CommandsTest::paneToTranslator2() {
  QFETCH(Command, command);
  QFETCH(QString, hash);
  f.host->setPaneText(QStringLiteral("good morning"));
  (f.translation.get()->*command)();
  QCOMPARE(f.host->activeTranslator(), 1);
  QCOMPARE(f.services.clicks(2), QStringList{QStringLiteral("click:gt-submit")});
  const auto submitted = f.services.events(2, QStringLiteral("click"), QStringLiteral("gt-submit"));
  QCOMPARE(submitted[0].value(QStringLiteral("text")).toString(), QStringLiteral("good morning"));
  // Taken from the click event, so it is the direction the page had when the text was submitted.
  QCOMPARE(submitted[0].value(QStringLiteral("hash")).toString(), hash);
  QCOMPARE(f.browser->url().path(), QStringLiteral("/"));
  QTRY_COMPARE_WITH_TIMEOUT(f.host->resultText(), QStringLiteral("好 早上"), kWaitMs);
}

void CommandsTest::translator2ReadsThePaneAfterItsPageLoads() {
  // The pane is tested for emptiness first, then read anew after the wait.
  f.host->setPaneText(QStringLiteral("hello"));
  // A zero timer fires only when the event loop runs again, which first happens inside the
  // command's wait for the page. By then "hello" has passed the test for emptiness, and "book" is
  // what has to be submitted.
  QTimer::singleShot(0, f.translation.get(), [this] { f.host->setPaneText(QStringLiteral("book")); });
  f.translation->N10Click();
  const auto submitted = f.services.events(2, QStringLiteral("click"), QStringLiteral("gt-submit"));
  QCOMPARE(submitted.size(), 1);
  QCOMPARE(submitted[0].value(QStringLiteral("text")).toString(), QStringLiteral("book"));
}

void CommandsTest::paneToTranslator3() {
  f.host->setPaneText(QStringLiteral("thank you"));
  f.translation->N14Click();
  // Set to 2 by the command: the collector reads the element of the active translator, so without
  // it the result below would not arrive.
  QCOMPARE(f.host->activeTranslator(), 2);
  QCOMPARE(f.services.clicks(3), QStringList{QStringLiteral("click:translate-text-button")});
  const auto submitted = f.services.events(3, QStringLiteral("click"), QStringLiteral("translate-text-button"));
  QCOMPARE(submitted[0].value(QStringLiteral("text")).toString(), QStringLiteral("thank you"));
  QTRY_COMPARE_WITH_TIMEOUT(f.host->resultText(), QStringLiteral("谢谢 你"), kWaitMs);
}

void CommandsTest::errorTextWhenThePageFails_data() {
  QTest::addColumn<int>("translator");
  QTest::addColumn<Command>("command");
  QTest::addColumn<QString>("mode");
  QTest::newRow("translator 1 without elements") << 1 << &web::Translation::N13Click << QStringLiteral("missing");
  QTest::newRow("translator 2 without elements") << 2 << &web::Translation::N10Click << QStringLiteral("missing");
  QTest::newRow("translator 3 without elements") << 3 << &web::Translation::N14Click << QStringLiteral("missing");
  QTest::newRow("translator 1 never answers") << 1 << &web::Translation::N13Click << QStringLiteral("stall");
  QTest::newRow("translator 3 never answers") << 3 << &web::Translation::N14Click << QStringLiteral("stall");
}

// In these modes the command catches the failure itself and writes the error text; the caller sees
// no exception, unlike a navigation that fails.
void CommandsTest::errorTextWhenThePageFails() {
  QFETCH(int, translator);
  QFETCH(Command, command);
  QFETCH(QString, mode);
  f.rebuild(2500);
  f.services.control(translator, QUrlQuery{{QStringLiteral("mode"), mode}});
  f.host->setPaneText(QStringLiteral("hello"));
  (f.translation.get()->*command)();
  const QString error = QString::fromUtf16(web::kErrorText);
  QCOMPARE(f.host->resultText(), error);
  // Longer than the collector's threshold: it stays through the next ticks.
  QTest::qWait(2200);
  QCOMPARE(f.host->resultText(), error);
  // A load may still be pending in the browser; it is ended so that it does not run on into the
  // next test.
  f.browser->stop();
}

void CommandsTest::failedNavigationReachesTheCaller() {
  f.rebuild(2000);
  f.services.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("never")}});
  f.host->setPaneText(QStringLiteral("hello"));
  f.host->result.setPlainText(QStringLiteral("previous"));
  // The failure leaves the command as an exception and is not turned into the error text.
  QVERIFY_THROWS_EXCEPTION(web::PageError, f.translation->N13Click());
  // Before the guarded block: the editor was not cleared.
  QCOMPARE(f.host->resultText(), QStringLiteral("previous"));
  // The busy state has to end on the way out of an exception too, or the Translation would stay
  // busy after the failure.
  QVERIFY(!f.translation->isBusy());
  f.browser->stop();
}

void CommandsTest::pdfToTranslator1_data() {
  QTest::addColumn<Command>("command");
  QTest::addColumn<bool>("withSource");
  QTest::newRow("N18") << &web::Translation::N18Click << true;
  QTest::newRow("N17") << &web::Translation::N17Click << false;
}

// These commands read the PDF that is open in the viewer's source; no current file is set here, so
// they do not depend on one.
void CommandsTest::pdfToTranslator1() {
  QFETCH(Command, command);
  QFETCH(bool, withSource);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
  QVERIFY(webtest::WritePdf(pdf, {{QStringLiteral("hello world")}, {QStringLiteral("good book")}}));
  QVERIFY(f.host->pdf.open(pdf));
  // Starts from translator 2's number, so that the 0 below shows the command has changed it.
  f.host->setActiveTranslator(1);
  (f.translation.get()->*command)();
  QCOMPARE(f.host->activeTranslator(), 0);
  QCOMPARE(f.host->tabs, QList<int>{1});
  QCOMPARE(f.services.clicks(1).contains(QStringLiteral("click:compare")), withSource);
  const auto submitted = f.services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn"));
  QCOMPARE(submitted.size(), 1);
  const QString text = submitted[0].value(QStringLiteral("text")).toString();
  // Text from both pages has to be in the one submission.
  QVERIFY2(text.contains(QStringLiteral("hello world")) && text.contains(QStringLiteral("good book")),
           qPrintable(text));
  // How the pages are joined is text/'s business; the translation arrives.
  QTRY_VERIFY2_WITH_TIMEOUT(f.host->resultText().startsWith(QStringLiteral("你好 ")), qPrintable(f.host->resultText()), kWaitMs);
}

// With no PDF open the command still shows tab 1 and sets the translator, as both come before it
// looks for text. It then ends without a request to the service.
void CommandsTest::pdfCommandWithoutDocument() {
  f.translation->navigateWithoutWaiting(QUrl(QStringLiteral("about:blank")));
  f.host->setActiveTranslator(2);
  f.translation->N18Click();
  QCOMPARE(f.host->tabs, QList<int>{1});
  QCOMPARE(f.host->activeTranslator(), 0);
  QVERIFY(f.services.log(1).isEmpty());
}

void CommandsTest::documentToTranslator2Pdf_data() {
  QTest::addColumn<Command>("command");
  QTest::addColumn<QString>("hash");
  QTest::newRow("btn2") << &web::Translation::btn2Click << QStringLiteral("#en/zh-CN/");
  QTest::newRow("N6") << &web::Translation::N6Click << QStringLiteral("#zh-CN/en/");
}

// The document commands go by the current file, and for a PDF take the text from the open source,
// so both are set to the same file here.
void CommandsTest::documentToTranslator2Pdf() {
  QFETCH(Command, command);
  QFETCH(QString, hash);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
  QVERIFY(webtest::WritePdf(pdf, {{QStringLiteral("hello"), QStringLiteral("world")},
                                  {QStringLiteral("good morning.")}}));
  QVERIFY(f.host->pdf.open(pdf));
  f.host->setCurrentFile(pdf);
  (f.translation.get()->*command)();
  QCOMPARE(f.host->activeTranslator(), 1);
  // A PDF brings up tab 1, a text file tab 0.
  QCOMPARE(f.host->tabs, QList<int>{1});
  const auto submitted = f.services.events(2, QStringLiteral("click"), QStringLiteral("gt-submit"));
  QCOMPARE(submitted.size(), 1);
  QCOMPARE(submitted[0].value(QStringLiteral("hash")).toString(), hash);
  const QString text = submitted[0].value(QStringLiteral("text")).toString();
  // The broken line of page 1 is joined; every line ends with a break.
  QVERIFY2(text.contains(QStringLiteral("hello world")), qPrintable(text));
  QVERIFY2(text.contains(QStringLiteral("good morning.")), qPrintable(text));
  // The last line ends with a break as well, not only those between lines.
  QVERIFY(text.endsWith(u'\n'));
  // A PDF leaves the editor empty, so the translation arrives there.
  QTRY_VERIFY_WITH_TIMEOUT(f.host->resultText().contains(QStringLiteral("你好 世界")), kWaitMs);
}

void CommandsTest::documentToTranslator2RepairsRadicals() {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("zh.pdf"));
  // QPdfWriter's text layer holds the Kangxi radical U+2F42 for 文.
  QVERIFY(webtest::WritePdf(pdf, {{QStringLiteral("中文文档")}}));
  QVERIFY(f.host->pdf.open(pdf));
  // Checks the premise of the test: if the PDF gave the ordinary character already, the checks at
  // the end would pass without any repair.
  QVERIFY2(f.host->pdf.pageText(0).contains(QChar(0x2F42)), qPrintable(f.host->pdf.pageText(0)));
  f.host->setCurrentFile(pdf);
  f.translation->N6Click();
  const auto submitted = f.services.events(2, QStringLiteral("click"), QStringLiteral("gt-submit"));
  QCOMPARE(submitted.size(), 1);
  // The text that reached the page has to hold the ordinary character, and no radical may be left
  // in it.
  const QString text = submitted[0].value(QStringLiteral("text")).toString();
  QVERIFY2(text.contains(QStringLiteral("中文文档")), qPrintable(text));
  QVERIFY(!text.contains(QChar(0x2F42)));
}

void CommandsTest::documentToTranslator2Text() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("notes.txt"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("hello\r\nworld\r\n");
  // Closing writes the buffered bytes to disk; before that the command could read an empty file.
  file.close();
  f.host->setCurrentFile(path);
  f.translation->btn2Click();
  QCOMPARE(f.host->tabs, QList<int>{0});
  // The load has filled the pane too, and reading it gives CR LF between the lines.
  QCOMPARE(f.host->paneText().trimmed(), QStringLiteral("hello\r\nworld"));
  const auto submitted = f.services.events(2, QStringLiteral("click"), QStringLiteral("gt-submit"));
  QCOMPARE(submitted.size(), 1);
  // Only the submitted text has its lines joined, "hello" and "world" to "hello world"; the pane
  // and the editor keep the two lines of the file.
  QVERIFY2(submitted[0].value(QStringLiteral("text")).toString().contains(QStringLiteral("hello world")),
           qPrintable(submitted[0].value(QStringLiteral("text")).toString()));
  // The editor holds the document itself, longer than the threshold: no result replaces it.
  QCOMPARE(Normalized(f.host->resultText()), QStringLiteral("hello\nworld\n"));
  // Without the blanks at its end the text is at least 11 bytes, and from 10 on the collector
  // leaves the editor alone. The wait gives it time to show that.
  QTest::qWait(1500);
  QCOMPARE(Normalized(f.host->resultText()), QStringLiteral("hello\nworld\n"));
}

void CommandsTest::documentToTranslator2Unreadable() {
  QTemporaryDir dir;
  // The file is never created, so loading it has to fail.
  f.host->setCurrentFile(dir.filePath(QStringLiteral("gone.txt")));
  f.translation->btn2Click();
  QCOMPARE(f.host->notices, QStringList{QString::fromUtf16(web::kUnsupportedFormatNotice)});
  // No tab is brought up for a document that could not be loaded.
  QVERIFY(f.host->tabs.isEmpty());
  // The empty list is still submitted.
  const auto submitted = f.services.events(2, QStringLiteral("click"), QStringLiteral("gt-submit"));
  QCOMPARE(submitted.size(), 1);
  QCOMPARE(submitted[0].value(QStringLiteral("text")).toString(), QString());
}

void CommandsTest::documentToTranslator2WithoutFile() {
  f.translation->navigateWithoutWaiting(QUrl(QStringLiteral("about:blank")));
  f.host->setActiveTranslator(0);
  f.translation->btn2Click();
  // A command for translator 2 that goes on would set 1; the 0 shows that it ended before that,
  // for want of a current file.
  QCOMPARE(f.host->activeTranslator(), 0);
  QVERIFY(f.services.log(2).isEmpty());
}

void CommandsTest::documentToTranslator2PageFailureReachesTheCaller() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("notes.txt"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("hello\r\n");
  file.close();
  // The same mode gives the error text with the pane commands. The document commands let the
  // exception through, so whoever calls them has to catch it.
  f.services.control(2, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("missing")}});
  f.host->setCurrentFile(path);
  QVERIFY_THROWS_EXCEPTION(web::PageError, f.translation->btn2Click());
}

void CommandsTest::translator2HostHasNoPath() {
  const QUrl host = f.translation->translator2Host();
  // QUrl tells an empty path from "/", so a host with a slash at its end would differ from the
  // root here.
  QCOMPARE(host, f.services.root(2));
  QVERIFY(host.path().isEmpty());
}

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
