// CPU used by the program while a submission waits 10 s for a page that is
// still loading, with the collector ticking in the wait, as in use.
// Target: under 0.5 s of CPU for the program's own process.

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEnginePage>
#include <cstdio>

#include "cpu_clock.h"
#include "fixture.h"
#include "web/page_driver.h"
#include "web/result_collector.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int loadMs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
  webtest::Fixture f;
  if (!f.start()) {
    std::fprintf(stderr, "fake services: %s\n", qPrintable(f.services.error()));
    return 1;
  }
  f.rebuild(loadMs + 20000);
  web::PageDriver& driver = f.translation->driver();
  driver.NavigateAndWait(f.services.url(1, QStringLiteral("/")));  // warm the engine up
  f.host->clearResult();  // the collector reads on every tick

  const qint64 renderer = f.browser->page()->renderProcessPid();
  const double selfBefore = webbench::SelfCpuSeconds();
  const double rendererBefore = webbench::ProcessCpuSeconds(renderer);
  QElapsedTimer wall;
  wall.start();
  driver.NavigateAndWait(f.services.url(1, QStringLiteral("/slow?ms=%1").arg(loadMs)));
  const double wallSeconds = wall.elapsed() / 1000.0;
  const double self = webbench::SelfCpuSeconds() - selfBefore;
  const double rendererCpu = webbench::ProcessCpuSeconds(renderer) - rendererBefore;

  std::printf("page load of %.1f s (wall-clock %.2f s)\n", loadMs / 1000.0, wallSeconds);
  std::printf("CPU of the program's process: %.3f s (target < 0.5 s)\n", self);
  std::printf("CPU of the page's render process (pid %lld): %.3f s\n", renderer, rendererCpu);
  return self < 0.5 ? 0 : 2;
}
