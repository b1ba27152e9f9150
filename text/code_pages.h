#pragma once
// Windows code pages as RTF names them (\ansicpg, \cpg, \fcharset), mapped to
// decoders the Qt build offers.

#include <QStringDecoder>

namespace text {

inline constexpr int kRtfDefaultCodePage = 1252;

// The code page of an RTF font character set; DEFAULT_CHARSET (1) and
// unknown sets fall back to `defaultCodePage`.
int CodePageForCharset(int charset, int defaultCodePage);

// A stateless decoder for the code page. When the running Qt lacks it, the
// nearest available decoder is used (windows-1252, at worst Latin-1).
QStringDecoder DecoderForCodePage(int codePage);

}  // namespace text
