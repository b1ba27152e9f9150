// The page driver on real pages: waits, element access by id, text that
// must reach the page intact and never run, time limits and shutdown.

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>

#include "fake_services.h"
#include "web/hidden_browser.h"
#include "web/page_driver.h"

using web::PageDriver;
using web::PageError;

namespace {

// Runs PageDriver on pages from FakeServices in one real browser window, and judges each call both
// by what the driver returns and by the events the page reported back. The browser is made once
// and kept, while init() empties the event log and makes a new driver for each test or row. Driver
// calls that wait keep events running, which lets timers shut the driver down or navigate again in
// the middle of a wait. A test that leaves a page loading stops the browser at its end, since the
// next test uses the same one.
QString Units(const QString& s) {
  QStringList hex;
  for (const QChar c : s) hex.append(QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
  return hex.join(u' ');
}

}  // namespace

class PageDriverTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void navigateAndWaitShowsTheNewPage();
  void waitForPageOnACompletePageKeepsThePage();
  void textReachesTheElementIntact_data();
  void textReachesTheElementIntact();
  void hundredThousandChineseCharacters();
  void missingElementThrowsAndChangesNothing_data();
  void missingElementThrowsAndChangesNothing();
  void readDuringNavigationReadsTheNewPage();
  void fragmentChangeCompletes();
  void waitThatRunsOutThrows();
  void waitWhileBusyEndsWithTheLoad();
  void shutdownEndsEveryWaitAtOnce();
  void nestedWaitsBothEnd();

 private:
  webtest::FakeServices services_;
  std::unique_ptr<web::HiddenBrowser> browser_;
  // Declared after browser_ and so destroyed before it, because the driver works on a plain
  // pointer to the browser.
  std::unique_ptr<PageDriver> driver_;
};

void PageDriverTest::initTestCase() {
  QVERIFY2(services_.start(), qPrintable(services_.error()));
  browser_ = std::make_unique<web::HiddenBrowser>();
  browser_->resize(800, 600);
  browser_->show();
}

void PageDriverTest::init() {
  services_.reset();
  // A new driver each time is needed because one that was shut down goes on throwing Cancelled.
  // The limit for a wait is 20000 ms.
  driver_ = std::make_unique<PageDriver>(browser_.get(), 20000);
}

void PageDriverTest::navigateAndWaitShowsTheNewPage() {
  const QUrl address = services_.url(1, QStringLiteral("/"));
  driver_->NavigateAndWait(address);
  QCOMPARE(browser_->url(), address);
  QVERIFY(!driver_->isLoading());
  // An element that exists but is empty reads as an empty string, whereas a missing one throws.
  QCOMPARE(driver_->ReadElementText(QStringLiteral("outputText")), QString());
  QCOMPARE(services_.events(1, QStringLiteral("load")).size(), 1);
}

void PageDriverTest::waitForPageOnACompletePageKeepsThePage() {
  driver_->NavigateAndWait(services_.url(1, QStringLiteral("/")));
  driver_->WaitForPage();
  driver_->WaitWhileBusy();
  // A second load here would mean that one of the waits had reloaded the page.
  QCOMPARE(services_.events(1, QStringLiteral("load")).size(), 1);
  QCOMPARE(driver_->activeWaits(), 0);
}

void PageDriverTest::textReachesTheElementIntact_data() {
  QTest::addColumn<int>("translator");
  QTest::addColumn<QString>("id");
  QTest::addColumn<QString>("text");
  const QList<QPair<int, QString>> elements = {{1, QStringLiteral("inputText")},
                                               {3, QStringLiteral("source-text")}};
  // The separators U+2028 and U+2029 once ended a line inside JavaScript strings. The NUL row
  // gives its length, 3, because fromUtf16() would otherwise stop at the zero.
  const QList<QPair<const char*, QString>> texts = {
      {"quotes and backslashes", QStringLiteral("He said \"it's\" C:\\dir\\file \\\" \\u0041")},
      {"script element", QStringLiteral("</script><script>document.title='pwned'</script>")},
      {"string break-out", QStringLiteral("\"]; document.title='pwned'; [\"")},
      {"template literal", QStringLiteral("`${document.title='pwned'}`")},
      {"line and paragraph separators", QString::fromUtf16(u"a\u2028b\u2029c")},
      {"NUL", QString::fromUtf16(u"a\0b", 3)},
      {"lone surrogates", QString::fromUtf16(u"x\xD800y\xDC00z", 5)},
      {"surrogate pair", QString::fromUtf16(u"\xD83D\xDE00 ok", 4)},
      {"html", QStringLiteral("<b>bold</b> &amp; <img src=x onerror=\"document.title='pwned'\">")},
      {"chinese", QStringLiteral("你好，世界。")},
  };
  // Two elements times ten texts make 20 rows, named for example "inputText: NUL".
  for (const auto& [translator, id] : elements)
    for (const auto& [name, text] : texts)
      QTest::addRow("%s: %s", qPrintable(id), name) << translator << id << text;
}

void PageDriverTest::textReachesTheElementIntact() {
  QFETCH(int, translator);
  QFETCH(QString, id);
  QFETCH(QString, text);
  // A fresh page for each row, so the title and the input element carry nothing over from the row
  // before.
  driver_->NavigateAndWait(services_.url(translator, QStringLiteral("/")));
  driver_->SetElementText(id, text);
  // The page heard a bubbling "input" event and saw exactly these code units.
  const QList<QJsonObject> inputs = services_.events(translator, QStringLiteral("input"), id);
  QCOMPARE(inputs.size(), 1);
  // Compared as hex code units: "a", NUL, "b" is "0061 0000 0062". A lone surrogate has no valid
  // UTF-8 form, so comparing the text itself could hide a replaced character.
  QCOMPARE(inputs[0].value(QStringLiteral("units")).toString(), Units(text));
  QVERIFY(browser_->title() != QStringLiteral("pwned"));
  QVERIFY(browser_->title().startsWith(QStringLiteral("Translator")));
}

void PageDriverTest::hundredThousandChineseCharacters() {
  QString text;
  text.reserve(100000);
  // Gives code points 0x4E00 to 0x9C1F: i = 0 is 0x4E00, i = 1 is 0x6CEF. None is a surrogate, so
  // 100000 characters are 100000 code units. The largest product, 99999 * 7919, still fits in an
  // int.
  for (int i = 0; i < 100000; ++i) text.append(QChar(0x4E00 + (i * 7919) % 20000));
  driver_->NavigateAndWait(services_.url(1, QStringLiteral("/")));
  driver_->SetElementText(QStringLiteral("inputText"), text);
  const QList<QJsonObject> inputs = services_.events(1, QStringLiteral("input"), QStringLiteral("inputText"));
  QCOMPARE(inputs.size(), 1);
  QCOMPARE(inputs[0].value(QStringLiteral("length")).toInt(), 100000);
  QVERIFY(inputs[0].value(QStringLiteral("text")).toString() == text);
  // Reads the text back as well, so the long string is checked in both directions.
  QCOMPARE(driver_->ReadElementText(QStringLiteral("inputText")), text);
}

void PageDriverTest::missingElementThrowsAndChangesNothing_data() {
  QTest::addColumn<QString>("operation");
  QTest::newRow("write") << QStringLiteral("write");
  QTest::newRow("click") << QStringLiteral("click");
  QTest::newRow("click at once") << QStringLiteral("clickNow");
  QTest::newRow("read") << QStringLiteral("read");
}

void PageDriverTest::missingElementThrowsAndChangesNothing() {
  QFETCH(QString, operation);
  driver_->NavigateAndWait(services_.url(1, QStringLiteral("/")));
  const QString missing = QStringLiteral("noSuchElement");
  bool thrown = false;
  try {
    // Each row matches exactly one of these four conditions.
    if (operation == u"write") driver_->SetElementText(missing, QStringLiteral("text"));
    if (operation == u"click") driver_->ClickElement(missing);
    if (operation == u"clickNow") driver_->ClickElementNow(missing);
    if (operation == u"read") driver_->ReadElementText(missing);
  } catch (const PageError& e) {
    thrown = true;
    // The message has to name the id that was not found.
    QVERIFY(QString::fromUtf8(e.what()).contains(missing));
  }
  QVERIFY(thrown);
  QCOMPARE(services_.log(1).size(), 1);  // only the page's own load report
  // The page's real input is still empty, and the driver still works after the exception.
  QCOMPARE(driver_->ReadElementText(QStringLiteral("inputText")), QString());
}

void PageDriverTest::readDuringNavigationReadsTheNewPage() {
  driver_->NavigateAndWait(services_.url(1, QStringLiteral("/")));
  // Navigate() returns without waiting, so the read below starts while the new page is loading. It
  // has to wait for that page instead of looking in the old one.
  driver_->Navigate(services_.url(1, QStringLiteral("/slow?ms=1500")));
  QCOMPARE(driver_->ReadElementText(QStringLiteral("done")), QStringLiteral("done"));
}

void PageDriverTest::fragmentChangeCompletes() {
  // Starting from a blank page makes the next address a real load, whatever the previous test left
  // open. The one after it differs only in its fragment, which loads no new document, so waiting
  // for a load there would run into the time limit.
  driver_->NavigateAndWait(QUrl(QStringLiteral("about:blank")));
  driver_->NavigateAndWait(services_.url(2, QStringLiteral("/#en/zh-CN/")));
  driver_->NavigateAndWait(services_.url(2, QStringLiteral("/#zh-CN/en/")));
  driver_->ClickElement(QStringLiteral("gt-submit"));
  // The same address again moves nowhere and must not wait for a load either.
  driver_->NavigateAndWait(services_.url(2, QStringLiteral("/#zh-CN/en/")));
  driver_->ClickElement(QStringLiteral("gt-submit"));
  const QList<QJsonObject> clicks = services_.events(2, QStringLiteral("click"), QStringLiteral("gt-submit"));
  QCOMPARE(clicks.size(), 2);
  // The hash the page saw at the click shows that the new fragment was in place before the driver
  // went on.
  QCOMPARE(clicks[0].value(QStringLiteral("hash")).toString(), QStringLiteral("#zh-CN/en/"));
  QCOMPARE(clicks[1].value(QStringLiteral("hash")).toString(), QStringLiteral("#zh-CN/en/"));
}

void PageDriverTest::waitThatRunsOutThrows() {
  // A second driver on the same browser with its own limit; 1500 ms appears as 1.5 in the message.
  PageDriver shortDriver(browser_.get(), 1500);
  bool thrown = false;
  try {
    shortDriver.NavigateAndWait(services_.url(1, QStringLiteral("/never")));
  } catch (const web::Cancelled&) {
    // This handler stands before the one for PageError, so a cancelled wait cannot be counted as
    // the expected time-out.
    QFAIL("a time-out is not a shutdown");
  } catch (const PageError& e) {
    thrown = true;
    // Shown to the user as it stands: Chinese, with the limit in seconds.
    QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("等待翻译页面加载完成超时（1.5 秒），请检查网络后重试。"));
  }
  QVERIFY(thrown);
  // A wait that ends by an exception must also be taken off the count.
  QCOMPARE(shortDriver.activeWaits(), 0);
  browser_->stop();
}

void PageDriverTest::waitWhileBusyEndsWithTheLoad() {
  driver_->Navigate(services_.url(1, QStringLiteral("/slow?ms=1200")));
  // The loading state is set as soon as Navigate() returns, before any event is handled; otherwise
  // WaitWhileBusy() could return at once.
  QVERIFY(driver_->isLoading());
  driver_->WaitWhileBusy();
  QVERIFY(!driver_->isLoading());
  QCOMPARE(driver_->ReadElementText(QStringLiteral("done")), QStringLiteral("done"));
}

void PageDriverTest::shutdownEndsEveryWaitAtOnce() {
  // Fires while the navigation below is waiting. With driver_ as its context, the timer is dropped
  // if the driver is destroyed first.
  QTimer::singleShot(500, driver_.get(), [this] { driver_->shutdown(); });
  QElapsedTimer clock;
  clock.start();
  QVERIFY_THROWS_EXCEPTION(web::Cancelled,
                           driver_->NavigateAndWait(services_.url(1, QStringLiteral("/never"))));
  // The bound is the driver's own limit: a wait that merely timed out would take at least that
  // long.
  QVERIFY(clock.elapsed() < 20000);  // not the time limit
  // Shutdown is final: later calls throw too, even Navigate(), which does not wait for the page.
  QVERIFY_THROWS_EXCEPTION(web::Cancelled, driver_->WaitForPage());
  QVERIFY_THROWS_EXCEPTION(web::Cancelled, driver_->Navigate(services_.url(1, QStringLiteral("/"))));
  browser_->stop();
}

void PageDriverTest::nestedWaitsBothEnd() {
  // A second navigation started inside the first one's wait runs in it; the
  // outer wait then finds the page the inner one left.
  bool innerDone = false;
  int deepest = 0;
  // At 300 ms the slow page, due after 1500 ms, is still loading, so this runs inside the outer
  // wait. The locals captured by reference are alive because the outer call has not returned.
  QTimer::singleShot(300, driver_.get(), [&] {
    // Taken before the inner navigation, so it counts the outer wait and has to be at least 1.
    deepest = driver_->activeWaits();
    driver_->NavigateAndWait(services_.url(3, QStringLiteral("/")));
    innerDone = true;
  });
  driver_->NavigateAndWait(services_.url(1, QStringLiteral("/slow?ms=1500")));
  QVERIFY(innerDone);
  QVERIFY(deepest >= 1);
  QCOMPARE(driver_->activeWaits(), 0);
  // The inner navigation replaced the slow page, and the outer call returned without an error
  // although its own address was never reached.
  QCOMPARE(browser_->url(), services_.url(3, QStringLiteral("/")));
}

QTEST_MAIN(PageDriverTest)
#include "tst_page_driver.moc"
