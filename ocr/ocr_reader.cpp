#include "ocr/ocr_reader.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>

#include "ocr/ocr_page_image.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace ocr {
namespace {

// Each language is a model of its own, and a page is read by one of them:
// the two together ("chi_sim+eng") cost the time of both on every line and
// read whole Chinese lines as Latin letters.
const QStringList kLanguages = {QStringLiteral("chi_sim"), QStringLiteral("eng")};

// Lines read to tell the page's language, and how much of each: the cost of
// reading is in the width, and a dozen Han characters tell.
constexpr int kProbeLines = 2;
constexpr double kProbeWidthInches = 2;

QString DebianPackage(const QString& language) {
  return QStringLiteral("tesseract-ocr-") + QString(language).replace(u'_', u'-');
}

std::unique_ptr<tesseract::TessBaseAPI> LoadEngine(const QString& language) {
  auto engine = std::make_unique<tesseract::TessBaseAPI>();
  const QByteArray name = language.toUtf8();
  // No data path: Tesseract then takes $TESSDATA_PREFIX or its built-in folder.
  if (engine->Init(nullptr, name.constData(), tesseract::OEM_LSTM_ONLY) != 0) return nullptr;
  // Whole pages, possibly in columns: Tesseract finds the blocks and their
  // order itself, as the tesseract command does.
  engine->SetPageSegMode(tesseract::PSM_AUTO);
  return engine;
}

// No resolution is given: Tesseract then estimates it from the text's size,
// as the tesseract command does for an image that does not say. Told 300
// dpi, it lost 40 % of a noisy page turned 2 degrees (so did the command
// given --dpi 300), and read the straight pages no better.
void SetPage(tesseract::TessBaseAPI& engine, const QImage& grey) {
  engine.SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
}

bool IsHan(char32_t c) { return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF); }

// libtesseract runs parts of its recogniser on up to four OpenMP threads per
// page, and on a busy machine they spin waiting for each other: measured 31 s
// of CPU per page that takes 5 s on one thread. Pages are better read in
// parallel by one reader per thread. libgomp keeps this setting per thread, so
// it is made by the thread that reads.
void RecogniseOnThisThreadOnly() {
#ifdef _OPENMP
  omp_set_max_active_levels(0);
#endif
}

// Tesseract ends lines in LF and puts an empty line between paragraphs; the
// re-flow expects CR LF, with at most one empty line in a row.
QString WithCrLfLines(const QString& recognised) {
  QString out;
  bool pendingEmptyLine = false;
  for (QStringView line : QStringView(recognised).split(u'\n')) {
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    if (line.isEmpty()) {
      pendingEmptyLine = !out.isEmpty();
      continue;
    }
    if (pendingEmptyLine) out.append(QStringLiteral("\r\n"));
    pendingEmptyLine = false;
    out.append(line);
    out.append(QStringLiteral("\r\n"));
  }
  return out;
}

}  // namespace

struct OcrReader::Engine {
  QString language;
  std::unique_ptr<tesseract::TessBaseAPI> api;
};

OcrReader::OcrReader() {
  for (const QString& language : kLanguages)
    if (auto api = LoadEngine(language)) engines_.push_back(std::make_unique<Engine>(Engine{language, std::move(api)}));
}

OcrReader::~OcrReader() = default;

bool OcrReader::isReady() const { return missingPackages().isEmpty(); }

bool OcrReader::canRead() const { return !engines_.empty(); }

QStringList OcrReader::loadedLanguages() const {
  QStringList loaded;
  for (const auto& engine : engines_) loaded.append(engine->language);
  return loaded;
}

QStringList OcrReader::missingPackages() const {
  QStringList packages;
  const QStringList loaded = loadedLanguages();
  for (const QString& language : kLanguages)
    if (!loaded.contains(language)) packages.append(DebianPackage(language));
  return packages;
}

QString OcrReader::dataFolder() const {
  return engines_.empty() ? QString() : QString::fromLocal8Bit(engines_.front()->api->GetDatapath());
}

// Lines of text crossing a band of the page two inches wide, a quarter in
// from its left edge, found by which rows hold ink there: narrow enough that
// a page turned a few degrees still shows gaps between its lines. The middle
// ones of the page, where body text is.
QList<QRect> ProbeLines(const QImage& grey, int dpi) {
  const int resolution = dpi > 0 ? dpi : 300;
  const int left = grey.width() / 4;
  const int width = std::min(grey.width() - left, int(kProbeWidthInches * resolution));
  const int leastHeight = resolution / 15, mostHeight = resolution / 3;  // 5 to 24 pt lines
  QList<QRect> lines;
  int top = -1;
  for (int y = 0; y <= grey.height(); ++y) {
    int ink = 0;
    if (y < grey.height()) {
      const uchar* row = grey.constScanLine(y) + left;
      for (int x = 0; x < width; ++x) ink += row[x] < 128;
    }
    const bool inked = ink >= 3;
    if (inked && top < 0) top = y;
    if (!inked && top >= 0) {
      const int height = y - top;
      if (height >= leastHeight && height <= mostHeight) lines.append(QRect(left, top, width, height));
      top = -1;
    }
  }
  const qsizetype first = std::max<qsizetype>(0, (lines.size() - kProbeLines) / 2);
  return lines.mid(first, kProbeLines);
}

// A quick look: the Chinese model reads a little of two lines alone. Mostly
// Han characters there: Chinese. Leaves the page set on the engine returned,
// ready to be read whole.
OcrReader::Engine* OcrReader::chooseEngine(const QImage& grey, int dpi) {
  Engine* chinese = nullptr;
  Engine* english = nullptr;
  for (const auto& engine : engines_) (engine->language == u"eng" ? english : chinese) = engine.get();
  Engine* chosen = chinese ? chinese : english;
  if (chinese && english) {
    tesseract::TessBaseAPI& probe = *chinese->api;
    SetPage(probe, grey);
    probe.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    int han = 0, latin = 0;
    for (const QRect& box : ProbeLines(grey, dpi)) {
      // A little above and below: strokes fainter than the threshold.
      const QRect padded = box.adjusted(0, -box.height() / 4, 0, box.height() / 4) & grey.rect();
      probe.SetRectangle(padded.x(), padded.y(), padded.width(), padded.height());
      const std::unique_ptr<char[]> utf8(probe.GetUTF8Text());
      for (const char32_t c : QString::fromUtf8(utf8.get()).toUcs4()) {
        if (IsHan(c)) ++han;
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ++latin;
      }
    }
    probe.Clear();
    probe.SetPageSegMode(tesseract::PSM_AUTO);
    // A Han character is about two letters wide: Chinese once a fifth of what
    // was read is Han, so Chinese prose with English words in it stays Chinese.
    chosen = han >= 3 && han * 4 >= latin ? chinese : english;
  }
  SetPage(*chosen->api, grey);
  chosen->api->SetPageSegMode(tesseract::PSM_AUTO);
  return chosen;
}

QString OcrReader::read(const QImage& page, int dpi) { return readPage(page, dpi).text; }

OcrPage OcrReader::readPage(const QImage& page, int dpi) {
  if (engines_.empty() || page.isNull()) return {};
  RecogniseOnThisThreadOnly();
  OcrPage read;
  const QImage grey = PageToRead(page, &read.cleaned);
  // Tesseract's noise removal takes the specks a cleaned page still has for
  // diacritics and loses whole stretches of Chinese lines with them; a clean
  // page keeps it, as the tesseract command does.
  for (const auto& engine : engines_) engine->api->SetVariable("enable_noise_removal", read.cleaned ? "0" : "1");
  Engine* engine = chooseEngine(grey, dpi);
  tesseract::TessBaseAPI& api = *engine->api;
  const std::unique_ptr<char[]> utf8(api.GetUTF8Text());
  if (const std::unique_ptr<tesseract::ResultIterator> paragraph{api.GetIterator()}) {
    do {
      int left, top, right, bottom;
      if (paragraph->BoundingBox(tesseract::RIL_PARA, &left, &top, &right, &bottom))
        read.paragraphs.append(QRect(left, top, right - left, bottom - top));
    } while (paragraph->Next(tesseract::RIL_PARA));
  }
  api.Clear();
  read.language = engine->language;
  if (utf8) read.text = WithCrLfLines(WithoutSpacesBetweenCjk(QString::fromUtf8(utf8.get())));
  return read;
}

}  // namespace ocr
