#include "poppler_pages.h"

#include <QFile>
#include <climits>
#include <poppler-document.h>
#include <QtGlobal>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "page_text.h"

namespace viewer::module {

namespace {

// Poppler reports every oddity of a file on standard error; the reasons that
// matter reach the window through the reading's end.
void QuietPoppler(const std::string&, void*) {}

QString FromPoppler(const poppler::ustring& text) {
  const poppler::byte_array utf8 = text.to_utf8();
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

}  // namespace

class MappedFile {
 public:
  explicit MappedFile(const QString& path) : file_(path) {
    // The engine takes an int length; bigger files are read as files.
    if (file_.open(QIODevice::ReadOnly) && file_.size() > 0 && file_.size() <= INT_MAX)
      bytes_ = file_.map(0, file_.size());
  }
  QString path() const { return file_.fileName(); }
  const char* bytes() const { return reinterpret_cast<const char*>(bytes_); }
  int size() const { return int(file_.size()); }

 private:
  QFile file_;
  uchar* bytes_ = nullptr;
};

std::unique_ptr<PopplerPages> PopplerPages::open(const QString& path, const QByteArray& password) {
  poppler::set_debug_error_function(QuietPoppler, nullptr);
  return open(std::make_shared<MappedFile>(path), password);
}

std::unique_ptr<PopplerPages> PopplerPages::openAgain(const QByteArray& password) const {
  return open(file_, password);
}

std::unique_ptr<PopplerPages> PopplerPages::open(std::shared_ptr<MappedFile> file, const QByteArray& password) {
  const std::string secret = password.toStdString();
  std::unique_ptr<poppler::document> document(
      file->bytes() ? poppler::document::load_from_raw_data(file->bytes(), file->size(), secret, secret)
                    : poppler::document::load_from_file(QFile::encodeName(file->path()).toStdString(), secret, secret));
  if (!document || document->is_locked()) return nullptr;
  return std::unique_ptr<PopplerPages>(new PopplerPages(std::move(file), std::move(document)));
}

PopplerPages::PopplerPages(std::shared_ptr<MappedFile> file, std::unique_ptr<poppler::document> document)
    : file_(std::move(file)), document_(std::move(document)) {}

PopplerPages::~PopplerPages() = default;

int PopplerPages::pageCount() const { return document_->pages(); }

QString PopplerPages::pageText(int index) const {
  const std::unique_ptr<poppler::page> page(document_->create_page(index));
  if (!page) return {};
  // Reading order, as pdftotext gives it: columns are read one after the other.
  // The engine closes a page with blank lines and a form feed.
  return PreparedPageText(
      WithoutPageEnd(FromPoppler(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout))));
}

std::unique_ptr<poppler::page> PopplerPages::page(int index) const {
  return std::unique_ptr<poppler::page>(document_->create_page(index));
}

bool PopplerPages::showsSomething(int index) const {
  // A glance at a low resolution tells a blank page from a scan cheaply.
  constexpr double kGlanceDpi = 24;
  const auto shown = page(index);
  if (!shown) return false;
  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_argb32);
  const poppler::image image = renderer.render_page(shown.get(), kGlanceDpi, kGlanceDpi);
  if (!image.is_valid()) return false;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const quint32*>(image.const_data() + qsizetype(y) * image.bytes_per_row());
    for (int x = 0; x < image.width(); ++x) {
      const quint32 argb = line[x];
      const int grey = (int((argb >> 16) & 0xFF) * 11 + int((argb >> 8) & 0xFF) * 16 + int(argb & 0xFF) * 5) / 32;
      if (grey < 240) return true;
    }
  }
  return false;
}

}  // namespace viewer::module
