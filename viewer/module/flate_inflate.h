#pragma once
// Flate streams inflated by libdeflate, several times faster than the
// engine's own decoder, which hands out one byte at a time. Only for a stream
// whose one filter is Flate without a predictor, in a file that is not
// encrypted, and only when the whole stream inflates without a fault (its
// checksum included): a damaged stream is left to the engine's decoder, which
// gives what it can of it.

#include <QByteArray>
#include <optional>

class Stream;
class XRef;

namespace viewer::module {

// The inflated bytes of `stream`, or nothing (see above, or more than
// maxBytes).
std::optional<QByteArray> InflatedFlate(XRef* xref, Stream* stream, qsizetype maxBytes);

// All bytes `stream` hands out from its start, as the engine decodes them;
// nothing when they are more than maxBytes.
std::optional<QByteArray> ReadStream(Stream* stream, qsizetype maxBytes);

}  // namespace viewer::module
