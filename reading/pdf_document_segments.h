#pragma once
// A PDF read to its paragraphs by the page-text reader process, with no view
// showing it: each page's text as the viewer hands it out, with its
// paragraphs' boxes (from the text layer, or from OCR for a scanned page),
// prepared as the window prepares a PDF's text. Runs on the calling thread
// in an event loop of its own, which the interruption can end from another.

#include <QString>
#include <functional>

#include "reading/text_document_segments.h"

namespace reading {

class Interruption;

// After an interruption the outcome is empty.
SegmentsOutcome ReadPdfDocumentSegments(const QString& path, const QString& readerProgram,
                                        const std::function<void(const QString&)>& report,
                                        Interruption& interruption);

}  // namespace reading
