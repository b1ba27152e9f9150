#pragma once
// Page texts through Poppler's own document classes, the engine pdftotext
// uses, in reading order (columns one after the other) and prepared as every
// page text is. Its C++ wrapper gives no access to a document's objects;
// here each font program is decoded once per file (DecodedStreams)
// instead of once per page, which halves the reading time of TeX manuals,
// a page's contents are inflated by libdeflate (InflatedPageContents), and the
// objects of compressed object streams are parsed once (kept_objects.h).
// One document per thread: a document is not shared between threads.

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class PDFDoc;
class Dict;
class Object;

namespace viewer::module {

class DecodedStreams;
class MappedFile;
struct CompressedObject;

// Sets up the engine's process-wide parameters (UTF-8 text, errors kept off
// standard error) for as long as it lives; one, before any document opens.
class PopplerTextEngine {
 public:
  PopplerTextEngine();
  ~PopplerTextEngine();
  PopplerTextEngine(const PopplerTextEngine&) = delete;
  PopplerTextEngine& operator=(const PopplerTextEngine&) = delete;
};

class PopplerTextDocument {
 public:
  // Nothing when the file cannot be opened, or not with this password.
  static std::unique_ptr<PopplerTextDocument> open(const QString& path, const QByteArray& password);
  // Another document over the same bytes, decoded fonts and parsed objects,
  // for another thread. Not while another thread uses this one.
  std::unique_ptr<PopplerTextDocument> openAgain(const QByteArray& password) const;
  ~PopplerTextDocument();

  int pageCount() const;
  QString pageText(int index);
  // Whether the page, drawn small, has anything on it but paper: a page
  // without text may be a scan.
  bool showsSomething(int index);
  // The page's size as it is shown (its crop box), in points; empty for a
  // page that is not there.
  QSizeF pageSize(int index);

 private:
  PopplerTextDocument(std::shared_ptr<MappedFile> file, std::shared_ptr<DecodedStreams> streams,
                      std::unique_ptr<PDFDoc> document);
  static std::unique_ptr<PopplerTextDocument> open(std::shared_ptr<MappedFile> file,
                                                   std::shared_ptr<DecodedStreams> streams,
                                                   const QByteArray& password);
  // Hands the engine the streams that hold `objects` (CompressedObjects)
  // decoded: every object read later is parsed from one.
  void useDecodedObjectStreams(const std::vector<CompressedObject>& objects);
  // Hands the engine the decoded programs and ToUnicode maps of the page's fonts.
  void useDecodedFonts(int index);
  void useDecodedFont(Dict* font);
  void useDecoded(const Object& reference);

  std::shared_ptr<MappedFile> file_;  // outlives document_, which reads from it
  std::shared_ptr<DecodedStreams> streams_;
  std::set<std::pair<int, int>> replaced_;
  // Whether the compressed objects are parsed and kept (KeepCompressedObjects).
  bool keepsObjects_ = false;
  std::unique_ptr<PDFDoc> document_;
};

}  // namespace viewer::module
