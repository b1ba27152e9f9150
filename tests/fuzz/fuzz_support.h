#pragma once
// Small helpers shared by the libFuzzer harnesses: turning fuzzer bytes into
// UTF-16 text (lone surrogates included, since a QString can hold them) and
// a check that stops the run with a readable reason.

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Every two bytes are one UTF-16 unit, little-endian; an odd last byte is
// one unit of its own, so short inputs still reach ASCII text.
inline QString Utf16Units(const uint8_t* data, size_t size) {
  QString s;
  s.reserve(qsizetype(size / 2 + 1));
  size_t i = 0;
  for (; i + 1 < size; i += 2) s.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
  if (i < size) s.append(QChar(char16_t(data[i])));
  return s;
}

// Counts the units that are not part of a well-formed surrogate pair.
inline qsizetype LoneSurrogates(const QString& s) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      ++count;
    }
  }
  return count;
}

// Readable escape of a text for failure reports.
inline QByteArray Escaped(const QString& s, qsizetype limit = 200) {
  QByteArray out;
  for (qsizetype i = 0; i < s.size() && i < limit; ++i) {
    const char16_t u = s.at(i).unicode();
    if (u >= 0x20 && u < 0x7f && u != '\\') {
      out += char(u);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(u));
      out += buf;
    }
  }
  if (s.size() > limit) out += "...";
  return out;
}

[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(cond) \
  do {                   \
    if (!(cond)) ::fuzz::Fail(__FILE__, __LINE__, #cond); \
  } while (0)
