// A document's whole-document segments laid out as a bilingual export lays
// them out: how many segments, how many section headings stand alone, and
// how many translations had to shrink or went on to a continuation page.
// Each paragraph gets a generated Chinese translation of about half its
// length in characters (as bilingual_export_bench does).
//
//   bilingual_segments_layout_bench FILE.pdf [--list]
//
// --list prints each segment (page, box top, text; "# " before a heading)
// before the figures.

#include "bilingual/bilingual.h"
#include "bilingual/translation_layout.h"
#include "reading/reading.h"
#include "stand_in_translation.h"

#include <QGuiApplication>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A numbered section heading ("2.1 Simple manipulations"), alone or with
// text after it.
const QRegularExpression& Numbered() {
  static const QRegularExpression numbered(QStringLiteral(R"(^(\d{1,2}(\.\d{1,2}){0,3}|[A-F](\.\d{1,2}){1,3}) [A-Z])"));
  return numbered;
}

bool HeadingAlone(const QString& text) {
  return Numbered().match(text).hasMatch() && text.size() <= 70 && !text.endsWith(u'.');
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  const bool list = arguments.contains(QStringLiteral("--list"));
  QStringList files = arguments;
  files.removeAll(QStringLiteral("--list"));
  if (files.size() != 1) {
    std::fprintf(stderr, "usage: bilingual_segments_layout_bench FILE.pdf [--list]\n");
    return 2;
  }
  const QString file = files.first();
  QList<core::Segment> segments;
  bool read = false;
  reading::DocumentSegmentsReading reading(file);
  reading.setReaderProgram(QStringLiteral(QUORVEL_PROGRAM_DIR "/quorvel-pagetext"));
  QObject::connect(&reading, &reading::DocumentSegmentsReading::finished, &app,
                   [&](const QList<core::Segment>& all) {
                     segments = all;
                     read = true;
                     app.quit();
                   });
  QObject::connect(&reading, &reading::DocumentSegmentsReading::failed, &app, [&](const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    app.quit();
  });
  reading.start();
  app.exec();
  if (!read) return 1;

  QPdfDocument pdf;
  if (pdf.load(file) != QPdfDocument::Error::None) return 1;
  QTemporaryDir dir;
  QPdfWriter writer(dir.filePath(QStringLiteral("metrics.pdf")));
  writer.setResolution(72);

  // As the command line's export takes them: segments with a page and a box.
  QList<QList<bilingual::Paragraph>> pages(pdf.pageCount());
  int headingsAlone = 0, headingsJoined = 0, marked = 0, numberedMarked = 0, seed = 0;
  for (const core::Segment& segment : segments) {
    if (list)
      std::printf("%d\t%.1f\t%s%s\n", segment.page + 1, segment.box ? segment.box->top() : -1.0,
                  segment.heading ? "# " : "", qPrintable(segment.text));
    marked += segment.heading ? 1 : 0;
    numberedMarked += segment.heading && HeadingAlone(segment.text) ? 1 : 0;
    if (HeadingAlone(segment.text)) ++headingsAlone;
    else if (Numbered().match(segment.text).hasMatch()) ++headingsJoined;
    if (segment.page < 0 || segment.page >= pages.size() || !segment.box) continue;
    bilingual::Paragraph paragraph;
    paragraph.box = *segment.box;
    paragraph.source = segment.text;
    if (segment.heading) paragraph.kind = bilingual::ParagraphKind::Heading;
    paragraph.translation = ChineseOfLength(int(segment.text.size() / 2) + 1, ++seed);
    pages[segment.page].append(paragraph);
  }
  int laidOut = 0, shrunk = 0, continued = 0, continuationPages = 0;
  for (int page = 0; page < pages.size(); ++page) {
    const auto laid = bilingual::LayOutTranslation(pages[page], pdf.pagePointSize(page), page + 1, &writer);
    laidOut += int(pages[page].size());
    continuationPages += int(laid.size()) - 1;
    QSet<int> small, onward;
    for (size_t k = 0; k < laid.size(); ++k)
      for (const bilingual::PlacedLine& line : laid[k].lines) {
        if (line.paragraph < 0) continue;
        if (k > 0) onward.insert(line.paragraph);
        else if (laid[k].layouts[line.layout]->font().pointSizeF() <
                 (pages[page][line.paragraph].kind == bilingual::ParagraphKind::Heading ? bilingual::kHeadingFontSize
                                                                                        : bilingual::kBodyFontSize) -
                     0.01)
          small.insert(line.paragraph);
      }
    shrunk += int(small.size());
    continued += int(onward.size());
  }
  std::printf("%s: %lld segments, %d laid out beside %d pages; numbered headings alone %d, joined to text %d;"
              " set as headings %d (of them numbered headings alone %d);"
              " shrunk %d, went on to a continuation page %d, continuation pages %d\n",
              qPrintable(file), static_cast<long long>(segments.size()), laidOut, int(pages.size()), headingsAlone,
              headingsJoined, marked, numberedMarked, shrunk, continued, continuationPages);
  return 0;
}
