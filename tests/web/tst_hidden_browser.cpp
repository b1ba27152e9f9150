// The hidden browser: no windows, no dialogs, no local files, no trace.

#include <QApplication>
#include <QJsonObject>
#include <QWebEngineProfile>
#include <QtTest>

#include "fake_services.h"
#include "web/hidden_browser.h"
#include "web/page_driver.h"
#include "tests/support/waits.h"

// Loads pages from local fake services in a real web::HiddenBrowser and checks what those pages
// can and cannot do. Each test builds its own browser; where a page is needed, a PageDriver opens
// it, and the outcome is read from the events the services recorded, from the text of an element
// or from the browser itself. The services are started once and shared, and reset before each
// test.
class HiddenBrowserTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init() { services_.reset(); }
  void profileKeepsNothing();
  void userAgentNamesPlainChromium_data();
  void userAgentNamesPlainChromium();
  void popUpsAndDialogsGetNothing();
  void pagesCannotReachLocalFiles();
  void coveredViewCountsAsVisible();
  void hiddenViewKeepsItsPageVisible_data();
  void hiddenViewKeepsItsPageVisible();

 private:
  webtest::FakeServices services_;
};

// When this fails, Qt Test runs none of the tests, so the others need not check that the services
// are up.
void HiddenBrowserTest::initTestCase() { QVERIFY2(services_.start(), qPrintable(services_.error())); }

void HiddenBrowserTest::profileKeepsNothing() {
  web::HiddenBrowser browser;
  QVERIFY(browser.page()->profile()->isOffTheRecord());
  // Being off the record is not enough: the default profile is shared by the whole process, and
  // the browser needs one of its own.
  QVERIFY(browser.page()->profile() != QWebEngineProfile::defaultProfile());
}

void HiddenBrowserTest::userAgentNamesPlainChromium_data() {
  QTest::addColumn<QString>("given");
  QTest::addColumn<QString>("expected");
  // The token goes together with one of the blanks around it, so no double blank is left before
  // "Chrome/".
  QTest::newRow("qt token in the middle")
      << QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36")
      << QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/102.0.5005.177 Safari/537.36");
  QTest::newRow("no qt token") << QStringLiteral("Mozilla/5.0 Chrome/1.0") << QStringLiteral("Mozilla/5.0 Chrome/1.0");
}

void HiddenBrowserTest::userAgentNamesPlainChromium() {
  QFETCH(QString, given);
  QFETCH(QString, expected);
  QCOMPARE(web::HiddenBrowser::PlainChromiumUserAgent(given), expected);
  web::HiddenBrowser browser;
  // The real agent changes with the installed Qt, so it is checked for its tokens and not for its
  // full text.
  const QString agent = browser.page()->profile()->httpUserAgent();
  QVERIFY2(!agent.contains(QStringLiteral("QtWebEngine")), qPrintable(agent));
  QVERIFY2(agent.contains(QStringLiteral("Chrome/")), qPrintable(agent));
}

void HiddenBrowserTest::popUpsAndDialogsGetNothing() {
  web::HiddenBrowser browser;
  browser.show();
  // Counted after show(), so the browser's own window is included and any increase comes from the
  // page.
  const int windowsBefore = QApplication::topLevelWidgets().size();
  web::PageDriver driver(&browser, 20000);
  driver.NavigateAndWait(services_.url(1, QStringLiteral("/popup")));
  // The checks below read the other events without waiting, so they rely on link-clicked being
  // reported last.
  QTRY_COMPARE_WITH_TIMEOUT(services_.events(1, QStringLiteral("link-clicked")).size(), 1, kWaitMs);

  const QList<QJsonObject> opened = services_.events(1, QStringLiteral("window.open"));
  QCOMPARE(opened.size(), 1);
  QCOMPARE(opened[0].value(QStringLiteral("opened")).toBool(), false);
  // The page gets the answers of a user who cancels: false from confirm and null from prompt.
  QCOMPARE(services_.events(1, QStringLiteral("confirm"))[0].value(QStringLiteral("value")).toBool(), false);
  QVERIFY(services_.events(1, QStringLiteral("prompt"))[0].value(QStringLiteral("value")).isNull());
  QCOMPARE(browser.hiddenPage()->silencedDialogs(), 3);
  QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);
  // The page that asked stays where it was.
  QCOMPARE(browser.url(), services_.url(1, QStringLiteral("/popup")));
}

void HiddenBrowserTest::pagesCannotReachLocalFiles() {
  web::HiddenBrowser browser;
  browser.show();
  web::PageDriver driver(&browser, 20000);
  const QUrl probe = services_.url(1, QStringLiteral("/file-probe"));
  driver.NavigateAndWait(probe);
  QTRY_COMPARE_WITH_TIMEOUT(services_.events(1, QStringLiteral("file-fetch")).size(), 1, kWaitMs);
  QCOMPARE(services_.events(1, QStringLiteral("file-fetch"))[0].value(QStringLiteral("read")).toBool(), false);
  QCOMPARE(services_.events(1, QStringLiteral("file-xhr"))[0].value(QStringLiteral("read")).toBool(), false);
  // The page's attempt to go to a local file (after 200 ms) leaves it where it is.
  QTest::qWait(1000);
  driver.WaitForPage();
  QCOMPARE(browser.url(), probe);
}

void HiddenBrowserTest::coveredViewCountsAsVisible() {
  // The window keeps the browser shown under the result editor. A shown view
  // keeps its page visible, so Chromium does not throttle its timers.
  QWidget window;
  window.resize(640, 480);
  web::HiddenBrowser browser(&window);
  browser.setGeometry(0, 0, 640, 480);
  QWidget cover(&window);
  cover.setGeometry(0, 0, 640, 480);
  cover.setAutoFillBackground(true);
  // Puts the cover above the browser. It has the same size and paints its background, so nothing
  // of the browser can be seen.
  cover.raise();
  window.show();
  web::PageDriver driver(&browser, 20000);
  driver.NavigateAndWait(services_.url(1, QStringLiteral("/timers")));
  QVERIFY(browser.page()->isVisible());
  // isVisible() is Qt's side of the matter; this text is what the page itself sees, and it is
  // polled because a script may write it after the load.
  QTRY_COMPARE_WITH_TIMEOUT(driver.ReadElementText(QStringLiteral("visibility")), QStringLiteral("visible"), kWaitMs);
}

void HiddenBrowserTest::hiddenViewKeepsItsPageVisible_data() {
  QTest::addColumn<bool>("showThenHide");
  QTest::newRow("never shown") << false;
  QTest::newRow("shown, then hidden") << true;
}

void HiddenBrowserTest::hiddenViewKeepsItsPageVisible() {
  // A page hidden from Chromium gets its timers throttled to one run a
  // second; results written by timers would come late.
  QFETCH(bool, showThenHide);
  web::HiddenBrowser browser;
  if (showThenHide) {
    browser.show();
    // This driver is a temporary and is gone at the end of the line, before the second one is
    // built on the same browser.
    web::PageDriver(&browser, 20000).NavigateAndWait(services_.url(1, QStringLiteral("/plain")));
    browser.hide();
  }
  web::PageDriver driver(&browser, 20000);
  driver.NavigateAndWait(services_.url(1, QStringLiteral("/timers")));
  // In both rows the view is hidden at this point, yet its page must count as visible.
  QVERIFY(browser.page()->isVisible());
  QTRY_COMPARE_WITH_TIMEOUT(driver.ReadElementText(QStringLiteral("visibility")), QStringLiteral("visible"), kWaitMs);
}

// Widgets need a full QApplication, unlike the definitions test.
QTEST_MAIN(HiddenBrowserTest)
#include "tst_hidden_browser.moc"
