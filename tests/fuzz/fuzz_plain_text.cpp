// The plain-text decoder on arbitrary bytes. What must hold by its rules:
// - a result that is not an error is well-formed UTF-16;
// - NUL bytes without a byte-order mark mean Binary, and only then;
// - bytes without a mark that are valid UTF-8 are read as UTF-8, exactly;
// - text read under a mark encodes back to the bytes after the mark, so no
//   byte is dropped or replaced silently.

#include <QByteArray>
#include <QStringEncoder>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "text/plain_text_decoder.h"

namespace {

struct Mark {
  QByteArrayView bytes;
  QStringConverter::Encoding encoding;
};

// UTF-32 LE before UTF-16 LE: its mark starts with the shorter one.
const Mark kMarks[] = {
    {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
    {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
    {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
};

const Mark* MarkOf(const QByteArray& bytes) {
  for (const Mark& mark : kMarks) {
    if (bytes.startsWith(mark.bytes)) return &mark;
  }
  return nullptr;
}

// Strict UTF-8 check, written out so that it does not lean on the decoder
// under test: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const QByteArray& b) {
  const auto* s = reinterpret_cast<const unsigned char*>(b.constData());
  const qsizetype n = b.size();
  for (qsizetype i = 0; i < n;) {
    const unsigned c = s[i];
    int len;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const text::DecodedPlainText decoded = text::DecodePlainText(bytes);
  const Mark* mark = MarkOf(bytes);

  if (decoded.error == text::PlainTextError::None) {
    FUZZ_CHECK(decoded.text.isValidUtf16());
    FUZZ_CHECK(std::strlen(decoded.encoding) > 0);
  } else {
    FUZZ_CHECK(decoded.text.isEmpty());
  }

  FUZZ_CHECK((decoded.error == text::PlainTextError::Binary) == (!mark && bytes.contains('\0')));

  if (!mark && !bytes.contains('\0') && IsValidUtf8(bytes)) {
    FUZZ_CHECK(decoded.error == text::PlainTextError::None);
    FUZZ_CHECK(std::strcmp(decoded.encoding, "UTF-8") == 0);
    FUZZ_CHECK(decoded.text.toUtf8() == bytes);
  }

  if (mark && decoded.error == text::PlainTextError::None) {
    QStringEncoder encoder(mark->encoding, QStringConverter::Flag::Stateless);
    const QByteArray again = encoder.encode(decoded.text);
    if (again != bytes.mid(mark->bytes.size())) {
      std::fprintf(stderr, "encoding %s, %lld bytes after the mark, %lld bytes again\n",
                   decoded.encoding, (long long)(bytes.size() - mark->bytes.size()),
                   (long long)again.size());
    }
    FUZZ_CHECK(again == bytes.mid(mark->bytes.size()));
  }
  return 0;
}
