// CPU the window uses while the status line counts the seconds of a wait,
// measured on a real display (run it under Xvfb: bench/web/status_cpu.sh).
// Offscreen, a repaint costs almost nothing and hides what a redraw of the
// whole window through the GL compositor costs on an X server.
//
// In one process: the idle window; then, while a translation is awaited
// (the collector reads the page each second, the status line counts the
// seconds), slices of `seconds` alternating between the status line shown
// and hidden, three of each; then a plain window of the same size with a
// label ticking once a second, three slices. Medians of the slices.
// The status line's cost is "shown" minus "hidden".
// Target: the status line costs no more than the bare ticking label.

#include <QApplication>
#include <algorithm>
#include <QEventLoop>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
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

double Median(QList<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double CpuOver(int seconds) {
  const double before = webbench::SelfCpuSeconds();
  Settle(seconds * 1000);
  return webbench::SelfCpuSeconds() - before;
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
  qputenv("QUORVEL_PAGE_TIMEOUT_MS", "600000");
  // The result comes long after every phase has ended.
  services.control(1, QUrlQuery{{QStringLiteral("delay"), QStringLiteral("600000")}});

  QTemporaryDir folder;
  ui::Tfrmmain window(folder.path() + QLatin1Char('/'));
  window.findChild<QTextEdit*>(QStringLiteral("redt1"))->setPlainText(QStringLiteral("hello world"));
  window.show();
  Settle(3000);
  const double idle = CpuOver(seconds);

  window.N12Click();
  Settle(11000);  // past the first seconds, which count one by one
  QList<double> shown, hidden;
  for (int round = 0; round < 3; ++round) {
    shown << CpuOver(seconds);
    window.statusBar()->hide();
    hidden << CpuOver(seconds);
    window.statusBar()->show();
  }
  const double waiting = Median(shown);
  const double noStatus = Median(hidden);
  window.close();

  QWidget bare;
  bare.resize(window.size());
  QLabel label(&bare);
  label.setGeometry(0, bare.height() - 20, 300, 20);
  QTimer tick;
  int count = 0;
  QObject::connect(&tick, &QTimer::timeout, &label, [&] { label.setText(QStringLiteral("正在等待译文… %1 秒").arg(++count)); });
  tick.start(1000);
  bare.show();
  Settle(1500);
  QList<double> bareSlices;
  for (int round = 0; round < 3; ++round) bareSlices << CpuOver(seconds);
  const double bareCpu = Median(bareSlices);

  const double statusLine = waiting - noStatus;
  std::printf("platform %s, %d s per phase, CPU seconds of the program's process:\n",
              qPrintable(QGuiApplication::platformName()), seconds);
  std::printf("  idle window                      %.3f\n", idle);
  std::printf("  waiting, status line shown       %.3f\n", waiting);
  std::printf("  waiting, status line hidden      %.3f\n", noStatus);
  std::printf("  bare window, ticking label       %.3f\n", bareCpu);
  std::printf("  status line: %.3f s, %.2fx the bare label (target <= 1.0x)\n",
              statusLine, statusLine / bareCpu);
  return 0;
}
