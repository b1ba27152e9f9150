#pragma once
// A PDF's pages through Poppler's C++ interface, to be drawn for the
// recognition of scanned pages (poppler_page_image.h). Texts are read with
// PopplerTextDocument.

#include <QByteArray>
#include <QString>
#include <memory>

namespace poppler {
class document;
class page;
}

namespace reading {
class MappedFile;
}

namespace ocr {

class PopplerPages {
 public:
  // Nothing when the file cannot be opened, or not with this password.
  static std::unique_ptr<PopplerPages> open(const QString& path, const QByteArray& password);
  ~PopplerPages();

  int pageCount() const;
  std::unique_ptr<poppler::page> page(int index) const;

 private:
  PopplerPages(std::shared_ptr<reading::MappedFile> file, std::unique_ptr<poppler::document> document);

  std::shared_ptr<reading::MappedFile> file_;  // outlives document_, which reads from it
  std::unique_ptr<poppler::document> document_;
};

}  // namespace ocr
