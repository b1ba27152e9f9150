// Long documents dropped on the real window, on the fake services:
//  - drop to page: from the drop to the text arriving in the translator's
//    input element, for PDFs of 1, 300 and 2400 pages and for the real PDFs
//    named on the command line (target: the 2400-page figure and a long real
//    manual's within 1.5 times the 1-page one);
//  - the same for a 50 MB TXT (target: within 2 times the 1-page PDF's);
//  - the longest gap between two repaints of the window from the drop until
//    3 s after the drop was handed on (the window asks for a repaint every
//    5 ms), for the 2400-page PDF, a 50 MB TXT, TXTs of 500 000 and 2 million
//    short lines and RTFs of 20 000 font sizes, 200 000 runs of one format and
//    50 000 colours (target: under 100 ms each).
// Every other document is made here, and each is measured in a process of its own
// with a time limit, so that a document that holds the window for good is
// reported as such and the others are still measured. Medians of --runs runs
// (default 3).

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "viewer/module_registration.h"
#include "fake_services.h"
#include "pdf_maker.h"
#include "ui/tfrmmain.h"
#include "viewer/viewer.h"

namespace {

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

qint64 Median(QList<qint64> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Records when the window paints while it is asked to every 5 ms.
class RepaintGaps : public QObject {
 public:
  explicit RepaintGaps(QWidget* window) : window_(window) {
    window->installEventFilter(this);
    connect(&ask_, &QTimer::timeout, window, qOverload<>(&QWidget::update));
    ask_.start(5);
    clock_.start();
  }
  qint64 longest() const { return longest_; }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const qint64 now = clock_.elapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    }
    return false;
  }

 private:
  QWidget* window_;
  QTimer ask_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

struct Measure {
  qint64 dropToInputMs = -1;
  qint64 longestGapMs = 0;
};

Measure DropOnce(webtest::FakeServices& services, const QString& programFolder, const QString& path) {
  services.reset();
  ui::Tfrmmain window(programFolder);
  window.resize(1061, 660);
  window.show();
  Settle(1500);
  Measure measure;
  RepaintGaps gaps(&window);
  Settle(200);
  const qint64 dropAt = QDateTime::currentMSecsSinceEpoch();
  window.openFiles({path});
  // What the drop left to the event loop (the view's layout, the pane's) counts too.
  Settle(3000);
  measure.longestGapMs = gaps.longest();
  const auto inputs = services.events(1, QStringLiteral("input"));
  if (!inputs.isEmpty()) measure.dropToInputMs = qint64(inputs.first().value(QStringLiteral("at")).toDouble()) - dropAt;
  window.close();
  return measure;
}

QList<QStringList> Pages(int count) {
  QList<QStringList> pages;
  for (int page = 1; page <= count; ++page) {
    QStringList lines;
    for (int line = 1; line <= 40; ++line)
      lines.append(QStringLiteral("Page %1 line %2 of a long manual, with words to translate").arg(page).arg(line));
    pages.append(lines);
  }
  return pages;
}

bool WriteFile(const QString& path, const std::function<void(QFile&)>& fill) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  fill(file);
  return true;
}

// "全文翻译 (英-中)" on a real document: parts sent, time, parts marked failed.
int TranslateWhole(webtest::FakeServices& services, const QString& programFolder, const QString& path) {
  services.reset();
  ui::Tfrmmain window(programFolder);
  window.show();
  Settle(1500);
  window.openFiles({path});
  Settle(3000);
  services.reset();
  QElapsedTimer clock;
  clock.start();
  window.setCurrentFile(path);
  window.wholeEnglishToChineseClick();
  // The job runs on signals: its end is told in the status line.
  const auto jobLine = [&window] {
    const QLabel* line = window.findChild<QLabel*>(QStringLiteral("jobStatus"));
    return line ? line->text() : QString();
  };
  QDeadlineTimer limit(30 * 60 * 1000);
  while (!jobLine().startsWith(QStringLiteral("全文翻译完成")) && !limit.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  const qint64 ms = clock.elapsed();
  if (!jobLine().startsWith(QStringLiteral("全文翻译完成")))
    std::fprintf(stderr, "%s: the job did not end: %s\n", qPrintable(path), qPrintable(jobLine()));
  const auto parts = services.events(1, QStringLiteral("click"), QStringLiteral("translateBtn"));
  qint64 characters = 0;
  for (const QJsonObject& part : parts) characters += part.value(QStringLiteral("length")).toInt();
  std::printf("%s: %lld parts (%lld characters) in %.1f s, %.2f s per part; %lld parts marked failed; "
              "result %lld characters\n",
              qPrintable(path), qint64(parts.size()), characters, ms / 1000.0,
              parts.isEmpty() ? 0.0 : ms / 1000.0 / parts.size(),
              qint64(window.resultText().count(QStringLiteral("段翻译失败]"))), qint64(window.resultText().size()));
  return 0;
}

// The viewer registered and the fakes started, their addresses exported.
bool PrepareWindowParts(webtest::FakeServices& services) {
  const QString module = QStringLiteral(QUORVEL_PROGRAM_DIR "/") + QLatin1String(viewer::kModuleFileName);
  if (viewer::RegisterViewerModule(module).outcome != viewer::RegistrationOutcome::Registered) return false;
  if (!services.start()) return false;
  services.exportRoots();
  return true;
}

// One document, measured in this process: prints "<to input ms> <gap ms>" (medians).
int MeasureRow(const QString& path, int runs) {
  webtest::FakeServices services;
  if (!PrepareWindowParts(services)) return 1;
  QTemporaryDir dir;
  const QString programFolder = dir.path() + QStringLiteral("/");
  QList<qint64> toInput, gaps;
  for (int run = 0; run < runs; ++run) {
    const Measure m = DropOnce(services, programFolder, path);
    toInput.append(m.dropToInputMs);
    gaps.append(m.longestGapMs);
    std::fprintf(stderr, "%s run %d: %lld ms to input, longest gap %lld ms\n", qPrintable(path), run + 1,
                 m.dropToInputMs, m.longestGapMs);
  }
  std::printf("%lld %lld\n", Median(toInput), Median(gaps));
  return 0;
}

struct Document {
  QString name;
  QString path;
  bool real = false;  // a real manual, not one made here
};

bool MakeDocuments(const QTemporaryDir& dir, QList<Document>* documents) {
  for (int pages : {1, 300, 2400}) {
    const QString path = dir.filePath(QStringLiteral("manual-%1.pdf").arg(pages));
    if (!webtest::WritePdf(path, Pages(pages))) return false;
    documents->append({QStringLiteral("PDF, %1 pages").arg(pages), path});
  }
  const QString big = dir.filePath(QStringLiteral("big.txt"));
  WriteFile(big, [](QFile& f) {
    const QByteArray line = QByteArray("The quick brown fox jumps over the lazy dog, again and again.\n").repeated(1000);
    while (f.size() < 50 * 1024 * 1024) f.write(line);
  });
  documents->append({QStringLiteral("TXT, 50 MB"), big});
  const QString lines = dir.filePath(QStringLiteral("lines.txt"));
  WriteFile(lines, [](QFile& f) {
    for (int i = 0; i < 500000; ++i) f.write("l" + QByteArray::number(i % 10) + "\n");
  });
  documents->append({QStringLiteral("TXT, 500000 lines"), lines});
  const QString sizes = dir.filePath(QStringLiteral("sizes.rtf"));
  WriteFile(sizes, [](QFile& f) {
    f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\n");
    for (int i = 0; i < 20000; ++i) f.write("{\\fs" + QByteArray::number(2 + i) + " x}");
    f.write("}");
  });
  documents->append({QStringLiteral("RTF, 20000 sizes"), sizes});
  const QString millions = dir.filePath(QStringLiteral("millions.txt"));
  WriteFile(millions, [](QFile& f) {
    for (int i = 0; i < 2000000; ++i) f.write("l" + QByteArray::number(i % 10) + "\n");
  });
  documents->append({QStringLiteral("TXT, 2000000 lines"), millions});
  const QString runs = dir.filePath(QStringLiteral("runs.rtf"));
  WriteFile(runs, [](QFile& f) {
    f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\n");
    for (int i = 0; i < 200000; ++i) f.write("{\\b word }");
    f.write("}");
  });
  documents->append({QStringLiteral("RTF, 200000 runs"), runs});
  const QString colours = dir.filePath(QStringLiteral("colours.rtf"));
  WriteFile(colours, [](QFile& f) {
    f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;");
    for (int i = 0; i < 50000; ++i)
      f.write("\\red" + QByteArray::number(i % 256) + "\\green" + QByteArray::number(i / 256 % 256) + "\\blue7;");
    f.write("}\n");
    for (int i = 1; i <= 50000; ++i) f.write("{\\cf" + QByteArray::number(i) + " x}");
    f.write("}");
  });
  documents->append({QStringLiteral("RTF, 50000 colours"), colours});
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int runs = 3;
  int limitS = 300;  // per document, all its runs
  QString only;      // --only PDF: the documents whose name holds this
  QString whole;     // --whole FILE: translate FILE whole instead
  QString row;       // --row FILE: measure FILE in this process (the parent's child)
  QStringList real;  // real PDFs, each a row after the made ones
  for (int i = 1; i < argc; ++i) {
    const QByteArray option(argv[i]);
    if (!option.startsWith("--")) {
      real.append(QString::fromLocal8Bit(argv[i]));
      continue;
    }
    if (i + 1 >= argc) break;
    const char* value = argv[++i];
    if (option == "--runs") runs = std::max(1, atoi(value));
    if (option == "--limit") limitS = std::max(1, atoi(value));
    if (option == "--only") only = QString::fromLocal8Bit(value);
    if (option == "--whole") whole = QString::fromLocal8Bit(value);
    if (option == "--row") row = QString::fromLocal8Bit(value);
  }
  qputenv("QUORVEL_PAGE_TIMEOUT_MS", "120000");
  qputenv("QUORVEL_AUTOMATION", "1");
  if (!row.isEmpty()) return MeasureRow(row, runs);
  if (!whole.isEmpty()) {
    webtest::FakeServices services;
    if (!PrepareWindowParts(services)) return 1;
    QTemporaryDir dir;
    return TranslateWhole(services, dir.path() + QStringLiteral("/"), whole);
  }

  QTemporaryDir dir;
  QList<Document> documents;
  if (!MakeDocuments(dir, &documents)) return 1;
  for (const QString& path : std::as_const(real)) {
    if (!QFileInfo(path).isFile()) {
      std::fprintf(stderr, "%s: no such file\n", qPrintable(path));
      return 1;
    }
    documents.append({QStringLiteral("PDF, ") + QFileInfo(path).fileName(), QFileInfo(path).absoluteFilePath(), true});
  }
  std::printf("%-20s %18s %22s\n", "document", "drop_to_input_ms", "longest_repaint_gap_ms");
  std::fflush(stdout);
  qint64 onePage = 0;
  for (const Document& document : documents) {
    if (!document.name.contains(only)) continue;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--row"), document.path, QStringLiteral("--runs"), QString::number(runs)});
    if (!child.waitForFinished(limitS * 1000)) {
      child.kill();
      child.waitForFinished();
      std::printf("%-20s did not finish within %d s\n", qPrintable(document.name), limitS);
      std::fflush(stdout);
      continue;
    }
    // The last line; message boxes are printed before it.
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    if (child.exitCode() != 0 || figures.size() != 2) {
      std::printf("%-20s failed (exit code %d)\n", qPrintable(document.name), child.exitCode());
      continue;
    }
    const qint64 toInput = figures[0].toLongLong();
    if (document.name == u"PDF, 1 pages") onePage = toInput;
    std::printf("%-20s %18lld %22lld\n", qPrintable(document.name), toInput, figures[1].toLongLong());
    if (document.name == u"PDF, 2400 pages" && onePage > 0)
      std::printf("2400 pages vs 1 page, drop to input: %.2fx (target at most 1.5x)\n", double(toInput) / onePage);
    if (document.real && onePage > 0)
      std::printf("%s vs 1 page, drop to input: %.2fx (target at most 1.5x)\n",
                  qPrintable(QFileInfo(document.path).fileName()), double(toInput) / onePage);
    if (document.name == u"TXT, 50 MB" && onePage > 0)
      std::printf("50 MB TXT vs 1 page, drop to input: %.2fx (target at most 2x)\n", double(toInput) / onePage);
    std::fflush(stdout);
  }
  return 0;
}
