#pragma once
// What ocr/ offers: recognition of scanned pages with Tesseract, without
// widgets.
// - ocr/ocr_reader.h: a page image's text and paragraph boxes, English or
//   simplified Chinese, each language's model loaded once;
// - ocr/ocr_page_image.h: a noisy scan cleaned before it is recognised;
// - quorvel-pagescan (page_scan_main.cpp): the helper that the page-text
//   reader (reading/reader/) starts once per document, speaking
//   reading/page_scan_protocol.h.

#include "ocr/ocr_page_image.h"
#include "ocr/ocr_reader.h"
