// Export of a real document as a bilingual PDF, against the copying floor:
// libqpdf placing the same pages two to a sheet as form XObjects, written with
// the same writer settings. Paragraph boxes come from `pdftotext -bbox-layout`
// blocks; each paragraph gets a generated Chinese translation of about half
// its length in characters.
//
//   bilingual_export_bench --pdf R-intro.pdf [--copies K] [--repeat N] [--mode export|floor|both]
//                          [--fresh-thread]
//
// --copies K repeats the document K times (pages 1..n, 1..n, ...) before the
// run, to see how time and memory grow with the page count. Peak memory is the
// process's maximum resident size, so run one mode and size per process.

#include "bilingual/bilingual.h"
#include "bilingual/translation_pdf.h"
#include "stand_in_translation.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

using bilingual::Paragraph;

namespace {

double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Peak resident memory since the last ResetPeakRss(), from /proc.
long PeakRssKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

long CurrentRssKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

// The paragraphs are read (pdftotext's XML and all) before the runs; the
// peak is started again so that it shows the runs alone.
void ResetPeakRss() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// Blocks of `pdftotext -bbox-layout`, one paragraph each.
QList<QList<Paragraph>> ParagraphsOf(const QString& pdf) {
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
  if (!pdftotext.waitForFinished(600000) || pdftotext.exitCode() != 0) return {};
  QByteArray layout = pdftotext.readAllStandardOutput();
  // pdftotext passes control characters of the text through, which XML forbids.
  for (char& c : layout)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t' && c != '\r') c = ' ';
  QXmlStreamReader xml(layout);
  QList<QList<Paragraph>> pages;
  Paragraph block;
  qreal lineHeight = 0;
  int lines = 0;
  int seed = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    const auto attr = [&](const char* name) { return xml.attributes().value(QLatin1String(name)).toDouble(); };
    if (xml.isStartElement()) {
      if (xml.name() == QLatin1String("page")) pages.append(QList<Paragraph>());
      else if (xml.name() == QLatin1String("block")) {
        block = Paragraph{};
        block.box = QRectF(QPointF(attr("xMin"), attr("yMin")), QPointF(attr("xMax"), attr("yMax")));
        lineHeight = 0;
        lines = 0;
      } else if (xml.name() == QLatin1String("line")) {
        lineHeight += attr("yMax") - attr("yMin");
        ++lines;
      } else if (xml.name() == QLatin1String("word")) {
        if (!block.source.isEmpty()) block.source += QLatin1Char(' ');
        block.source += xml.readElementText();
      }
    } else if (xml.isEndElement() && xml.name() == QLatin1String("block") && !pages.isEmpty()) {
      block.fontSize = lines > 0 ? std::clamp(lineHeight / lines / 1.2, 7.0, 24.0) : 0;
      if (block.fontSize > 12.5) block.kind = bilingual::ParagraphKind::Heading;
      else if (block.source.startsWith(QStringLiteral("•"))) block.kind = bilingual::ParagraphKind::ListItem;
      block.translation = ChineseOfLength(int(block.source.size() / 2) + 1, ++seed);
      pages.last().append(block);
    }
  }
  if (xml.hasError()) std::fprintf(stderr, "pdftotext -bbox-layout: %s\n", qPrintable(xml.errorString()));
  return pages;
}

// The document repeated `copies` times.
bool Repeated(const QString& in, const QString& out, int copies) {
  QPDF source;
  source.processFile(QFile::encodeName(in).constData());
  QPDF result;
  result.emptyPDF();
  QPDFPageDocumentHelper target(result);
  for (int c = 0; c < copies; ++c)
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(source).getAllPages())
      target.addPage(page, false);
  QPDFWriter writer(result, QFile::encodeName(out).constData());
  writer.write();
  return true;
}

// The floor: each pair of pages as form XObjects on one sheet twice as wide.
int TwoToASheet(const QString& in, const QString& out) {
  QPDF source;
  source.processFile(QFile::encodeName(in).constData());
  QPDF result;
  result.emptyPDF();
  QPDFPageDocumentHelper target(result);
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(source).getAllPages();
  for (size_t i = 0; i < pages.size(); i += 2) {
    const QPDFObjectHandle::Rectangle box = pages[i].getTrimBox().getArrayAsRectangle();
    const double w = box.urx - box.llx, h = box.ury - box.lly;
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    std::string content;
    for (size_t k = 0; k < 2 && i + k < pages.size(); ++k) {
      const std::string name = k == 0 ? "/Fx0" : "/Fx1";
      QPDFObjectHandle form = result.copyForeignObject(pages[i + k].getFormXObjectForPage());
      xobjects.replaceKey(name, form);
      content += pages[i + k].placeFormXObject(form, name, QPDFObjectHandle::Rectangle(k * w, 0, (k + 1) * w, h));
    }
    QPDFObjectHandle sheet = QPDFObjectHandle::parse("<< /Type /Page >>");
    sheet.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 2 * w, h)));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    sheet.replaceKey("/Resources", resources);
    sheet.replaceKey("/Contents", result.newStream(content));
    target.addPage(QPDFPageObjectHelper(result.makeIndirectObject(sheet)), false);
  }
  QPDFWriter writer(result, QFile::encodeName(out).constData());
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setCompressStreams(true);
  writer.write();
  return int(pages.size());
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("pdf"), QStringLiteral("The document."), QStringLiteral("path")});
  parser.addOption({QStringLiteral("copies"), QStringLiteral("Repeat the document."), QStringLiteral("K"), QStringLiteral("1")});
  parser.addOption({QStringLiteral("repeat"), QStringLiteral("Runs; the best is shown."), QStringLiteral("N"), QStringLiteral("3")});
  parser.addOption({QStringLiteral("mode"), QStringLiteral("export, floor, both, or halves (the translation pages alone)."), QStringLiteral("mode"), QStringLiteral("both")});
  parser.addOption({QStringLiteral("keep"), QStringLiteral("Copy the last export here."), QStringLiteral("path")});
  parser.addOption({QStringLiteral("fresh-thread"), QStringLiteral("Each export on a new thread, as the program runs it.")});
  parser.process(app);
  const QString pdf = parser.value(QStringLiteral("pdf"));
  const int copies = std::max(1, parser.value(QStringLiteral("copies")).toInt());
  const int repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());
  const QString mode = parser.value(QStringLiteral("mode"));
  const bool freshThread = parser.isSet(QStringLiteral("fresh-thread"));
  QTemporaryDir dir;
  if (pdf.isEmpty() || !dir.isValid()) {
    std::fprintf(stderr, "need --pdf\n");
    return 2;
  }
  QString input = pdf;
  if (copies > 1) {
    input = dir.filePath(QStringLiteral("repeated.pdf"));
    Repeated(pdf, input, copies);
  }
  QList<QList<Paragraph>> pages;
  if (mode != QLatin1String("floor")) {
    pages = ParagraphsOf(input);
    if (pages.isEmpty()) {
      std::fprintf(stderr, "pdftotext -bbox-layout gave nothing\n");
      return 1;
    }
  }
  int paragraphCount = 0;
  for (const auto& page : pages) paragraphCount += int(page.size());
  std::printf("document %s x%d: %lld pages with paragraphs, %d paragraphs; best of %d runs\n",
              qPrintable(pdf), copies, static_cast<long long>(pages.size()), paragraphCount, repeat);
  std::printf("%-7s %6s %10s %10s %14s %12s %12s\n", "what", "pages", "cpu_s", "wall_s", "cpu_s_per_100p",
              "peak_rss_MB", "run_adds_MB");
  const auto run = [&](const char* what, auto&& job) {
    ResetPeakRss();
    const long before = CurrentRssKb();
    double bestCpu = 1e9, bestWall = 1e9;
    int outPages = 0;
    for (int r = 0; r < repeat; ++r) {
      QElapsedTimer wall;
      wall.start();
      const double cpu0 = CpuSeconds();
      outPages = job();
      bestCpu = std::min(bestCpu, CpuSeconds() - cpu0);
      bestWall = std::min(bestWall, wall.nsecsElapsed() / 1e9);
    }
    const int sourcePages = std::max(1, outPages);
    std::printf("%-7s %6d %10.3f %10.3f %14.3f %12.1f %12.1f\n", what, outPages, bestCpu, bestWall,
                bestCpu * 100.0 / sourcePages, PeakRssKb() / 1024.0, (PeakRssKb() - before) / 1024.0);
    return std::make_pair(bestCpu, bestWall);
  };
  // Both are timed as whole jobs, best of the runs: the export from reading
  // the source to the saved output, the floor from opening the source to the
  // written file. The ratio is given by wall clock and by CPU time (all
  // threads of the process). The export also copies the catalog (outline,
  // names, forms), which the floor leaves out.
  std::pair<double, double> exportTime{0, 0}, floorTime{0, 0};
  if (mode == QLatin1String("export") || mode == QLatin1String("both")) {
    exportTime = run("export", [&] {
      const QString out = dir.filePath(QStringLiteral("bilingual.pdf"));
      bilingual::BilingualResult result;
      if (freshThread) {
        // As the program runs it: each export on a thread of its own, so
        // that nothing (fonts and their metrics) is kept from the run before.
        std::unique_ptr<QThread> thread(QThread::create([&] {
          result = bilingual::ExportBilingualPdf({input, {}, pages, out});
        }));
        thread->start();
        thread->wait();
      } else {
        result = bilingual::ExportBilingualPdf({input, {}, pages, out});
      }
      if (!result.ok) std::fprintf(stderr, "export failed: %s\n", qPrintable(result.error));
      if (parser.isSet(QStringLiteral("keep"))) {
        QFile::remove(parser.value(QStringLiteral("keep")));
        QFile::copy(out, parser.value(QStringLiteral("keep")));
      }
      return result.sourcePages;
    });
  }
  if (mode == QLatin1String("halves")) {
    // The right halves alone (QPdfWriter), at US Letter size, to tell their
    // share of time and memory from qpdf's.
    run("halves", [&] {
      QFile file(dir.filePath(QStringLiteral("halves.pdf")));
      if (!file.open(QIODevice::WriteOnly)) return 0;
      bilingual::TranslationPdf halves(&file);
      int n = 0;
      for (const auto& page : pages) n += halves.addPage(page, QSizeF(612, 792), n + 1) > 0 ? 1 : 0;
      halves.finish();
      file.close();
      if (parser.isSet(QStringLiteral("keep"))) {
        QFile::remove(parser.value(QStringLiteral("keep")));
        QFile::copy(file.fileName(), parser.value(QStringLiteral("keep")));
      }
      return n;
    });
    return 0;
  }
  if (mode != QLatin1String("export")) {
    floorTime = run("floor", [&] { return TwoToASheet(input, dir.filePath(QStringLiteral("floor.pdf"))); });
  }
  if (exportTime.first > 0 && floorTime.first > 0)
    std::printf("export / floor: wall %.2f, CPU %.2f\n", exportTime.second / floorTime.second,
                exportTime.first / floorTime.first);
  return 0;
}
