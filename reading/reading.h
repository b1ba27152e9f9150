#pragma once
// What reading/ offers: documents read to text for work that does not view
// them.
// - reading/document_segments.h: one document (PDF, TXT, RTF) read to its
//   paragraphs with their pages and boxes, off the caller's thread.
// Builds on core/ and text/ and links no widgets.

#include "reading/document_segments.h"
