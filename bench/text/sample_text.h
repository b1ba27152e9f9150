#pragma once
// Text as PDF extraction leaves it: English and Chinese sentences broken into
// short lines at arbitrary places, with numbers, CR LF line ends and the odd
// paragraph break. Deterministic for a given seed.

#include <QString>
#include <QStringList>

namespace text::bench {

// About `utf8Bytes` bytes once encoded as UTF-8 (never less).
QString BrokenLinesText(qint64 utf8Bytes, quint32 seed = 1);

// `count` lines of roughly `width` characters, without line ends.
QStringList SampleLines(int count, int width, quint32 seed);

}  // namespace text::bench
