#pragma once
// Streams of one PDF file that every reading thread's document reads again
// and again, decoded once and shared: font programs and ToUnicode maps, and
// the streams that hold the file's objects. Poppler decodes a font's program
// again for every page that uses the font (to learn its type and built-in
// encoding); on TeX manuals that is most of its reading time. A document
// that is handed the decoded bytes reads them from memory instead.

#include <QByteArray>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

class XRef;
struct Ref;

namespace viewer::module {

class DecodedStreams {
 public:
  // The decoded bytes of the stream `ref` of `xref`; null when it is not a
  // compressed stream or decodes to more than kMaxBytes (such a stream is
  // left to the engine). Decoded by the first document that asks.
  std::shared_ptr<const QByteArray> decoded(XRef* xref, const Ref& ref);

  static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;

 private:
  std::mutex mutex_;
  std::map<std::pair<int, int>, std::shared_ptr<const QByteArray>> streams_;
};

}  // namespace viewer::module
