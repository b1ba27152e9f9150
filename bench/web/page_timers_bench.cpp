// How often a page's setInterval(..., 100) runs in the browser when it is
// shown but covered by another widget (as the window keeps it), when the
// view is hidden, and when its window was never shown. Unthrottled is about
// 10 ticks a second; Chromium throttles hidden pages to about 1, which the
// hidden browser prevents by keeping its page visible.

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEnginePage>
#include <cstdio>
#include <QTest>

#include "fixture.h"
#include "web/page_driver.h"

namespace {

double TicksPerSecond(webtest::Fixture& f, web::HiddenBrowser* browser, int seconds) {
  web::PageDriver driver(browser, 20000);
  driver.NavigateAndWait(f.services.url(1, QStringLiteral("/timers")));
  const int before = driver.ReadElementText(QStringLiteral("ticks")).toInt();
  QElapsedTimer clock;
  clock.start();
  QTest::qWait(seconds * 1000);
  const int after = driver.ReadElementText(QStringLiteral("ticks")).toInt();
  return (after - before) * 1000.0 / clock.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
  webtest::Fixture f;
  if (!f.start()) {
    std::fprintf(stderr, "fake services: %s\n", qPrintable(f.services.error()));
    return 1;
  }
  const auto report = [&](const char* what, web::HiddenBrowser* browser) {
    const double rate = TicksPerSecond(f, browser, seconds);
    std::printf("%-22s %5.1f ticks/s (page visible to Chromium: %s)\n", what, rate,
                browser->page()->isVisible() ? "yes" : "no");
  };
  report("covered by a widget:", f.browser);
  f.browser->hide();
  report("view hidden:", f.browser);
  f.browser->show();
  web::HiddenBrowser neverShown;
  report("window never shown:", &neverShown);
  return 0;
}
