// OCR accuracy and speed on scanned pages of known text: English and
// simplified Chinese prose typeset at 300 dpi, turned by 1 degree and
// speckled, read back with the reader the page-text reader uses. Prints the
// character error rate per page and per language, and pages per second.

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>

#include "bench_clock.h"
#include "char_error_rate.h"
#include "ocr/ocr_reader.h"
#include "sample_prose.h"
#include "scanned_pages.h"

namespace {

using test_support::CharErrors;
using text::bench::BenchClock;
using text::bench::Elapsed;

// One row of the benchmark's language table. Neither list may be empty, since RunLanguage divides
// by the size of both to pick a font and to step through the prose. wordsSpaced decides whether
// the page rows show CER(sp), and main also picks the error target by it.
struct Language {
  QString name;
  QStringList paragraphs;
  QStringList fonts;  // alternated page by page, so that both serif and sans are read
  bool wordsSpaced;
};

// Sums over the pages of one language. The rate is taken from the accumulated errors, not averaged
// from the page percentages. The time covers reading only, in milliseconds.
struct Totals {
  CharErrors errors;
  CharErrors errorsWithWordSpaces;
  qsizetype spacesBetweenCjk = 0;
  Elapsed time;
  int pages = 0;
};

// Enough of the prose, from `start` on and round again, to fill any page.
QStringList ProseFrom(const QStringList& paragraphs, int start) {
  QStringList out;
  // Three rounds of the list: with 8 paragraphs and start 6 the result has 24 entries, in the
  // order 6, 7, 0, 1 and so on.
  for (int i = 0; i < 3 * paragraphs.size(); ++i) out.append(paragraphs.at((start + i) % paragraphs.size()));
  return out;
}

qsizetype SpacesBetweenCjk(const QString& text) {
  // A match is a Han character or full-width sign, a run of spaces, then another such character.
  // The lookahead leaves that second character free to begin the next match, so "山 上 的" counts 2,
  // while two spaces between 山 and 上 count 1. Line breaks do not count.
  static const QRegularExpression pattern(QStringLiteral("[\\p{Han}\\x{3000}-\\x{303F}\\x{FF01}-\\x{FF60}] +(?=[\\p{Han}\\x{3000}-\\x{303F}\\x{FF01}-\\x{FF60}])"));
  return text.count(pattern);
}

// Writes three files under one stem, such as english-1.png, english-1.reference.txt and
// english-1.ocr.txt, replacing older ones. The folder must exist already; main makes it. A text
// file that cannot be opened is passed over and the run goes on.
void Save(const QString& dir, const QString& stem, const test_support::ScannedPage& page, const QString& read) {
  page.image.save(dir + u'/' + stem + QStringLiteral(".png"));
  for (const auto& [suffix, text] : {std::pair{QStringLiteral(".reference.txt"), page.text},
                                     std::pair{QStringLiteral(".ocr.txt"), read}}) {
    QFile file(dir + u'/' + stem + suffix);
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
  }
}

Totals RunLanguage(ocr::OcrReader& reader, const Language& language, int pageCount, int dpi,
                   double skew, int noise, const QString& saveDir) {
  Totals totals;
  int nextParagraph = 0;
  for (int i = 0; i < pageCount; ++i) {
    test_support::PageLook look;
    look.fontFamily = language.fonts.at(i % language.fonts.size());
    // The size changes after each full round of fonts. With two fonts, pages 1 and 2 are set at 12
    // pt and pages 3 and 4 at 11 pt, so four pages show both fonts at both sizes.
    look.pointSize = (i / language.fonts.size()) % 2 == 0 ? 12 : 11;
    // The turn follows the page's parity, as the font does when there are two, so the first font
    // gets the positive angle and the second the negative one.
    look.skewDegrees = i % 2 == 0 ? skew : -skew;
    look.noise = noise;
    // The seed depends on the page index alone, so a repeated run asks for the same pages and its
    // figures can be compared.
    look.seed = 1000 + i;
    const test_support::ScannedPage page =
        test_support::MakeScannedPage(ProseFrom(language.paragraphs, nextParagraph), look, dpi);
    // The next page goes on where this one stopped: from paragraph 6 of 8, a page that took 4
    // leaves the start at (6 + 4) % 8 = 2.
    nextParagraph = (nextParagraph + page.paragraphs) % language.paragraphs.size();

    // Started only once the page image exists and read before the errors are counted, so neither
    // typesetting nor scoring enters the reading time.
    const BenchClock clock;
    const QString read = reader.read(page.image, dpi);
    const Elapsed took = clock.elapsed();

    const CharErrors errors = test_support::CountCharErrors(page.text, read);
    const CharErrors spaced = test_support::CountCharErrorsWithWordSpaces(page.text, read);
    const qsizetype cjkSpaces = SpacesBetweenCjk(read);
    totals.errors += errors;
    totals.errorsWithWordSpaces += spaced;
    totals.spacesBetweenCjk += cjkSpaces;
    totals.time.wallMs += took.wallMs;
    totals.time.cpuMs += took.cpuMs;
    ++totals.pages;

    std::printf("%-8s %4d  %-22s %4.0fpt %+5.1f°  %6lld  %6.2f%%", qPrintable(language.name), i + 1,
                qPrintable(look.fontFamily), look.pointSize, look.skewDegrees, static_cast<long long>(errors.length),
                100 * errors.rate());
    if (language.wordsSpaced)
      std::printf("  %6.2f%%", 100 * spaced.rate());
    else
      std::printf("  %7s", "-");
    std::printf("  %9.2f  %9.2f\n", took.cpuMs / 1000, took.wallMs / 1000);
    // Output to a pipe or file is buffered in blocks; flushing shows each page's row as soon as it
    // is done.
    std::fflush(stdout);
    if (!saveDir.isEmpty()) Save(saveDir, QStringLiteral("%1-%2").arg(language.name).arg(i + 1), page, read);
  }
  return totals;
}

}  // namespace

// Exits with 0 when every language run met its target, 2 when one missed it, and 1 when the reader
// cannot read at all.
int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("OCR accuracy (character error rate) and speed on scanned pages of known text."));
  parser.addHelpOption();
  const QCommandLineOption pagesOption(QStringLiteral("pages"), QStringLiteral("Pages per language (default 4)."), QStringLiteral("n"), QStringLiteral("4"));
  const QCommandLineOption dpiOption(QStringLiteral("dpi"), QStringLiteral("Scan resolution (default 300)."), QStringLiteral("dpi"), QStringLiteral("300"));
  const QCommandLineOption skewOption(QStringLiteral("skew"), QStringLiteral("Degrees the paper is turned, alternating direction (default 1)."), QStringLiteral("deg"), QStringLiteral("1"));
  const QCommandLineOption noiseOption(QStringLiteral("noise"), QStringLiteral("Grey levels of pixel noise, with dust specks (default 24; 0: clean)."), QStringLiteral("levels"), QStringLiteral("24"));
  const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("One language: english or chinese."), QStringLiteral("language"));
  const QCommandLineOption saveOption(QStringLiteral("save"), QStringLiteral("Write each page image, its text and what was read into this folder."), QStringLiteral("dir"));
  parser.addOptions({pagesOption, dpiOption, skewOption, noiseOption, onlyOption, saveOption});
  parser.process(app);

  // Text that is not a number becomes 0 in these conversions, so a skew given as a word means
  // unturned pages.
  const int pages = parser.value(pagesOption).toInt();
  const int dpi = parser.value(dpiOption).toInt();
  const double skew = parser.value(skewOption).toDouble();
  const int noise = parser.value(noiseOption).toInt();
  const QString saveDir = parser.value(saveOption);
  if (!saveDir.isEmpty()) QDir().mkpath(saveDir);

  // Loading the reader is timed apart, so its cost stays out of the pages per second.
  const BenchClock loading;
  ocr::OcrReader reader;
  const Elapsed loaded = loading.elapsed();
  // A reader that is not ready only brings a message about the missing packages; the run stops
  // below only if it cannot read at all.
  if (!reader.isReady())
    std::fprintf(stderr, "%s\n", qPrintable(ocr::MissingOcrDataMessage(reader.missingPackages())));
  if (!reader.canRead()) return 1;
  std::printf("languages %s loaded in %.2f s CPU (%.2f s wall-clock); %d dpi, skew %.1f°, noise %d\n",
              qPrintable(reader.loadedLanguages().join(u'+')), loaded.cpuMs / 1000, loaded.wallMs / 1000, dpi, skew,
              noise);
  std::printf("language page  font                   size   skew   chars     CER  CER(sp)  CPU_s     wall_s\n");

  const QList<Language> languages = {
      {QStringLiteral("english"), ocr_bench::EnglishParagraphs(),
       {QStringLiteral("Liberation Serif"), QStringLiteral("Liberation Sans")}, true},
      {QStringLiteral("chinese"), ocr_bench::ChineseParagraphs(),
       {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")}, false},
  };
  struct Summary {
    QString name;
    Totals totals;
    double target;
  };
  QList<Summary> summaries;
  for (const Language& language : languages) {
    if (parser.isSet(onlyOption) && parser.value(onlyOption) != language.name) continue;
    // The limits are fractions: 2% of characters for a language with spaced words, 5% for one
    // without.
    summaries.append({language.name, RunLanguage(reader, language, pages, dpi, skew, noise, saveDir),
                      language.wordsSpaced ? 0.02 : 0.05});
  }

  std::printf("\nlanguage pages    CER  target  CER(sp)  spaces_between_CJK  pages/CPU-s  pages/wall-s\n");
  bool met = true;
  for (const Summary& s : summaries) {
    // A rate exactly on the limit passes. Only the rate without white space is judged; CER(sp) and
    // the spaces between CJK characters are shown for information.
    const bool ok = s.totals.errors.rate() <= s.target;
    met = met && ok;
    std::printf("%-8s %5d  %5.2f%%  %s%2.0f%%  ", qPrintable(s.name), s.totals.pages, 100 * s.totals.errors.rate(),
                ok ? "<=" : "> ", 100 * s.target);
    if (s.name == QStringLiteral("english"))
      std::printf("%6.2f%%", 100 * s.totals.errorsWithWordSpaces.rate());
    else
      std::printf("%7s", "-");
    // Milliseconds become seconds first: 4 pages in 8000 ms of CPU time give 4 / 8 = 0.5 pages per
    // CPU-second.
    std::printf("  %18lld  %11.3f  %12.3f\n", static_cast<long long>(s.totals.spacesBetweenCjk),
                s.totals.pages / (s.totals.time.cpuMs / 1000), s.totals.pages / (s.totals.time.wallMs / 1000));
  }
  std::printf("CER: edits (Levenshtein over code points) / reference code points, white space removed from both;\n"
              "CER(sp): the same with white space runs made one space (word spaces count).\n");
  return met ? 0 : 2;
}
