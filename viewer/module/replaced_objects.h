#pragma once
// Objects of a document replaced in memory: a stream by its decoded bytes,
// read from memory from then on. The replacement goes into the document's
// cross-reference entry itself, not through the engine's editing call: an
// entry marked as edited stops the engine from rebuilding a damaged
// cross-reference table later, and the pages behind the damage would come
// out empty. A rebuilt table drops the replacements; the engine then decodes
// those streams itself.

#include <QByteArray>
#include <memory>

class Object;
class XRef;
struct Ref;

namespace viewer::module {

// Object `ref` reads as `object` from now on; a null object gives the file's
// own back.
void PutInPlace(XRef* xref, const Ref& ref, Object object);

// Puts `bytes`, the decoded data of stream `original` (object `ref`), in its
// place, under its dictionary without the filters. The replacement holds the
// bytes, so that they live as long as anything reads it.
void UseDecodedBytes(XRef* xref, const Ref& ref, const Object& original, std::shared_ptr<const QByteArray> bytes);

}  // namespace viewer::module
