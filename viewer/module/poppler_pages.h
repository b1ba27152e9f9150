#pragma once
// Page texts through Poppler, an engine made for text extraction (the view
// shows pages with its own engine). Text comes in reading order, columns one
// after the other, prepared as every page text is. One object per thread:
// a document is not shared between threads.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

namespace poppler {
class document;
}

namespace viewer::module {

class PopplerPages {
 public:
  // Nothing when the file cannot be opened, or not with this password.
  static std::unique_ptr<PopplerPages> open(const QString& path, const QByteArray& password);
  ~PopplerPages();

  int pageCount() const;
  QString pageText(int index) const;
  // The page as a reader sees it, for recognising a scanned page.
  QImage renderPage(int index, double dpi) const;

 private:
  explicit PopplerPages(std::unique_ptr<poppler::document> document);
  std::unique_ptr<poppler::document> document_;
};

}  // namespace viewer::module
