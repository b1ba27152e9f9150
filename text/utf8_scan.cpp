#include "text/utf8_scan.h"

#include <cstdint>
#include <cstring>

namespace text {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;

bool HasZeroByte(std::uint64_t word) { return ((word - kLowBits) & ~word & kHighBits) != 0; }

}  // namespace

void Utf8Scan::feedByte(unsigned char byte) {
  if (pending_ > 0) {
    if (byte < low_ || byte > high_) {
      valid_ = false;
      return;
    }
    low_ = 0x80;
    high_ = 0xBF;
    --pending_;
    return;
  }
  if (byte < 0x80) {
    if (byte == 0) nul_ = true;
    return;
  }
  // C0 and C1 could only start overlong forms; F5 and above are beyond U+10FFFF.
  if (byte < 0xC2 || byte > 0xF4) {
    valid_ = false;
    return;
  }
  if (byte < 0xE0) {
    pending_ = 1;
  } else if (byte < 0xF0) {
    pending_ = 2;
    if (byte == 0xE0) low_ = 0xA0;   // overlong below U+0800
    if (byte == 0xED) high_ = 0x9F;  // surrogates
  } else {
    pending_ = 3;
    if (byte == 0xF0) low_ = 0x90;   // overlong below U+10000
    if (byte == 0xF4) high_ = 0x8F;  // above U+10FFFF
  }
}

void Utf8Scan::feed(QByteArrayView bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = at + bytes.size();
  while (at < end && valid_) {
    // Plain ASCII, the bulk of most texts, eight bytes at a time.
    if (pending_ == 0 && end - at >= 8) {
      std::uint64_t word;
      std::memcpy(&word, at, sizeof word);
      if ((word & kHighBits) == 0) {
        if (HasZeroByte(word)) nul_ = true;
        at += 8;
        continue;
      }
    }
    feedByte(*at++);
  }
}

}  // namespace text
