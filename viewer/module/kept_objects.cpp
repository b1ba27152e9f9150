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

// The compressed objects of `xref` in the order of their streams, so that
// each stream is parsed once.
std::vector<int> CompressedObjects(XRef* xref) {
  std::vector<std::tuple<long long, int, int>> found;  // stream, place in it, object
  for (int num = 0; num < xref->getNumObjects(); ++num) {
    const XRefEntry* entry = xref->getEntry(num, false);
    if (entry->type == xrefEntryCompressed) found.emplace_back(entry->offset, entry->gen, num);
  }
  std::sort(found.begin(), found.end());
  std::vector<int> objects;
  objects.reserve(found.size());
  for (const auto& [stream, place, num] : found) objects.push_back(num);
  return objects;
}

bool IsKept(const Object& object) {
  return !object.isNull() && !object.isError() && !object.isNone() && !object.isStream();
}

// A deep copy whose dictionaries and arrays look their references up in `xref`.
Object CopiedFor(XRef* xref, const Object& object) {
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

bool KeepCompressedObjects(XRef* xref) {
  const std::vector<int> objects = CompressedObjects(xref);
  if (objects.size() > size_t(kMaxKeptObjects)) return false;
  for (const int num : objects) {
    Object object = xref->fetch(num, 0);
    if (IsKept(object)) PutInPlace(xref, Ref{num, 0}, std::move(object));
  }
  return true;
}

void CopyKeptObjects(XRef* from, XRef* to) {
  for (const int num : CompressedObjects(to)) {
    if (num >= from->getNumObjects()) continue;
    const Object object = from->fetch(num, 0);
    if (IsKept(object)) PutInPlace(to, Ref{num, 0}, CopiedFor(to, object));
  }
}

}  // namespace viewer::module
