#include "flate_inflate.h"

#include <libdeflate.h>

#include <limits>
#include <memory>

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

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// Most streams fit the first guess; a larger one is inflated again into four
// times the room. The room is claimed untouched, so a generous guess costs
// address space, not memory.
std::optional<QByteArray> Inflate(const QByteArray& raw, qsizetype maxBytes) {
  const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) return std::nullopt;
  qsizetype room = qMin<qsizetype>(qMax<qsizetype>(raw.size() * 8, 64 * 1024), maxBytes);
  for (;;) {
    QByteArray out(room, Qt::Uninitialized);
    size_t used = 0;
    size_t written = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        decompressor.get(), raw.constData(), size_t(raw.size()), out.data(), size_t(out.size()), &used, &written);
    if (result == LIBDEFLATE_SUCCESS) {
      out.truncate(qsizetype(written));
      // Kept bytes (fonts, object streams) should not hold the spare room.
      if (out.size() < out.capacity() / 2) out.squeeze();
      return out;
    }
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE || room >= maxBytes) return std::nullopt;
    room = qMin(room * 4, maxBytes);
  }
}

}  // namespace

std::optional<QByteArray> InflatedFlate(XRef* xref, Stream* stream, qsizetype maxBytes) {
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
