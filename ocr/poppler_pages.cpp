/*
 * Opens a PDF from its mapped bytes, or by its path when there are none, and hands out its pages
 * for drawing.
 */
#include "ocr/poppler_pages.h"

#include <QFile>
#include <poppler-document.h>
#include <QtGlobal>
#include <poppler-page.h>

#include "reading/reader/mapped_file.h"

namespace ocr {

namespace {

// Poppler reports every oddity of a file on standard error; the reasons that
// matter reach the window through the reading's end.
void QuietPoppler(const std::string&, void*) {}

}  // namespace

std::unique_ptr<PopplerPages> PopplerPages::open(const QString& path, const QByteArray& password) {
  // Process-wide, and set before loading so that complaints made while parsing are dropped too.
  poppler::set_debug_error_function(QuietPoppler, nullptr);
  auto file = std::make_shared<reading::MappedFile>(path);
  const std::string secret = password.toStdString();
  // The one password is tried as both owner and user password, so either opens the file.
  std::unique_ptr<poppler::document> document(
      file->bytes() ? poppler::document::load_from_raw_data(file->bytes(), file->size(), secret, secret)
                    : poppler::document::load_from_file(QFile::encodeName(file->path()).toStdString(), secret, secret));
  // With a wrong password Poppler still returns a document, but a locked one.
  if (!document || document->is_locked()) return nullptr;
  return std::unique_ptr<PopplerPages>(new PopplerPages(std::move(file), std::move(document)));
}

PopplerPages::PopplerPages(std::shared_ptr<reading::MappedFile> file, std::unique_ptr<poppler::document> document)
    : file_(std::move(file)), document_(std::move(document)) {}

// Defined here because deleting poppler::document needs its full type, which the header only
// forward-declares.
PopplerPages::~PopplerPages() = default;

int PopplerPages::pageCount() const { return document_->pages(); }

// The caller owns the page; it is null for an index out of range, which RenderPage and PageSize
// check.
std::unique_ptr<poppler::page> PopplerPages::page(int index) const {
  return std::unique_ptr<poppler::page>(document_->create_page(index));
}

}  // namespace ocr
