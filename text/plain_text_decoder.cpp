#include "text/plain_text_decoder.h"

#include <QStringDecoder>

namespace text {

namespace {

struct ByteOrderMark {
  QByteArrayView bytes;
  QStringConverter::Encoding encoding;
  const char* name;
  int unitBytes;  // the text after the mark is a whole number of these
};

// UTF-32 LE first: its mark begins with the UTF-16 LE mark.
constexpr ByteOrderMark kMarks[] = {
    {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE, "UTF-32LE", 4},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE, "UTF-32BE", 4},
    {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8, "UTF-8", 1},
    {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE, "UTF-16LE", 2},
    {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE, "UTF-16BE", 2},
};

// Qt's UTF-32 decoders accept values above U+10FFFF without an error.
bool AllUtf32CodePoints(QByteArrayView body, QStringConverter::Encoding encoding) {
  const bool bigEndian = encoding == QStringConverter::Utf32BE;
  for (qsizetype i = 0; i + 3 < body.size(); i += 4) {
    char32_t value = 0;
    for (int k = 0; k < 4; ++k) {
      const auto byte = static_cast<unsigned char>(body[i + (bigEndian ? k : 3 - k)]);
      value = (value << 8) | byte;
    }
    if (value > 0x10FFFF) return false;
  }
  return true;
}

// Decodes strictly: any malformed sequence makes the whole attempt fail.
bool TryDecode(QStringDecoder decoder, QByteArrayView bytes, QString* out) {
  if (!decoder.isValid()) return false;
  QString decoded = decoder.decode(bytes);
  // Qt's UTF-16 and UTF-32 decoders pass lone surrogates through.
  if (decoder.hasError() || !decoded.isValidUtf16()) return false;
  *out = std::move(decoded);
  return true;
}

DecodedPlainText Decoded(QString text, const char* encoding) {
  return DecodedPlainText{PlainTextError::None, std::move(text), encoding};
}

DecodedPlainText Failed(PlainTextError error) {
  return DecodedPlainText{error, QString(), ""};
}

}  // namespace

DecodedPlainText DecodePlainText(const QByteArray& bytes) {
  for (const ByteOrderMark& mark : kMarks) {
    if (!bytes.startsWith(mark.bytes)) continue;
    QString text;
    const QByteArrayView body = QByteArrayView(bytes).sliced(mark.bytes.size());
    // Qt's UTF-16 and UTF-32 decoders turn a cut-off last unit into U+FFFD
    // without reporting it. The mark is already gone, so a second one that
    // follows it is text (U+FEFF) and must not be skipped as a mark too.
    if (body.size() % mark.unitBytes != 0 ||
        (mark.unitBytes == 4 && !AllUtf32CodePoints(body, mark.encoding)) ||
        !TryDecode(QStringDecoder(mark.encoding, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom),
                   body, &text)) {
      return Failed(PlainTextError::Undecodable);
    }
    return Decoded(std::move(text), mark.name);
  }

  // Without a mark, UTF-16 and UTF-32 are not guessed: NUL bytes mean the
  // file is not text.
  if (bytes.contains('\0')) return Failed(PlainTextError::Binary);

  QString text;
  if (TryDecode(QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless),
                bytes, &text)) {
    return Decoded(std::move(text), "UTF-8");
  }
  if (TryDecode(QStringDecoder("GB18030", QStringConverter::Flag::Stateless), bytes, &text)) {
    return Decoded(std::move(text), "GB18030");
  }
  return Failed(PlainTextError::Undecodable);
}

}  // namespace text
