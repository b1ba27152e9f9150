#include "inflated_page_contents.h"

#include <Page.h>
#include <Stream.h>
#include <XRef.h>

#include "zlib_inflate.h"

namespace viewer::module {

namespace {

// Beyond this a stream is left to the engine, which reads it piece by piece.
constexpr qsizetype kMaxInflatedBytes = 32 * 1024 * 1024;

// A stream over bytes it owns, so that they live as long as anything holds it.
class OwnedMemStream : public MemStream {
 public:
  // The moved bytes keep their address.
  OwnedMemStream(QByteArray bytes, Object&& dict)
      : MemStream(bytes.constData(), 0, bytes.size(), std::move(dict)), bytes_(std::move(bytes)) {}

 private:
  const QByteArray bytes_;
};

}  // namespace

InflatedPageContents::InflatedPageContents(XRef* xref, Page* page) : xref_(xref) {
  if (!page) return;
  const Object pageObject = xref->fetch(page->getRef());
  if (!pageObject.isDict()) return;
  const Object contents = pageObject.dictLookupNF("Contents").copy();
  if (contents.isRef()) {
    const Object target = xref->fetch(contents.getRef());
    if (target.isStream()) {
      inflate(contents);
      return;
    }
    if (!target.isArray()) return;
    for (int i = 0; i < target.arrayGetLength(); ++i) inflate(target.arrayGetNF(i));
  } else if (contents.isArray()) {
    for (int i = 0; i < contents.arrayGetLength(); ++i) inflate(contents.arrayGetNF(i));
  }
}

InflatedPageContents::~InflatedPageContents() {
  for (const auto& [ref, original] : originals_) xref_->setModifiedObject(&original, ref);
}

void InflatedPageContents::inflate(const Object& reference) {
  if (!reference.isRef()) return;
  const Ref ref = reference.getRef();
  Object original = xref_->fetch(ref);
  if (!original.isStream()) return;
  std::optional<QByteArray> bytes = InflatedWithZlib(xref_, original.getStream(), kMaxInflatedBytes);
  if (!bytes) return;
  Dict* dict = original.streamGetDict()->copy(xref_);
  dict->remove("Filter");
  dict->remove("DecodeParms");
  const int length = int(bytes->size());
  dict->set("Length", Object(length));
  Stream* inflated = new OwnedMemStream(std::move(*bytes), Object(dict));
  const Object replacement(inflated);
  xref_->setModifiedObject(&replacement, ref);
  originals_.emplace_back(ref, std::move(original));
}

}  // namespace viewer::module
