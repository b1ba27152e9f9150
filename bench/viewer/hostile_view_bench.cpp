// What hostile PDFs cost the window that shows them: each file is opened in
// the real viewer control, shown, in a child process of its own; the child
// reports its resident memory and the longest pause of its event loop (a
// 20 ms timer that also asks the view to repaint) while it shows the file.
//   viewer_hostile_view_bench [--module PATH] [--seconds N] [--only NAME] [--dir FOLDER]
// --module: the viewer module to show the files with (default: this build's).

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "hostile_pdfs.h"
#include "viewer/viewer.h"

#include <sys/resource.h>

namespace {

struct HostileFile {
  const char* name;
  std::function<bool(const QString&)> write;
};

QList<HostileFile> Files() {
  using namespace testsupport;
  return {
      {"plain-page", [](const QString& p) {
         return WriteCompressedContentsPage(p, {"BT /F1 12 Tf 72 700 Td (A plain page) Tj ET"}, StreamDamage::None);
       }},
      {"form-2e40", [](const QString& p) { return WriteFormXObjectBomb(p, 40); }},
      {"zeros-4g", [](const QString& p) { return WriteZeroContentBomb(p, 4096, false); }},
      {"zeros-4g-predictor", [](const QString& p) { return WriteZeroContentBomb(p, 4096, true); }},
      {"objstm-4g", [](const QString& p) { return WriteObjectStreamBomb(p, 4096); }},
      {"page-tree-1e6", [](const QString& p) { return WritePageTreeBomb(p); }},
      {"spaces-1g", [](const QString& p) { return WriteCompressionBomb(p, 1000); }},
      {"text-ops-5e6", [](const QString& p) { return WriteTextOperationsBomb(p, 5000000); }},
  };
}

long ResidentMb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return long(fields.value(1).toLongLong() * 4096 / (1024 * 1024));
}

// The child: shows one file for `seconds` and prints "rss MB gap ms" lines.
int ShowOne(const QString& module, const QString& file, int seconds) {
  QLibrary library(module);
  auto registerServer = reinterpret_cast<viewer::RegisterServerFn>(library.resolve(viewer::kRegisterServerSymbol));
  if (!registerServer || registerServer() != 0) return 3;
  QWidget host;
  // Wider than tall: a page that nearly fits the height makes QPdfView's
  // vertical scroll bar come and go without end.
  host.resize(800, 600);
  viewer::ViewerDispatch* control = viewer::CreateViewerControl(QLatin1String(viewer::kClassId), &host);
  control->widget()->resize(host.size());
  viewer::TFoxitReaderSDK sdk(control);
  host.show();
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 longestGap = 0;
  QTimer tick;
  tick.setInterval(20);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longestGap = std::max(longestGap, now - last);
    last = now;
    control->widget()->update();
  });
  QTimer report;
  report.setInterval(250);
  QObject::connect(&report, &QTimer::timeout, [&] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rss %ld peak %ld gap %lld at %lld\n", ResidentMb(), usage.ru_maxrss / 1024, longestGap,
                clock.elapsed());
    std::fflush(stdout);
  });
  tick.start();
  report.start();
  const bool opened = sdk.OpenFile(file);
  std::printf("opened %d in %lld ms\n", int(opened), clock.elapsed());
  std::fflush(stdout);
  last = clock.elapsed();
  QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  // A safety net for the machine, far above what the window should take.
  const rlimit limit{rlim_t(8LL << 30), rlim_t(8LL << 30)};
  setrlimit(RLIMIT_AS, &limit);
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOptions({{"module", "viewer module", "path",
                      QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName)},
                     {"seconds", "how long each file is shown", "n", "40"},
                     {"only", "one file by name", "name"},
                     {"dir", "write the files here and keep them", "folder"},
                     {"show", "internal: show this file", "file"}});
  parser.process(app);
  const int seconds = parser.value("seconds").toInt();
  if (parser.isSet("show")) return ShowOne(parser.value("module"), parser.value("show"), seconds);

  QTemporaryDir temporary;
  const QDir work(parser.isSet("dir") ? parser.value("dir") : temporary.path());
  std::printf("%-20s %-22s %9s %9s %9s\n", "file", "outcome", "peak_MB", "gap_ms", "open_ms");
  for (const HostileFile& hostile : Files()) {
    if (parser.isSet("only") && parser.value("only") != QLatin1String(hostile.name)) continue;
    const QString path = work.filePath(QLatin1String(hostile.name) + QStringLiteral(".pdf"));
    if (!hostile.write(path)) return 1;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--module", parser.value("module"), "--seconds", QString::number(seconds), "--show", path});
    child.waitForFinished(-1);
    long peak = 0;
    QByteArray gap = "?", opened = "?";
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
      const QList<QByteArray> f = line.split(' ');
      if (f.value(0) == "rss") {
        peak = std::max(peak, f.value(3).toLong());
        gap = f.value(5);
      }
      if (f.value(0) == "opened") opened = f.value(3);
    }
    const QString outcome = child.exitStatus() == QProcess::CrashExit
                                ? QStringLiteral("died (signal)")
                                : QStringLiteral("survived, exit %1").arg(child.exitCode());
    std::printf("%-20s %-22s %9ld %9s %9s\n", hostile.name, qPrintable(outcome), peak, gap.constData(),
                opened.constData());
    std::fflush(stdout);
  }
  return 0;
}
