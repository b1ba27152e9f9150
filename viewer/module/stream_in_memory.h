#pragma once
// A document's stream replaced by its decoded bytes, read from memory from
// then on. The replacement holds the bytes, so that they live as long as
// anything reads it.

#include <QByteArray>
#include <memory>

class Object;
class XRef;
struct Ref;

namespace viewer::module {

// Puts `bytes`, the decoded data of stream `original` (object `ref`), in its
// place, under its dictionary without the filters.
void UseDecodedBytes(XRef* xref, const Ref& ref, const Object& original, std::shared_ptr<const QByteArray> bytes);

}  // namespace viewer::module
