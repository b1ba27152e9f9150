#pragma once
// Passes page reads through to the viewer and reports each page read, so
// that reading a long PDF shows its progress.

#include <functional>

#include "text/text.h"

namespace ui {

class ProgressPdfSource : public text::PdfTextSource {
 public:
  using Progress = std::function<void(int page, int pages)>;
  ProgressPdfSource(text::PdfTextSource& inner, Progress progress)
      : inner_(inner), progress_(std::move(progress)) {}

  QString filePath() override { return inner_.filePath(); }
  int pageCount() override { return pages_ = inner_.pageCount(); }
  QString pageText(int pageIndex) override {
    if (progress_) progress_(pageIndex + 1, pages_);
    return inner_.pageText(pageIndex);
  }
  void member18(bool value) override { inner_.member18(value); }
  void member17(bool value) override { inner_.member17(value); }

 private:
  text::PdfTextSource& inner_;
  Progress progress_;
  int pages_ = 0;
};

}  // namespace ui
