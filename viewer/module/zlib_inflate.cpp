/*
 * Decodes a stream with zlib when one Flate filter without parameters is all that was applied to
 * it, and returns nullopt otherwise. ReadStream first collects the raw bytes without a limit;
 * Inflate then expands them in memory, and there the caller's maxBytes applies.
 */
#include "zlib_inflate.h"

#include <zlib.h>

#include <limits>

// Object.h first: it brings in Dict.h in the order the engine needs.
#include <Object.h>
#include <Stream.h>
#include <XRef.h>

namespace viewer::module {

namespace {

bool IsFlateName(const Object& name) { return name.isName("FlateDecode") || name.isName("Fl"); }

bool IsPlainFlate(Dict* dict) {
  const Object filter = dict->lookup("Filter");
  const bool flate = IsFlateName(filter) ||
                     (filter.isArray() && filter.arrayGetLength() == 1 && IsFlateName(filter.arrayGet(0)));
  if (!flate) return false;
  // A predictor changes the bytes after inflation; the engine applies it.
  const Object parameters = dict->lookup("DecodeParms");
  return parameters.isNull() || (parameters.isArray() && parameters.arrayGetLength() == 1 &&
                                 parameters.arrayGet(0).isNull());
}

std::optional<QByteArray> Inflate(const QByteArray& raw, qsizetype maxBytes) {
  z_stream zlib{};
  if (inflateInit(&zlib) != Z_OK) return std::nullopt;
  zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
  zlib.avail_in = uInt(raw.size());
  // Starts at four times the input, at least 4096 and at most maxBytes: 1000 raw bytes give 4096,
  // 10000 give 40000.
  QByteArray out(qMin<qsizetype>(qMax<qsizetype>(raw.size() * 4, 4096), maxBytes), Qt::Uninitialized);
  int result = Z_OK;
  for (;;) {
    // Both are set anew each round, because resize() may have moved the buffer; total_out is where
    // the output goes on.
    zlib.next_out = reinterpret_cast<Bytef*>(out.data() + zlib.total_out);
    zlib.avail_out = uInt(out.size() - qsizetype(zlib.total_out));
    result = inflate(&zlib, Z_NO_FLUSH);
    // Room left after Z_OK means the input ended before the stream did; growing the buffer would
    // not help, and the result is dropped below.
    if (result != Z_OK || zlib.avail_out > 0 || out.size() >= maxBytes) break;
    out.resize(qMin(out.size() * 2, maxBytes));
  }
  const qsizetype size = qsizetype(zlib.total_out);
  inflateEnd(&zlib);
  if (result != Z_STREAM_END) return std::nullopt;
  out.truncate(size);
  return out;
}

}  // namespace

std::optional<QByteArray> InflatedWithZlib(XRef* xref, Stream* stream, qsizetype maxBytes) {
  if (!stream || xref->isEncrypted() || !stream->getDict() || !IsPlainFlate(stream->getDict())) return std::nullopt;
  const std::optional<QByteArray> raw =
      ReadStream(stream->getUndecodedStream(), std::numeric_limits<qsizetype>::max());
  return raw ? Inflate(*raw, maxBytes) : std::nullopt;
}

std::optional<QByteArray> ReadStream(Stream* stream, qsizetype maxBytes) {
  stream->reset();
  QByteArray bytes;
  char chunk[64 * 1024];
  int read = 0;
  while ((read = stream->doGetChars(int(sizeof chunk), reinterpret_cast<unsigned char*>(chunk))) > 0) {
    // Checked before appending, so exactly maxBytes still passes and one byte more discards
    // everything read.
    if (bytes.size() + read > maxBytes) {
      stream->close();
      return std::nullopt;
    }
    bytes.append(chunk, read);
  }
  stream->close();
  return bytes;
}

}  // namespace viewer::module
