#pragma once
// Page texts through Poppler, an engine made for text extraction (the view
// shows pages with its own engine). Text comes in reading order, columns one
// after the other, prepared as every page text is. One object per thread:
// a document is not shared between threads.

#include <QByteArray>
#include <QString>
#include <memory>

namespace poppler {
class document;
class page;
}

namespace viewer::module {

// The file's bytes, mapped once and shared by the documents of every thread:
// reading from memory spares the engine a system call per few hundred bytes.
class MappedFile;

class PopplerPages {
 public:
  // Nothing when the file cannot be opened, or not with this password.
  static std::unique_ptr<PopplerPages> open(const QString& path, const QByteArray& password);
  // Another document over the same bytes, for another thread.
  std::unique_ptr<PopplerPages> openAgain(const QByteArray& password) const;
  ~PopplerPages();

  int pageCount() const;
  QString pageText(int index) const;
  // Whether the page, drawn small, has anything on it but paper: a page
  // without text may be a scan.
  bool showsSomething(int index) const;
  std::unique_ptr<poppler::page> page(int index) const;

 private:
  PopplerPages(std::shared_ptr<MappedFile> file, std::unique_ptr<poppler::document> document);
  static std::unique_ptr<PopplerPages> open(std::shared_ptr<MappedFile> file, const QByteArray& password);

  std::shared_ptr<MappedFile> file_;  // outlives document_, which reads from it
  std::unique_ptr<poppler::document> document_;
};

}  // namespace viewer::module
