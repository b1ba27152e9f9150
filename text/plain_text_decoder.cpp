#include "text/plain_text_decoder.h"

#include <QStringDecoder>
#include <algorithm>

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

// UTF-8 bytes decoded between two looks at `stop`.
constexpr qsizetype kUtf8Piece = qsizetype(4) << 20;

enum class Outcome { Decoded, Failed, Stopped };

// As TryDecode for UTF-8, in pieces that end after a line feed (never inside
// a sequence); a mark at a piece's start is text, as after the file's start.
Outcome TryDecodeUtf8(QByteArrayView bytes, const std::function<bool()>& stop, QString* out) {
  QString text(bytes.size(), Qt::Uninitialized);  // a byte gives at most one UTF-16 unit
  QChar* const begin = text.data();
  QChar* end = begin;
  qsizetype from = 0;
  while (from < bytes.size()) {
    if (stop && stop()) return Outcome::Stopped;
    qsizetype to = std::min(bytes.size(), from + kUtf8Piece);
    if (to < bytes.size()) {
      const qsizetype lineEnd = bytes.sliced(from, to - from).lastIndexOf('\n');
      if (lineEnd >= 0) to = from + lineEnd + 1;
      else if (const qsizetype next = bytes.indexOf('\n', to); next >= 0) to = next + 1;
      else to = bytes.size();
    }
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    end = decoder.appendToBuffer(end, bytes.sliced(from, to - from));
    if (decoder.hasError()) return Outcome::Failed;
    from = to;
  }
  text.truncate(end - begin);
  *out = std::move(text);
  return Outcome::Decoded;
}

DecodedPlainText Decoded(QString text, const char* encoding) {
  return DecodedPlainText{PlainTextError::None, std::move(text), encoding};
}

DecodedPlainText Failed(PlainTextError error) {
  return DecodedPlainText{error, QString(), ""};
}

}  // namespace

DecodedPlainText DecodePlainText(const QByteArray& bytes, const std::function<bool()>& stop) {
  for (const ByteOrderMark& mark : kMarks) {
    if (!bytes.startsWith(mark.bytes)) continue;
    QString text;
    const QByteArrayView body = QByteArrayView(bytes).sliced(mark.bytes.size());
    if (mark.encoding == QStringConverter::Utf8) {
      switch (TryDecodeUtf8(body, stop, &text)) {
        case Outcome::Decoded: return Decoded(std::move(text), mark.name);
        case Outcome::Failed: return Failed(PlainTextError::Undecodable);
        case Outcome::Stopped: return Failed(PlainTextError::Stopped);
      }
    }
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
  switch (TryDecodeUtf8(bytes, stop, &text)) {
    case Outcome::Decoded: return Decoded(std::move(text), "UTF-8");
    case Outcome::Stopped: return Failed(PlainTextError::Stopped);
    case Outcome::Failed: break;
  }
  if (TryDecode(QStringDecoder("GB18030", QStringConverter::Flag::Stateless), bytes, &text)) {
    return Decoded(std::move(text), "GB18030");
  }
  return Failed(PlainTextError::Undecodable);
}

}  // namespace text
