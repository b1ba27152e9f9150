/*
 * Finds a page's content streams, inflates those it can and puts the inflated bytes in their place
 * in the xref. Each replaced reference is remembered, and the destructor clears those entries with
 * a null object. The xref must therefore outlive this object.
 */
#include "inflated_page_contents.h"

#include <Page.h>
#include <Stream.h>
#include <XRef.h>

#include "replaced_objects.h"
#include "flate_inflate.h"

namespace viewer::module {

namespace {

// Beyond this a stream is left to the engine, which reads it piece by piece.
constexpr qsizetype kMaxInflatedBytes = 32 * 1024 * 1024;

}  // namespace

InflatedPageContents::InflatedPageContents(XRef* xref, Page* page) : xref_(xref) {
  if (!page) return;
  const Object pageObject = xref->fetch(page->getRef());
  if (!pageObject.isDict()) return;
  // The NF lookup leaves the reference unresolved; its number is needed to replace the stream.
  const Object contents = pageObject.dictLookupNF("Contents").copy();
  if (contents.isRef()) {
    const Object target = xref->fetch(contents.getRef());
    // The reference may lead to one stream or to an array of streams.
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
  for (const Ref& ref : replaced_) PutInPlace(xref_, ref, Object(objNull));
}

void InflatedPageContents::inflate(const Object& reference) {
  if (!reference.isRef()) return;
  const Ref ref = reference.getRef();
  const Object original = xref_->fetch(ref);
  if (!original.isStream()) return;
  std::optional<QByteArray> bytes = InflatedFlate(xref_, original.getStream(), kMaxInflatedBytes);
  if (!bytes) return;
  UseDecodedBytes(xref_, ref, original, std::make_shared<const QByteArray>(std::move(*bytes)));
  // Recorded after the replacement, so streams left to the engine are not touched by the
  // destructor.
  replaced_.push_back(ref);
}

}  // namespace viewer::module
