#include "ocr_reader.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>

#include "ocr_page_image.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace viewer::module {
namespace {

// Each language is a model of its own, and a page is read by one of them:
// the two together ("chi_sim+eng") cost the time of both on every line and
// read whole Chinese lines as Latin letters.
const QStringList kLanguages = {QStringLiteral("chi_sim"), QStringLiteral("eng")};

// Lines read to tell the page's language, the widest first.
constexpr int kProbeLines = 4;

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

void SetPage(tesseract::TessBaseAPI& engine, const QImage& grey, int dpi) {
  engine.SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
  if (dpi > 0) engine.SetSourceResolution(dpi);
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

// A quick look: the English engine finds the page's lines (layout only,
// which its reading then keeps), and the Chinese one reads the widest few of
// them alone. Mostly Han characters there: Chinese. Leaves the page set on
// the engine returned, ready to be read whole.
OcrReader::Engine* OcrReader::chooseEngine(const QImage& grey, int dpi) {
  Engine* chinese = nullptr;
  Engine* english = nullptr;
  for (const auto& engine : engines_) (engine->language == u"eng" ? english : chinese) = engine.get();
  if (!chinese || !english) {
    Engine* only = chinese ? chinese : english;
    SetPage(*only->api, grey, dpi);
    return only;
  }
  tesseract::TessBaseAPI& layout = *english->api;
  SetPage(layout, grey, dpi);
  layout.SetPageSegMode(tesseract::PSM_AUTO);
  QList<QRect> lines;
  if (const std::unique_ptr<tesseract::PageIterator> line{layout.AnalyseLayout()}) {
    do {
      int left, top, right, bottom;
      if (!line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) continue;
      const QRect box(left, top, right - left, bottom - top);
      // Lines of text, not rules, images or lone page numbers.
      if (box.height() >= 8 && box.width() >= 4 * box.height()) lines.append(box);
    } while (line->Next(tesseract::RIL_TEXTLINE));
  }
  if (lines.isEmpty()) return english;
  std::sort(lines.begin(), lines.end(), [](const QRect& a, const QRect& b) { return a.width() > b.width(); });
  tesseract::TessBaseAPI& probe = *chinese->api;
  SetPage(probe, grey, dpi);
  probe.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  int han = 0, latin = 0;
  for (const QRect& box : lines.mid(0, kProbeLines)) {
    probe.SetRectangle(box.x(), box.y(), box.width(), box.height());
    const std::unique_ptr<char[]> utf8(probe.GetUTF8Text());
    for (const char32_t c : QString::fromUtf8(utf8.get()).toUcs4()) {
      if (IsHan(c)) ++han;
      else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ++latin;
    }
  }
  // A Han character is about two letters wide: Chinese once a fifth of what
  // was read is Han, so Chinese prose with English words in it stays Chinese.
  if (han >= 3 && han * 4 >= latin) {
    layout.Clear();
    probe.SetPageSegMode(tesseract::PSM_AUTO);
    probe.SetRectangle(0, 0, grey.width(), grey.height());
    return chinese;
  }
  probe.Clear();
  return english;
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

}  // namespace viewer::module
