#include "inflated_page_contents.h"

#include <Page.h>
#include <Stream.h>
#include <XRef.h>

#include "stream_in_memory.h"
#include "zlib_inflate.h"

namespace viewer::module {

namespace {

// Beyond this a stream is left to the engine, which reads it piece by piece.
constexpr qsizetype kMaxInflatedBytes = 32 * 1024 * 1024;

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
  UseDecodedBytes(xref_, ref, original, std::make_shared<const QByteArray>(std::move(*bytes)));
  originals_.emplace_back(ref, std::move(original));
}

}  // namespace viewer::module
