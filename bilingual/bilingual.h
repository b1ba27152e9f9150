#pragma once
// Bilingual PDF output: every original page kept as it is on the left half of
// a page twice as wide, the translation of its paragraphs on the right half,
// each paragraph at the height of its source. Links, the outline and other
// annotations of the original keep working and point at the same pages.
//
// Offers:
//   Paragraph, ParagraphKind      what one paragraph of a page holds
//   BilingualRequest              the original file, its paragraphs, the output path
//   BilingualResult               what was written, or why not (in Chinese)
//   ExportBilingualPdf()          writes the bilingual file (temporary file + rename)
//   LayOutTranslation()           where each translated line goes (used by the export;
//                                 public so that its rules can be tested on their own)
//
// Needs Qt Core/Gui and libqpdf; no widgets.

#include "bilingual/bilingual_request.h"
#include "bilingual/bilingual_export.h"
#include "bilingual/translation_layout.h"
