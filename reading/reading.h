#pragma once
// What reading/ offers: documents read to text for work that does not view
// them.
// - reading/document_segments.h: one document (PDF, TXT, RTF) read to its
//   paragraphs with their pages and boxes, off the caller's thread.
// - reading/page_text_reader.h: a PDF's page texts (and, when asked, each
//   page's paragraphs, reading/page_paragraph.h) from the reader process,
//   quorvel-pagetext, which speaks reading/page_text_protocol.h; the viewer
//   module hands its page texts out through it.
// - reading/page_text.h: the repairs every page text goes through.
// - reading/reader/: the reader process itself (Poppler's public interface),
//   which gives scanned pages to the OCR helper of ocr/ and speaks
//   reading/page_scan_protocol.h with it.
// Builds on core/ and text/ and links no widgets.

#include "reading/document_segments.h"
#include "reading/page_paragraph.h"
#include "reading/page_text_reader.h"
