#pragma once
// Finds the encoding of a plain-text file: a byte-order mark decides; else
// valid UTF-8 is UTF-8; else GB18030.

#include <QByteArray>
#include <QString>
#include <functional>

namespace text {

enum class PlainTextError {
  None,
  Binary,       // NUL bytes in a file that is not UTF-16 or UTF-32
  Undecodable,  // neither the marked encoding nor UTF-8 nor GB18030 fits
  Stopped,      // `stop` said so before the end
};

struct DecodedPlainText {
  PlainTextError error = PlainTextError::None;
  QString text;
  const char* encoding = "";  // the encoding used, for messages and tests
};

// UTF-8 is decoded in pieces, with a look at `stop` before each.
DecodedPlainText DecodePlainText(const QByteArray& bytes, const std::function<bool()>& stop = {});

}  // namespace text
