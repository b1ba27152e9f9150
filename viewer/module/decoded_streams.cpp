/*
 * Fetches a stream and decodes it under one lock, then files the result by object and generation
 * number for later callers. The key leaves out the xref, so an instance serves the documents of a
 * single file.
 */
#include "decoded_streams.h"

// Object.h first: it brings in Dict.h in the order the engine needs.
#include <Object.h>
#include <Stream.h>
#include <XRef.h>

#include "flate_inflate.h"

namespace viewer::module {

namespace {

std::shared_ptr<const QByteArray> Decode(XRef* xref, const Ref& ref) {
  Object stream = xref->fetch(ref);
  if (!stream.isStream() || stream.streamGetDict()->lookup("Filter").isNull()) return nullptr;
  Stream* source = stream.getStream();
  std::optional<QByteArray> bytes = InflatedFlate(xref, source, DecodedStreams::kMaxBytes);
  // Reached for other filters, encrypted files and damaged data; the same limit holds here.
  if (!bytes) bytes = ReadStream(source, DecodedStreams::kMaxBytes);
  return bytes ? std::make_shared<const QByteArray>(std::move(*bytes)) : nullptr;
}

}  // namespace

std::shared_ptr<const QByteArray> DecodedStreams::decoded(XRef* xref, const Ref& ref) {
  const std::lock_guard lock(mutex_);
  const auto key = std::make_pair(ref.num, ref.gen);
  if (const auto known = streams_.find(key); known != streams_.end()) return known->second;
  auto bytes = Decode(xref, ref);
  // A null result is stored too, so a refused stream is not decoded again.
  streams_.emplace(key, bytes);
  return bytes;
}

}  // namespace viewer::module
