#include "blank_page_recognition.h"

#include <QImage>

#include "ocr_reader.h"
#include "page_text.h"
#include "poppler_pages.h"

namespace viewer::module {

namespace {

// A glance at a low resolution tells a blank page from a scan cheaply.
constexpr double kGlanceDpi = 24;
constexpr double kRecognitionDpi = 300;

}  // namespace

bool ShowsSomething(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* line = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x) {
      if (line[x] < 240) return true;
    }
  }
  return false;
}

BlankPageRecognition::BlankPageRecognition(int threads, Notice notice)
    : readers_(size_t(std::max(1, threads))), notice_(std::move(notice)) {}

BlankPageRecognition::~BlankPageRecognition() = default;

OcrReader* BlankPageRecognition::readerOf(int thread) {
  std::unique_ptr<OcrReader>& reader = readers_.at(size_t(thread));
  if (!reader) {
    reader = std::make_unique<OcrReader>();
    if (!reader->isReady()) {
      std::call_once(missingDataTold_, [&] { notice_(MissingOcrDataMessage(reader->missingPackages())); });
    }
  }
  return reader->canRead() ? reader.get() : nullptr;
}

QString BlankPageRecognition::read(PopplerPages& document, int page, int thread,
                                   const std::function<void()>& recognising) {
  if (!ShowsSomething(document.renderPage(page, kGlanceDpi))) return {};
  OcrReader* reader = readerOf(thread);
  if (!reader) return {};
  recognising();
  return RepairPageText(reader->read(document.renderPage(page, kRecognitionDpi), int(kRecognitionDpi)));
}

}  // namespace viewer::module
