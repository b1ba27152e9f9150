#pragma once
// While it lives, a page's content streams are read from memory, inflated by
// libdeflate beforehand (InflatedFlate): the engine's own decoder and its byte-
// by-byte reading are a fifth of a page's reading time. The file's streams
// are read again when it goes, so that only one page's inflated contents are
// held.

#include <vector>

// Object.h first: it brings in Dict.h in the order the engine needs.
#include <Object.h>

class Page;
class XRef;

namespace viewer::module {

class InflatedPageContents {
 public:
  InflatedPageContents(XRef* xref, Page* page);
  ~InflatedPageContents();
  InflatedPageContents(const InflatedPageContents&) = delete;
  InflatedPageContents& operator=(const InflatedPageContents&) = delete;

 private:
  void inflate(const Object& reference);

  XRef* xref_;
  std::vector<Ref> replaced_;
};

}  // namespace viewer::module
