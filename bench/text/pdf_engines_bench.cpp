// Pages per CPU-second and per wall-clock second of ExtractPdfText through
// the viewer control (the path a drop takes: the page-text reader on every
// core), beside pdftotext and `mutool draw -F txt` on the same files, in
// interleaved runs; medians are printed.
//
//   text_pdf_engines_bench [--runs 5] [--generated 320] [--text-out DIR] FILE.pdf...
//
// Our figure covers opening the document in the control and ExtractPdfText
// (every page's text, joining, radical repair, re-flow); CPU time is this
// process's and the reader process's, and is shown split: the reader, the
// window's thread, and the other threads (the view reading its page sizes to
// lay its pages out, which it does on opening any document, read or not),
// and the view's page-drawing process, which lives as long as the document is
// shown and is counted by what it used until the text was there. A second
// ratio leaves the view's threads and process out: the text's own cost.
// Our wall-clock time ends when the text is there. The others' figures cover
// their whole process.
// --text-out writes each document's text from us and from pdftotext, for the
// word comparison of bench/text/word_match.py.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include <unistd.h>

#include "viewer/module_registration.h"
#include "bench_clock.h"
#include "pdf_fixtures.h"
#include "sample_text.h"
#include "text/text.h"
#include "viewer/viewer.h"

namespace {

using text::bench::BenchClock;
using text::bench::Elapsed;

// This process and its waited-for children together: ours reads pages in
// a child process.
class TotalClock {
 public:
  Elapsed elapsed() const {
    const Elapsed self = self_.elapsed();
    return {self.wallMs, self.cpuMs + children_.elapsed().cpuMs};
  }
  double readerCpuMs() const { return children_.elapsed().cpuMs; }
  double windowThreadCpuMs() const { return windowThread_.elapsed().cpuMs; }

 private:
  BenchClock self_{BenchClock::Counted::Self};
  BenchClock children_{BenchClock::Counted::Children};
  BenchClock windowThread_{BenchClock::Counted::ThisThread};
};

struct Samples {
  QList<double> wall, cpu, reader, windowThread, drawing;
  void add(const Elapsed& e) {
    wall.append(e.wallMs);
    cpu.append(e.cpuMs);
  }
  static double Median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
  }
  double wallMs() const { return Median(wall); }
  double cpuMs() const { return Median(cpu); }
  double readerMs() const { return Median(reader); }
  double windowThreadMs() const { return Median(windowThread); }
  double drawingMs() const { return Median(drawing); }
  // The reader and the window's thread: the CPU time of the text itself.
  double textCpuMs() const {
    QList<double> text;
    for (qsizetype i = 0; i < reader.size() && i < windowThread.size(); ++i) text.append(reader[i] + windowThread[i]);
    return Median(text);
  }
};

// The processor time so far of a living process (all its threads), in ms.
double LivingProcessCpuMs(const QString& pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // The fields after the command's name, which may hold spaces: utime and
  // stime are the 12th and 13th of them.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return 0;
  return (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// This process's children still running, by process id and name.
QList<QPair<QString, QString>> LivingChildren() {
  QList<QPair<QString, QString>> children;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile list(tasks.filePath(task + QStringLiteral("/children")));
    if (!list.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& pid : list.readAll().split(' ')) {
      if (pid.trimmed().isEmpty()) continue;
      QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
      const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed()) : QString();
      children.append({QString::fromLatin1(pid.trimmed()), name});
    }
  }
  return children;
}

// The view's page-drawing process lives while its document is shown; the
// kernel cuts a process name to 15 characters.
bool IsDrawingProcess(const QString& name) { return QStringLiteral("quorvel-pagedraw").startsWith(name) && name.size() >= 15; }

// Child processes count in CPU time once reaped: the reader has ended when
// its last page came, and is reaped when the event loop sees it end. The
// view's drawing process is not waited for: it lives until the next opening.
void WaitUntilChildrenReaped() {
  const auto readerRuns = [] {
    for (const auto& child : LivingChildren())
      if (!IsDrawingProcess(child.second)) return true;
    return false;
  };
  QElapsedTimer timer;
  timer.start();
  while (readerRuns() && timer.elapsed() < 10000) {
    // Sleeps until an event or 5 ms pass: the end of a child is an event.
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

// The CPU time so far of the view's drawing process, which the text's clock
// of the next run counts once that process is ended and reaped.
double DrawingProcessCpuMs() {
  double ms = 0;
  for (const auto& child : LivingChildren())
    if (IsDrawingProcess(child.second)) ms += LivingProcessCpuMs(child.first);
  return ms;
}

// The view reads its page sizes on a thread of its own, which may still run
// when the text is there. Its CPU time counts as ours, and the next tool
// should not share the machine with it.
void WaitUntilOtherThreadsIdle() {
  const BenchClock process;
  const BenchClock thisThread(BenchClock::Counted::ThisThread);
  const auto otherThreadsMs = [&] { return process.elapsed().cpuMs - thisThread.elapsed().cpuMs; };
  QElapsedTimer timer;
  timer.start();
  double last = otherThreadsMs();
  for (int quiet = 0; quiet < 3 && timer.elapsed() < 5000;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
    const double now = otherThreadsMs();
    quiet = now - last < 0.5 ? quiet + 1 : 0;
    last = now;
  }
}

// The drawing process of the run before, ended and reaped by this run's
// opening: what it used was counted in that run.
QString RunOurs(viewer::TFoxitReaderSDK& sdk, const QString& path, Samples* samples, Samples* opening,
                double* previousDrawingMs) {
  const TotalClock clock;
  const BenchClock openClock;
  sdk.OpenFile(path, QString());
  opening->add(openClock.elapsed());
  const QString text = text::ExtractPdfText(sdk);
  // The text is there: that is what the user waits for. The reader's CPU
  // time counts once the process is reaped.
  const double wallMs = clock.elapsed().wallMs;
  WaitUntilChildrenReaped();
  WaitUntilOtherThreadsIdle();
  const double drawingMs = DrawingProcessCpuMs();
  const double readerMs = clock.readerCpuMs() - *previousDrawingMs;
  samples->add({wallMs, clock.elapsed().cpuMs - *previousDrawingMs + drawingMs});
  samples->reader.append(readerMs);
  samples->windowThread.append(clock.windowThreadCpuMs());
  samples->drawing.append(drawingMs);
  *previousDrawingMs = drawingMs;
  return text;
}

bool RunTool(const QString& program, const QStringList& args, Samples* samples) {
  QProcess process;
  const BenchClock clock(BenchClock::Counted::Children);
  process.start(program, args);
  if (!process.waitForFinished(600'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return false;
  samples->add(clock.elapsed());
  return true;
}

void WriteText(const QString& path, const QString& text) {
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    file.write(text.toUtf8());
    file.commit();
  }
}

QString Line(const QString& name, const Samples& s, int pages) {
  return QStringLiteral("  %1 %2 pages/CPU-s (%3 ms)  %4 pages/s (%5 ms)\n")
      .arg(name, -12)
      .arg(pages * 1000.0 / s.cpuMs(), 7, 'f', 1)
      .arg(s.cpuMs(), 7, 'f', 0)
      .arg(pages * 1000.0 / s.wallMs(), 7, 'f', 1)
      .arg(s.wallMs(), 7, 'f', 0);
}

bool WriteGenerated(const QString& path, int pages) {
  QList<text::testing::PdfPageContent> contents;
  for (int page = 0; page < pages; ++page) contents.append({text::bench::SampleLines(40, 70, quint32(page + 1)), false});
  return text::testing::WritePdf(path, contents);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption runsOption("runs", "Interleaved runs per tool; the median counts.", "n", "5");
  const QCommandLineOption generatedOption("generated", "Pages of a generated document (0: none).", "n", "320");
  const QCommandLineOption textOption("text-out", "Write our and pdftotext's text here.", "dir");
  parser.addOptions({runsOption, generatedOption, textOption});
  parser.addPositionalArgument("files", "PDF files to read.");
  parser.process(app);

  const QString module = QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
  if (viewer::RegisterViewerModule(module).outcome != viewer::RegistrationOutcome::Registered) return 1;
  QWidget host;
  viewer::TFoxitReaderSDK sdk(viewer::CreateViewerControl(viewer::kClassId, &host), &host);

  QTemporaryDir dir;
  QStringList files = parser.positionalArguments();
  if (const int pages = parser.value(generatedOption).toInt(); pages > 0) {
    const QString generated = dir.filePath(QStringLiteral("generated-%1.pdf").arg(pages));
    if (!WriteGenerated(generated, pages)) return 1;
    files.append(generated);
  }
  const int runs = std::max(1, parser.value(runsOption).toInt());
  const bool haveMutool = !QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty();
  QTextStream out(stdout);
  out << "median of " << runs << " interleaved runs\n";
  double previousDrawingMs = 0;
  for (const QString& file : std::as_const(files)) {
    Samples ours, opening, pdftotext, mutool;
    QString ourText;
    const QString popplerOut = dir.filePath(QStringLiteral("pdftotext.txt"));
    for (int run = 0; run < runs; ++run) {
      ourText = RunOurs(sdk, file, &ours, &opening, &previousDrawingMs);
      if (!RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, popplerOut},
                   &pdftotext))
        return 1;
      if (haveMutool)
        RunTool(QStringLiteral("mutool"),
                {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                 QStringLiteral("-o"), dir.filePath(QStringLiteral("mutool.txt")), file},
                &mutool);
    }
    const int pages = sdk.pageCount();
    out << QFileInfo(file).fileName() << ": " << pages << " pages\n";
    out << Line(QStringLiteral("ours"), ours, pages)
        << QStringLiteral("    of which: the reader process %1 ms CPU, the window's thread %2 ms, other threads %3 ms, "
                          "the view's drawing process %4 ms\n")
               .arg(ours.readerMs(), 0, 'f', 0)
               .arg(ours.windowThreadMs(), 0, 'f', 0)
               .arg(ours.cpuMs() - ours.readerMs() - ours.windowThreadMs() - ours.drawingMs(), 0, 'f', 0)
               .arg(ours.drawingMs(), 0, 'f', 0)
        << QStringLiteral("    the view's opening of the file: %1 ms CPU\n").arg(opening.cpuMs(), 0, 'f', 0)
        << Line(QStringLiteral("pdftotext"), pdftotext, pages);
    if (!mutool.cpu.isEmpty()) out << Line(QStringLiteral("mutool"), mutool, pages);
    out << QStringLiteral("  ours / pdftotext: %1x by CPU time, %2x by wall-clock time\n")
               .arg(pdftotext.cpuMs() / ours.cpuMs(), 0, 'f', 2)
               .arg(pdftotext.wallMs() / ours.wallMs(), 0, 'f', 2)
        << QStringLiteral("  the text alone (the reader and the window's thread) / pdftotext: %1x by CPU time\n")
               .arg(pdftotext.cpuMs() / ours.textCpuMs(), 0, 'f', 2);
    out.flush();
    if (parser.isSet(textOption)) {
      const QString base = parser.value(textOption) + QLatin1Char('/') + QFileInfo(file).completeBaseName();
      WriteText(base + QStringLiteral(".ours.txt"), ourText);
      QFile::remove(base + QStringLiteral(".pdftotext.txt"));
      QFile::copy(popplerOut, base + QStringLiteral(".pdftotext.txt"));
    }
  }
  return 0;
}
