#pragma once
// A TXT or RTF file read to its paragraphs as the window would hand them to a
// translator: decoded (or its RTF read), then re-flowed. Runs on the calling
// thread; document_segments.h puts it on one of its own.

#include <QList>
#include <QString>
#include <functional>

#include "core/segments.h"
#include "text/document_reader.h"

namespace reading {

struct SegmentsOutcome {
  bool ok = false;
  QString error;  // Chinese, names the file
  QList<core::Segment> segments;
};

// `report` hears each step, in Chinese; a stop leaves the outcome empty.
SegmentsOutcome ReadTextDocumentSegments(const QString& path, const std::function<void(const QString&)>& report,
                                         const text::ShouldStop& stop);

}  // namespace reading
