// The JSON argument literal that carries document text into page scripts.
// The literal is spliced into script source, so what must hold is what keeps
// it inert there: it is one JSON array of strings (so nothing can end a
// string early or add code after it) with no raw line terminator (CR, LF,
// U+2028, U+2029) or other control character, and it carries every value
// intact: read back, unit for unit, it gives the same strings, lone
// surrogates included. (QJsonDocument is no oracle here: its parser drops a
// U+FEFF inside a string, which a script engine keeps.)

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz_support.h"
#include "web/page_driver.h"

namespace {

// The first byte says how many values (1 to 4); the rest, read as UTF-16
// units, is cut into that many pieces of about the same length.
QStringList Values(const uint8_t* data, size_t size) {
  if (size == 0) return {QString()};
  const int count = 1 + data[0] % 4;
  const QString all = fuzz::Utf16Units(data + 1, size - 1);
  QStringList values;
  const qsizetype piece = all.size() / count;
  for (int i = 0; i < count; ++i) {
    values << (i + 1 == count ? all.mid(i * piece) : all.mid(i * piece, piece));
  }
  return values;
}

// A strict reader of a JSON array of strings, unit for unit: JSON escapes
// name UTF-16 units, so a lone surrogate written as \uD800 comes back as
// that unit. Empty optional when the text is not exactly such an array
// (no white space, as a compact literal has none).
std::optional<QStringList> ReadStringArray(const QString& json) {
  qsizetype i = 0;
  const auto at = [&](qsizetype k) { return k < json.size() ? json.at(k).unicode() : char16_t(0); };
  QStringList out;
  if (at(i++) != u'[') return std::nullopt;
  if (at(i) == u']') return i + 1 == json.size() ? std::optional(out) : std::nullopt;
  for (;;) {
    if (at(i++) != u'"') return std::nullopt;
    QString value;
    for (;;) {
      if (i >= json.size()) return std::nullopt;
      const char16_t c = at(i++);
      if (c == u'"') break;
      if (c < 0x20) return std::nullopt;
      if (c != u'\\') {
        value += QChar(c);
        continue;
      }
      const char16_t e = at(i++);
      switch (e) {
        case u'"': value += u'"'; break;
        case u'\\': value += u'\\'; break;
        case u'/': value += u'/'; break;
        case u'b': value += u'\b'; break;
        case u'f': value += u'\f'; break;
        case u'n': value += u'\n'; break;
        case u'r': value += u'\r'; break;
        case u't': value += u'\t'; break;
        case u'u': {
          bool ok = false;
          const uint unit = json.mid(i, 4).toUInt(&ok, 16);
          if (!ok || json.mid(i, 4).size() != 4) return std::nullopt;
          value += QChar(char16_t(unit));
          i += 4;
          break;
        }
        default: return std::nullopt;
      }
    }
    out << value;
    const char16_t next = at(i++);
    if (next == u']') return i == json.size() ? std::optional(out) : std::nullopt;
    if (next != u',') return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QStringList values = Values(data, size);
  const QString literal = web::PageDriver::JsonArrayLiteral(values);

  FUZZ_CHECK(literal.startsWith(u'[') && literal.endsWith(u']'));
  for (QChar c : literal) {
    const char16_t u = c.unicode();
    FUZZ_CHECK(u >= 0x20 && u != 0x2028 && u != 0x2029);
  }

  const std::optional<QStringList> read = ReadStringArray(literal);
  FUZZ_CHECK(read.has_value());
  FUZZ_CHECK(*read == values);
  return 0;
}
