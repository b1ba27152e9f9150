#pragma once
// Scanned pages: a page whose text layer is blank but that shows something is
// rendered at 300 dpi and recognised. Called on the reading threads, each
// with a recogniser of its own; missing recognition data is told once, and
// the document's other pages go on.

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace viewer::module {

class OcrReader;
class PopplerPages;

class BlankPageRecognition {
 public:
  using Notice = std::function<void(const QString&)>;
  BlankPageRecognition(int threads, Notice notice);
  ~BlankPageRecognition();

  // The page's recognised text (CR LF lines, repaired like any page text);
  // empty for a page that shows nothing.
  QString read(PopplerPages& document, int page, int thread, const std::function<void()>& recognising);

 private:
  OcrReader* readerOf(int thread);

  std::vector<std::unique_ptr<OcrReader>> readers_;  // one slot per thread, touched only by it
  Notice notice_;
  std::once_flag missingDataTold_;
};

// True when the image has a pixel that is not (nearly) white.
bool ShowsSomething(const QImage& image);

}  // namespace viewer::module
