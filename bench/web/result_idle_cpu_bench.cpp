// CPU the window uses while nothing changes, after a result has arrived,
// against a fresh window, on a real display (run it under Xvfb:
// bench/web/status_cpu.sh SECONDS web_result_idle_cpu_bench).
//
// One window on the fake services: idle as it opens; then after a short
// result ("hello world"); then after a 5 MiB result on one line. Each phase
// waits until the result is in the editor and a few seconds more, then
// measures three slices of `seconds` and gives their median: CPU seconds of
// the window's thread (where the collector, the editor and the status line
// run) and of the whole process (the web engine's browser side included).
// Target: after a result, the window's thread costs what a fresh window's does.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "viewer/module_registration.h"
#include "cpu_clock.h"
#include "fake_services.h"
#include "ui/tfrmmain.h"
#include "viewer/viewer.h"

namespace {

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

struct Cost {
  double thread = 0;
  double process = 0;
};

Cost Median(QList<Cost> slices) {
  auto middle = [&slices](double Cost::*field) {
    QList<double> values;
    for (const Cost& c : slices) values.append(c.*field);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  return {middle(&Cost::thread), middle(&Cost::process)};
}

Cost IdleCost(int seconds) {
  QList<Cost> slices;
  for (int round = 0; round < 3; ++round) {
    const double thread = webbench::ThreadCpuSeconds();
    const double process = webbench::SelfCpuSeconds();
    Settle(seconds * 1000);
    slices.append({webbench::ThreadCpuSeconds() - thread, webbench::SelfCpuSeconds() - process});
  }
  return Median(slices);
}

// Translates the pane's text and waits for `chars` characters of result.
bool Translate(ui::Tfrmmain& window, qsizetype chars) {
  window.N3Click();
  window.findChild<QTextEdit*>(QStringLiteral("redt1"))->setPlainText(QStringLiteral("hello world"));
  window.N12Click();
  QElapsedTimer clock;
  clock.start();
  while (window.resultText().size() < chars) {
    if (clock.elapsed() > 120000) return false;
    Settle(200);
  }
  Settle(3000);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
  if (QGuiApplication::platformName() == u"offscreen")
    std::fprintf(stderr, "note: offscreen platform; run under Xvfb for the figure that matters\n");

  const QString module = QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
  viewer::RegisterViewerModule(module);
  webtest::FakeServices services;
  if (!services.start()) {
    std::fprintf(stderr, "fake services: %s\n", qPrintable(services.error()));
    return 1;
  }
  services.exportRoots();
  qputenv("QUORVEL_PAGE_TIMEOUT_MS", "120000");
  services.control(1, QUrlQuery{{QStringLiteral("delay"), QStringLiteral("0")}});

  QTemporaryDir folder;
  ui::Tfrmmain window(folder.path() + QLatin1Char('/'));
  window.show();
  window.activateWindow();
  Settle(3000);
  const Cost fresh = IdleCost(seconds);

  if (!Translate(window, 5)) return 1;
  const Cost shortResult = IdleCost(seconds);

  constexpr qsizetype kLarge = 5 * 1024 * 1024;
  services.control(1, QUrlQuery{{QStringLiteral("mode"), QStringLiteral("huge")},
                                {QStringLiteral("huge_chars"), QString::number(kLarge)}});
  if (!Translate(window, kLarge)) return 1;
  const Cost largeResult = IdleCost(seconds);

  std::printf("platform %s, median of three %d s slices, CPU seconds (window's thread / whole process):\n",
              qPrintable(QGuiApplication::platformName()), seconds);
  std::printf("  fresh window                  %.3f / %.3f\n", fresh.thread, fresh.process);
  std::printf("  after a short result          %.3f / %.3f\n", shortResult.thread, shortResult.process);
  std::printf("  after a 5 MiB one-line result %.3f / %.3f\n", largeResult.thread, largeResult.process);
  std::printf("  window's thread after the 5 MiB result: %.2fx a fresh window's (target <= 1.0x, within noise)\n",
              largeResult.thread / std::max(fresh.thread, 0.001));
  return 0;
}
