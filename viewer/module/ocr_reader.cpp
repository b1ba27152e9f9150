#include "ocr_reader.h"

#include <tesseract/baseapi.h>

#include "ocr_page_image.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace viewer::module {
namespace {

// Chinese first: Tesseract reads each line with its first language and tries
// the others only on words that come out badly, and with English first whole
// Chinese paragraphs came back as Latin letters (a benchmark page at 9% CER,
// 2% this way round; English pages read the same either way).
const QStringList kLanguages = {QStringLiteral("chi_sim"), QStringLiteral("eng")};

QString DebianPackage(const QString& language) {
  return QStringLiteral("tesseract-ocr-") + QString(language).replace(u'_', u'-');
}

// Tries the languages as one list; when the first one cannot be loaded it is
// dropped and the rest tried, so that one missing file never costs the others.
std::unique_ptr<tesseract::TessBaseAPI> LoadEngine(QStringList* loaded) {
  QStringList candidates = kLanguages;
  while (!candidates.isEmpty()) {
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray list = candidates.join(u'+').toUtf8();
    // No data path: Tesseract then takes $TESSDATA_PREFIX or its built-in folder.
    if (engine->Init(nullptr, list.constData(), tesseract::OEM_LSTM_ONLY) == 0) {
      std::vector<std::string> names;
      engine->GetLoadedLanguagesAsVector(&names);
      for (const std::string& name : names) loaded->append(QString::fromStdString(name));
      return engine;
    }
    candidates.removeFirst();
  }
  return nullptr;
}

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

OcrReader::OcrReader() {
  engine_ = LoadEngine(&loaded_);
  if (!engine_) return;
  // Whole pages, possibly in columns: Tesseract finds the blocks and their
  // order itself (the API's own default assumes one block, which read the
  // Chinese sans page of the benchmark at 14% CER instead of 3%).
  engine_->SetPageSegMode(tesseract::PSM_AUTO);
  // Its noise removal takes specks for diacritics and loses whole stretches
  // of Chinese lines with them: on the benchmark's noisy serif page 15% CER
  // with it, 4% without (the page image cleaned by OcrPageImage either way).
  engine_->SetVariable("enable_noise_removal", "0");
}

OcrReader::~OcrReader() = default;

bool OcrReader::isReady() const { return missingPackages().isEmpty(); }

bool OcrReader::canRead() const { return engine_ != nullptr; }

QStringList OcrReader::loadedLanguages() const { return loaded_; }

QStringList OcrReader::missingPackages() const {
  QStringList packages;
  for (const QString& language : kLanguages)
    if (!loaded_.contains(language)) packages.append(DebianPackage(language));
  return packages;
}

QString OcrReader::dataFolder() const {
  return engine_ ? QString::fromLocal8Bit(engine_->GetDatapath()) : QString();
}

QString OcrReader::read(const QImage& page, int dpi) {
  if (!engine_ || page.isNull()) return {};
  RecogniseOnThisThreadOnly();
  const QImage grey = OcrPageImage(page);
  engine_->SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
  if (dpi > 0) engine_->SetSourceResolution(dpi);
  const std::unique_ptr<char[]> utf8(engine_->GetUTF8Text());
  engine_->Clear();
  if (!utf8) return {};
  return WithCrLfLines(WithoutSpacesBetweenCjk(QString::fromUtf8(utf8.get())));
}

}  // namespace viewer::module
