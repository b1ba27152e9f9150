/*
 * Swaps a stream object in the XRef for a memory stream over its decoded bytes, under a copied
 * dictionary without filter entries, so that nothing decodes them twice.
 */
#include "stream_in_memory.h"

// Object.h first: it brings in Dict.h in the order the engine needs.
#include <Object.h>
#include <Stream.h>
#include <XRef.h>

namespace viewer::module {

namespace {

class HoldingMemStream : public MemStream {
 public:
  // The base is built before bytes_, so pointer and size are read from bytes before the move
  // empties it.
  HoldingMemStream(std::shared_ptr<const QByteArray> bytes, Object&& dict)
      : MemStream(bytes->constData(), 0, bytes->size(), std::move(dict)), bytes_(std::move(bytes)) {}

 private:
  const std::shared_ptr<const QByteArray> bytes_;
};

}  // namespace

void UseDecodedBytes(XRef* xref, const Ref& ref, const Object& original, std::shared_ptr<const QByteArray> bytes) {
  Dict* dict = original.streamGetDict()->copy(xref);
  dict->remove("Filter");
  dict->remove("DecodeParms");
  dict->set("Length", Object(int(bytes->size())));
  Stream* decoded = new HoldingMemStream(std::move(bytes), Object(dict));
  const Object replacement(decoded);
  xref->setModifiedObject(&replacement, ref);
}

}  // namespace viewer::module
