#pragma once
// The objects a file keeps in compressed object streams, parsed once and kept
// in the document's cross-reference entries (PutInPlace). Poppler holds only
// the last five object streams it parsed; a page whose objects are spread over
// more, as on most pages of a long manual, has them parsed again and again: a
// quarter of the reader's time on the R reference manual. Another thread's
// document gets a copy of every kept object, made for it, instead of parsing
// the streams once more.

#include <vector>

class XRef;

namespace viewer::module {

struct CompressedObject {
  long long stream;  // the object stream's number
  int place;         // its place in that stream
  int num;
};
// The compressed objects of `xref`, in the order of their streams.
std::vector<CompressedObject> CompressedObjects(XRef* xref);

// Parses every compressed object of `xref` (`objects`, as CompressedObjects
// gives them) once, stream after stream, and keeps it. False when there are
// more than kMaxKeptObjects of them; those are then parsed as the engine needs
// them.
bool KeepCompressedObjects(XRef* xref, const std::vector<CompressedObject>& objects);
// Gives `to`, a document of the same file, a copy of every object that `from`
// keeps. Both must be used by this thread only while it runs.
void CopyKeptObjects(XRef* from, XRef* to);

// About 0.5 KB each, kept by every reading thread's document.
inline constexpr int kMaxKeptObjects = 250'000;

}  // namespace viewer::module
