// Pages per second of ExtractPdfText over QPdfDocument, beside pdftotext on
// the same file in the same run.
//
//   text_pdf_extract_bench [--pages 320] [--repeat 3] [--pdf FILE | --save FILE]
//
// Without --pdf a document of --pages pages (40 lines of mixed English and
// Chinese each) is written with QPdfWriter first. Our time covers opening
// the document and ExtractPdfText (all page texts, radical repair, re-flow);
// pdftotext's covers its whole process, writing its text file included.
#include "bench_clock.h"
#include "pdf_fixtures.h"
#include "sample_text.h"
#include "text/text.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

using text::bench::Best;
using text::bench::BenchClock;

bool WriteSampleDocument(const QString& path, int pages) {
  QList<text::testing::PdfPageContent> pageContents;
  pageContents.reserve(pages);
  for (int page = 0; page < pages; ++page) {
    pageContents.append({text::bench::SampleLines(40, 70, quint32(page + 1)), false});
  }
  return text::testing::WritePdf(path, pageContents);
}

struct Extracted {
  int pages = 0;
  qsizetype characters = 0;
};

Extracted RunOurs(const QString& path, Best* best) {
  const BenchClock clock;
  text::testing::PdfDocumentTextSource source(path);
  const QString extracted = text::ExtractPdfText(source);
  best->add(clock.elapsed());
  return {source.pageCount(), extracted.size()};
}

// Page texts already read: what ExtractPdfText itself adds to the engine's
// work (joining, radical repair, re-flow).
class GatheredPages : public text::PdfTextSource {
 public:
  explicit GatheredPages(const QString& path) : path_(path) {
    text::testing::PdfDocumentTextSource source(path);
    for (int page = 0; page < source.pageCount(); ++page) pages_.append(source.pageText(page));
  }
  QString filePath() override { return path_; }
  int pageCount() override { return int(pages_.size()); }
  QString pageText(int pageIndex) override { return pages_.at(pageIndex); }
  void member18(bool) override {}
  void member17(bool) override {}

 private:
  QString path_;
  QStringList pages_;
};

// False when pdftotext could not be run.
bool RunPdftotext(const QString& path, const QString& outPath, Best* best) {
  QProcess process;
  const BenchClock clock(BenchClock::Counted::Children);
  process.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, outPath});
  if (!process.waitForFinished(600'000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    return false;
  }
  best->add(clock.elapsed());
  return true;
}

QString Line(const char* name, const Best& best, int pages) {
  return QStringLiteral("%1 %2 ms CPU, %3 pages/s  (wall-clock %4 ms, %5 pages/s)\n")
      .arg(QLatin1String(name), -31)
      .arg(best.cpuMs, 8, 'f', 1)
      .arg(pages * 1000.0 / best.cpuMs, 7, 'f', 1)
      .arg(best.wallMs, 0, 'f', 1)
      .arg(pages * 1000.0 / best.wallMs, 0, 'f', 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption pagesOption("pages", "Pages of the generated document.", "n", "320");
  const QCommandLineOption repeatOption("repeat", "Runs per measurement; the best counts.", "n", "3");
  const QCommandLineOption pdfOption("pdf", "Use this PDF instead of generating one.", "file");
  const QCommandLineOption saveOption("save", "Keep the generated PDF under this name.", "file");
  parser.addOptions({pagesOption, repeatOption, pdfOption, saveOption});
  parser.process(app);

  QTextStream out(stdout);
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  QString path = parser.value(pdfOption);
  if (path.isEmpty()) {
    path = parser.isSet(saveOption) ? parser.value(saveOption)
                                    : dir.filePath(QStringLiteral("sample.pdf"));
    QElapsedTimer timer;
    timer.start();
    if (!WriteSampleDocument(path, parser.value(pagesOption).toInt())) return 1;
    out << "generated " << path << " in " << timer.elapsed() << " ms\n";
  }
  const int repeat = std::max(1, parser.value(repeatOption).toInt());

  // Alternating runs, so that other load on the machine meets both alike.
  Best ours;
  Best poppler;
  Extracted extracted;
  bool popplerRan = true;
  const QString popplerOut = dir.filePath(QStringLiteral("poppler.txt"));
  for (int i = 0; i < repeat && popplerRan; ++i) {
    extracted = RunOurs(path, &ours);
    popplerRan = RunPdftotext(path, popplerOut, &poppler);
  }
  Best preparation;
  GatheredPages gathered(path);
  for (int i = 0; i < repeat; ++i) {
    const BenchClock clock;
    text::ExtractPdfText(gathered);
    preparation.add(clock.elapsed());
  }

  out << "best of " << repeat << " alternating runs; pages: " << extracted.pages
      << ", re-flowed characters: " << extracted.characters << "\n";
  out << Line("ExtractPdfText (QPdfDocument):", ours, extracted.pages);
  out << QStringLiteral("  of which joining, radicals and re-flow: %1 ms CPU (%2 %)\n")
             .arg(preparation.cpuMs, 0, 'f', 1)
             .arg(100 * preparation.cpuMs / ours.cpuMs, 0, 'f', 1);
  if (!popplerRan) {
    out << "pdftotext could not be run\n";
    return 1;
  }
  out << Line("pdftotext (poppler):", poppler, extracted.pages);
  out << QStringLiteral("ours / pdftotext speed: %1 by CPU time, %2 by wall-clock time\n")
             .arg(poppler.cpuMs / ours.cpuMs, 0, 'f', 2)
             .arg(poppler.wallMs / ours.wallMs, 0, 'f', 2);
  return 0;
}
