#pragma once
// Reads the text of a scanned page with Tesseract, in English or simplified
// Chinese: each language's model is loaded once, and each page is read by
// the one its text is written in.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "ocr/ocr_text.h"

namespace tesseract {
class TessBaseAPI;
}

namespace ocr {

// A page as recognised.
struct OcrPage {
  QString text;              // as OcrReader::read gives it
  QList<QRect> paragraphs;   // each paragraph's box on the image, in pixels, in reading order
  QString language;          // the model that read it ("eng", "chi_sim"); empty when none did
  bool cleaned = false;      // the image was noisy and was cleaned first
};

// One per thread: a Tesseract engine must not be used by two threads at once.
//
// The language data is looked up where Tesseract looks for it: in
// $TESSDATA_PREFIX when that is set, else in the library's built-in folder
// (/usr/share/tesseract-ocr/5/tessdata on Debian 12).
//
// When only some of the languages are there, the reader still reads with
// those: isReady() is false, so the caller shows
// MissingOcrDataMessage(missingPackages()), and canRead() is true, so pages
// still get what the loaded language can recognise.
class OcrReader {
 public:
  OcrReader();  // loads "chi_sim" and "eng"
  ~OcrReader();
  OcrReader(const OcrReader&) = delete;
  OcrReader& operator=(const OcrReader&) = delete;

  bool isReady() const;  // every language loaded
  bool canRead() const;  // at least one language loaded
  QStringList loadedLanguages() const;  // Tesseract's names, e.g. {"chi_sim", "eng"}
  // Debian packages of the languages that could not be loaded, e.g. {"tesseract-ocr-chi-sim"}.
  QStringList missingPackages() const;
  // The folder the language data was loaded from; empty when none could be.
  QString dataFolder() const;

  // The page's text: every line ends in CR LF, paragraphs are separated by one
  // empty line, and spaces between CJK characters are gone. Empty when the
  // page holds no text or no language could be loaded. `dpi` is the
  // resolution the page was rendered at (0: unknown); it places the lines
  // that tell the page's language. Tesseract estimates the text's size itself.
  QString read(const QImage& page, int dpi = 300);
  // The same with the paragraphs' boxes and what was decided on the way.
  OcrPage readPage(const QImage& page, int dpi = 300);

 private:
  struct Engine;
  // The engine whose language the page is written in.
  Engine* chooseEngine(const QImage& grey, int dpi);

  std::vector<std::unique_ptr<Engine>> engines_;  // in kLanguages' order, the loaded ones
};

}  // namespace ocr
