#include "poppler_pages.h"

#include <QFile>
#include <climits>
#include <poppler-document.h>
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
  QString text = FromPoppler(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout));
  // The engine closes a page with blank lines and a form feed; pages are
  // joined by their reader, and a blank line there would end a paragraph
  // that goes on over the page.
  while (!text.isEmpty() && (text.back() == u'\f' || text.back() == u'\n' || text.back() == u'\r')) text.chop(1);
  return PreparedPageText(text);
}

QImage PopplerPages::renderPage(int index, double dpi) const {
  const std::unique_ptr<poppler::page> page(document_->create_page(index));
  if (!page) return {};
  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_argb32);
  const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
  if (!image.is_valid()) return {};
  return QImage(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                image.bytes_per_row(), QImage::Format_ARGB32)
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace viewer::module
