#pragma once
// What the page-drawing process (quorvel-pagedraw) and the view say to each
// other. The view's pages are drawn there, not in the window: the PDF engine
// cannot be interrupted, and a hostile page may take gigabytes or minutes.
// Argument: the file. On standard input: the password line (empty for none),
// then one request per line:
//   "DRAW <page> <width> <height>\n"     the page drawn at that size in pixels
// On standard output:
//   "READY <pages>\n"                    the file is open
//   "IMAGE <page> <width> <height>\n" <width*height*4 bytes>   premultiplied ARGB32
//   "FAILED <page>\n"                    the engine drew nothing
//   "END open\n"                         the file cannot be opened
// The process has the readers' memory budget; the view kills it when one page
// takes longer than its time budget, and starts it again for the next page.

namespace viewer::module {

inline constexpr char kPageDrawName[] = "quorvel-pagedraw";
// Wall-clock time one page may take to draw: a large map draws in a few
// seconds; a page that refers to its own drawings again and again never ends.
inline constexpr int kDrawTimeBudgetMs = 15000;
// Pixels of one drawn page; a page zoomed beyond is drawn at this size and
// scaled up on the screen (64 MB at 4 bytes a pixel).
inline constexpr long long kMaxDrawPixels = 16LL * 1024 * 1024;

}  // namespace viewer::module
