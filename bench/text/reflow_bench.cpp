// Times ReflowText on large broken-line texts.
//
//   text_reflow_bench [--sizes 1,10,100] [--repeat 3]
//       generated texts of 1, 10 and 100 MB (UTF-8 size); best time of each
//       and how the largest grows against the one ten times smaller.
//   text_reflow_bench --write FILE --megabytes 10
//       writes such a text as UTF-8, for comparing with other programs.
//   text_reflow_bench --file FILE [--output OUT] [--repeat 3]
//       re-flows a UTF-8 file; prints the best CPU and wall-clock ms; writes the result.
#include "bench_clock.h"
#include "sample_text.h"
#include "text/text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTextStream>

#include <algorithm>

#include <malloc.h>

namespace {

using text::bench::Best;
using text::bench::BenchClock;

constexpr qint64 kMegabyte = 1000 * 1000;

struct Timing {
  Best best;
  QString result;
};

template <typename Work>
Timing BestOf(int repeat, Work work) {
  Timing timing;
  for (int i = 0; i < repeat; ++i) {
    timing.result.clear();  // the previous result's memory is not part of the run
    const BenchClock clock;
    QString result = work();
    timing.best.add(clock.elapsed());
    timing.result = std::move(result);
  }
  return timing;
}

QString Ms(const Best& best) {
  return QStringLiteral("%1 (%2)").arg(best.cpuMs, 8, 'f', 1).arg(best.wallMs, 8, 'f', 1);
}

int RunSizes(const QStringList& sizes, int repeat) {
  QTextStream out(stdout);
  QMap<int, Best> bySize;
  out << "best of " << repeat << " runs; times in ms: CPU (wall-clock)\n";
  out << "size_MB  code_units           join                split               reflow  "
         "MB/s_CPU\n";
  for (const QString& size : sizes) {
    const int mb = size.toInt();
    const QString input = text::bench::BrokenLinesText(mb * kMegabyte);
    Timing join = BestOf(repeat, [&] { return text::JoinBrokenLines(input); });
    const Timing split = BestOf(repeat, [&] { return text::SplitSentences(join.result); });
    join.result.clear();
    const Timing reflow = BestOf(repeat, [&] { return text::ReflowText(input); });
    if (reflow.result != split.result) {
      out << "re-flow differs from join followed by split\n";
      return 1;
    }
    bySize[mb] = reflow.best;
    out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
               .arg(mb, 7)
               .arg(input.size(), 10)
               .arg(Ms(join.best))
               .arg(Ms(split.best))
               .arg(Ms(reflow.best))
               .arg(mb * 1000.0 / reflow.best.cpuMs, 8, 'f', 1);
    out.flush();
  }
  for (auto it = bySize.cbegin(); it != bySize.cend(); ++it) {
    const int tenth = it.key() / 10;
    if (it.key() % 10 != 0 || !bySize.contains(tenth)) continue;
    const Best& small = bySize[tenth];
    out << QStringLiteral("%1 MB vs 10 x %2 MB: CPU %3 (wall-clock %4); 1.00 is linear\n")
               .arg(it.key())
               .arg(tenth)
               .arg(it.value().cpuMs / (10 * small.cpuMs), 0, 'f', 2)
               .arg(it.value().wallMs / (10 * small.wallMs), 0, 'f', 2);
  }
  return 0;
}

int WriteSample(const QString& path, int megabytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(text::bench::BrokenLinesText(megabytes * kMegabyte).toUtf8());
  return 0;
}

int ReflowFile(const QString& path, const QString& outputPath, int repeat) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 1;
  const QString input = QString::fromUtf8(file.readAll());
  const Timing reflow = BestOf(repeat, [&] { return text::ReflowText(input); });
  QTextStream(stdout) << QStringLiteral("reflow_cpu_ms=%1 reflow_wall_ms=%2\n")
                             .arg(reflow.best.cpuMs, 0, 'f', 1)
                             .arg(reflow.best.wallMs, 0, 'f', 1);
  if (!outputPath.isEmpty()) {
    QFile out(outputPath);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(reflow.result.toUtf8());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // glibc raises its mmap threshold after a large block is freed (up to
  // 32 MiB), so repeated runs on small texts would reuse memory whose pages
  // are already mapped while 100 MB texts always get fresh pages. A fixed
  // threshold gives every size fresh pages on every run, as a first re-flow
  // in the program has.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption sizes("sizes", "Sizes in MB, comma-separated.", "list", "1,10,100");
  const QCommandLineOption repeat("repeat", "Runs per measurement; the best counts.", "n", "3");
  const QCommandLineOption write("write", "Write a sample text to this file.", "file");
  const QCommandLineOption megabytes("megabytes", "Size of the written sample.", "n", "10");
  const QCommandLineOption input("file", "Re-flow this UTF-8 file.", "file");
  const QCommandLineOption output("output", "Write the re-flowed file here.", "file");
  parser.addOptions({sizes, repeat, write, megabytes, input, output});
  parser.process(app);

  const int runs = std::max(1, parser.value(repeat).toInt());
  if (parser.isSet(write)) return WriteSample(parser.value(write), parser.value(megabytes).toInt());
  if (parser.isSet(input)) return ReflowFile(parser.value(input), parser.value(output), runs);
  return RunSizes(parser.value(sizes).split(u','), runs);
}
