/*
 * Swaps objects inside the cross-reference table under its lock, and wraps decoded bytes as a
 * stream that can take the original's place.
 */
#include "replaced_objects.h"

// Object.h first: it brings in Dict.h in the order the engine needs.
#include <Object.h>
#include <Stream.h>
#include <XRef.h>

namespace viewer::module {

namespace {

class HoldingMemStream : public MemStream {
 public:
  // The base class is built first and takes the data pointer; moving the shared pointer afterwards
  // leaves the buffer where it is.
  HoldingMemStream(std::shared_ptr<const QByteArray> bytes, Object&& dict)
      : MemStream(bytes->constData(), 0, bytes->size(), std::move(dict)), bytes_(std::move(bytes)) {}

 private:
  const std::shared_ptr<const QByteArray> bytes_;
};

}  // namespace

void PutInPlace(XRef* xref, const Ref& ref, Object object) {
  xref->lock();
  if (ref.num >= 0 && ref.num < xref->getNumObjects()) {
    XRefEntry* entry = xref->getEntry(ref.num, false);
    if (entry->type == xrefEntryUncompressed || entry->type == xrefEntryCompressed) entry->obj = std::move(object);
  }
  xref->unlock();
}

void UseDecodedBytes(XRef* xref, const Ref& ref, const Object& original, std::shared_ptr<const QByteArray> bytes) {
  Dict* dict = original.streamGetDict()->copy(xref);
  // With the filter entries left in, the engine would try to decode the plain bytes again.
  dict->remove("Filter");
  dict->remove("DecodeParms");
  dict->set("Length", Object(int(bytes->size())));
  Stream* decoded = new HoldingMemStream(std::move(bytes), Object(dict));
  PutInPlace(xref, ref, Object(decoded));
}

}  // namespace viewer::module
