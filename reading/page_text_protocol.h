#pragma once
// What the page-text reader process writes on its standard output: the page
// count, then each page in order as its index, byte length and UTF-8 text.
//   "PAGES <count>\n"
//   "PAGE <index> <bytes>\n" <bytes of UTF-8>
//   "OCR <index>\n"           the page has no text layer and is being recognised
//   "RECOGNISED <index>\n"    before its PAGE: the page's text was recognised
//   "UNREADABLE <index> <bytes>\n" <bytes of UTF-8>   before its PAGE: why the
//                             page could not be recognised
//   "PARAGRAPHS <index> <bytes>\n" <bytes>   before its PAGE, when asked for:
//                             a line "x y width height start length size bold\n"
//                             for each paragraph (its box in points from the
//                             page's top left; its span of the page's text in
//                             UTF-16 units; the size in points and weight (1
//                             bold, 0 not) of most of its text, 0 0 unknown;
//                             these two may be left out)
//   "NOTICE <bytes>\n" <bytes of UTF-8>   a message for the user
//   "END <reason>\n"          reason: "done", "pages" (page budget), "time"
//                             (the reading's time budget) or "open"
// Arguments: "--paragraphs" to have each page's paragraphs (they cost a
// second pass over each page), then the file. On standard input: the password (an empty line for
// none; never on the command line), then the page count the view shows, once
// the view has opened the file, or "*" when no view shows it (whole-document
// reading: the reader's own count holds). Pages are read meanwhile; they are
// written once the counts agree (else the view's engine reads the file).

namespace reading {

inline constexpr char kPageTextReaderName[] = "quorvel-pagetext";
inline constexpr char kParagraphsOption[] = "--paragraphs";
// In place of the view's page count when there is no view.
inline constexpr char kNoViewPageCount[] = "*";
// Its helper for scanned pages and for files only the view's engine reads.
inline constexpr char kPageScanName[] = "quorvel-pagescan";
// Pages read at most from one document: a page tree may claim millions.
inline constexpr int kPageBudget = 20000;
// Address space of the reader: a compressed page may unpack to gigabytes.
inline constexpr long long kMemoryBudgetBytes = 1536LL * 1024 * 1024;
// The reader's own processor time for a whole document (all its threads;
// the recognition of scanned pages, in the helper, not counted): a small file
// whose every page costs much ends in what was read instead of minutes of
// both cores. A 2400-page manual takes about 7 s. The environment variable
// QUORVEL_READING_CPU_SECONDS sets another.
inline constexpr double kReadingCpuBudgetSeconds = 60;
inline constexpr char kReadingCpuBudgetVariable[] = "QUORVEL_READING_CPU_SECONDS";
// The same budget for a whole-document reading with paragraph boxes.
inline constexpr double kWholeDocumentCpuBudgetSeconds = 600;
// Wall-clock time without a page arriving: a scanned document may take
// minutes, but each of its pages comes in seconds.
inline constexpr int kTimeBudgetMs = 120000;

}  // namespace reading
