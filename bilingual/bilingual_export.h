#pragma once
// Writes a bilingual PDF: the output appears at request.outputPath only when
// it was written whole (a temporary file beside it is renamed at the end).

#include "bilingual/bilingual_request.h"

namespace bilingual {

BilingualResult ExportBilingualPdf(const BilingualRequest& request);

}  // namespace bilingual
