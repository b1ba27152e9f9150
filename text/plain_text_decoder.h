#pragma once
// Finds the encoding of a plain-text file: a byte-order mark decides; else
// valid UTF-8 is UTF-8; else GB18030.

#include <QByteArray>
#include <QString>

namespace text {

enum class PlainTextError {
  None,
  Binary,       // NUL bytes in a file that is not UTF-16 or UTF-32
  Undecodable,  // neither the marked encoding nor UTF-8 nor GB18030 fits
};

struct DecodedPlainText {
  PlainTextError error = PlainTextError::None;
  QString text;
  const char* encoding = "";  // the encoding used, for messages and tests
};

DecodedPlainText DecodePlainText(const QByteArray& bytes);

}  // namespace text
