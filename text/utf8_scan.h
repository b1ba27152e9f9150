#pragma once
// A look over a file's bytes, piece after piece, that tells whether they are
// UTF-8 as Qt's strict decoder takes it (no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut off at the end) and whether they
// hold a NUL byte, without decoding them. Cheap enough to run over a whole
// large file before any of it is decoded.

#include <QByteArrayView>

namespace text {

class Utf8Scan {
 public:
  // The next bytes of the file; a sequence may run on into the next piece.
  void feed(QByteArrayView bytes);
  // After the last piece: every sequence was valid and complete.
  bool valid() const { return valid_ && pending_ == 0; }
  bool hasNul() const { return nul_; }
  // A fault was seen already, whatever follows.
  bool invalid() const { return !valid_; }

 private:
  void feedByte(unsigned char byte);

  bool valid_ = true;
  bool nul_ = false;
  int pending_ = 0;  // continuation bytes still due
  // Range of the next continuation byte (narrower after E0, ED, F0, F4).
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

}  // namespace text
