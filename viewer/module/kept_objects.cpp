/*
 * Lists the objects held in object streams, fetches them in stream order and pins the usable ones
 * in the xref entries. A second document of the same file is filled by copying from the first,
 * with the copies bound to its own xref.
 */
#include "kept_objects.h"

#include <algorithm>
#include <tuple>
#include <vector>

// Object.h first: it brings in Dict.h in the order the engine needs.
#include <Object.h>
#include <Array.h>
#include <Dict.h>
#include <XRef.h>

#include "replaced_objects.h"

namespace viewer::module {

namespace {

// Streams are left out, as are null, error and none objects, which mark a failed or empty fetch.
bool IsKept(const Object& object) {
  return !object.isNull() && !object.isError() && !object.isNone() && !object.isStream();
}

// A deep copy whose dictionaries and arrays look their references up in `xref`.
Object CopiedFor(XRef* xref, const Object& object) {
  // Object::copy() shares a dictionary or array by reference count, and its lookups would still go
  // to the old xref. New containers avoid both. The NF getters keep references as references, so
  // the recursion stops there and cannot run in a circle.
  if (object.isDict()) {
    auto* dict = new Dict(xref);
    for (int i = 0; i < object.dictGetLength(); ++i)
      dict->add(object.dictGetKey(i), CopiedFor(xref, object.dictGetValNF(i)));
    return Object(dict);
  }
  if (object.isArray()) {
    auto* array = new Array(xref);
    for (int i = 0; i < object.arrayGetLength(); ++i) array->add(CopiedFor(xref, object.arrayGetNF(i)));
    return Object(array);
  }
  return object.copy();
}

}  // namespace

std::vector<CompressedObject> CompressedObjects(XRef* xref) {
  std::vector<CompressedObject> found;
  for (int num = 0; num < xref->getNumObjects(); ++num) {
    const XRefEntry* entry = xref->getEntry(num, false);
    // For a compressed entry, offset holds the object stream's number and gen the index within it.
    if (entry->type == xrefEntryCompressed) found.push_back({entry->offset, entry->gen, num});
  }
  std::sort(found.begin(), found.end(), [](const CompressedObject& a, const CompressedObject& b) {
    return std::tie(a.stream, a.place, a.num) < std::tie(b.stream, b.place, b.num);
  });
  return found;
}

bool KeepCompressedObjects(XRef* xref, const std::vector<CompressedObject>& objects) {
  // Each stream is parsed once: the objects come stream after stream.
  if (objects.size() > size_t(kMaxKeptObjects)) return false;
  for (const CompressedObject& compressed : objects) {
    Object object = xref->fetch(compressed.num, 0);
    if (IsKept(object)) PutInPlace(xref, Ref{compressed.num, 0}, std::move(object));
  }
  return true;
}

void CopyKeptObjects(XRef* from, XRef* to) {
  for (const auto& [stream, place, num] : CompressedObjects(to)) {
    // `from` may list fewer objects than `to`; numbers beyond its table are skipped.
    if (num >= from->getNumObjects()) continue;
    const Object object = from->fetch(num, 0);
    if (IsKept(object)) PutInPlace(to, Ref{num, 0}, CopiedFor(to, object));
  }
}

}  // namespace viewer::module
