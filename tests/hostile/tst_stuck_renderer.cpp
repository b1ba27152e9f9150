// A page whose script never returns holds its renderer; the driver's next
// navigation must not queue behind it.

#include <QtTest>
#include <QApplication>

#include "fake_services.h"
#include "web/hidden_browser.h"
#include "web/page_driver.h"
#include "tests/support/waits.h"

// Hangs a page on the fake service, then loads a plain page through the same driver and browser
// and checks that a different process renders it. Each row picks whether the script hangs by
// itself after the load or needs a click first. The fake service is started once and reset before
// each row, so hang events count from zero.
class StuckRendererTest : public QObject {
  Q_OBJECT

 private:
  webtest::FakeServices services_;

 private slots:
  void initTestCase() { QVERIFY2(services_.start(), qPrintable(services_.error())); }
  void init() { services_.reset(); }

  void nextNavigationReplacesAStuckRenderer_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("clickFirst");
    QTest::newRow("endless script after load") << "hang-load" << false;
    QTest::newRow("endless script on the click") << "hang-click" << true;
  }

  void nextNavigationReplacesAStuckRenderer() {
    QFETCH(QString, mode);
    QFETCH(bool, clickFirst);
    services_.control(1, QUrlQuery({{QStringLiteral("mode"), mode}}));
    web::HiddenBrowser browser;
    browser.show();
    web::PageDriver driver(&browser, 2000);
    try {
      driver.NavigateAndWait(services_.url(1, QStringLiteral("/")));
      if (clickFirst) driver.ClickElementNow(QStringLiteral("translateBtn"));
      // Waiting for the hang event makes sure the read below meets a script that is already stuck.
      QTRY_COMPARE_WITH_TIMEOUT(services_.events(1, QStringLiteral("hang")).size(), 1, kWaitMs);
      driver.ReadElementText(QStringLiteral("outputText"));
      QFAIL("a stuck page answered");
    } catch (const web::PageError&) {
    }
    // The catch also takes a PageError from the load or the click, so this confirms that the
    // script really hung.
    QCOMPARE(services_.events(1, QStringLiteral("hang")).size(), 1);
    // Taken before the next navigation, which is expected to change the process.
    const qint64 stuckPid = browser.page()->renderProcessPid();

    driver.NavigateAndWait(services_.url(1, QStringLiteral("/plain")));
    QCOMPARE(driver.ReadElementText(QStringLiteral("box")), QString());
    // Writing and reading back shows that the new page runs scripts, not merely that it loaded.
    driver.SetElementText(QStringLiteral("area"), QStringLiteral("alive"));
    QCOMPARE(driver.ReadElementText(QStringLiteral("area")), QStringLiteral("alive"));
    QVERIFY(browser.page()->renderProcessPid() != stuckPid);
  }
};

int main(int argc, char** argv) {
  // Qt needs this attribute set before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  StuckRendererTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_stuck_renderer.moc"
