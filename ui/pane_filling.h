#pragma once
// Filling the rich-text pane with a long plain text a slice at a time.

#include <QString>
#include <functional>

class QTextDocument;
class QTextEdit;

namespace text {
class RtfWriter;
}

namespace ui {

// Lines (or characters) put into the pane per turn of the event loop.
inline constexpr int kPaneSliceLines = 4096;
inline constexpr int kPaneSliceCharacters = 64 * 1024;
// Formatted runs per turn: each costs more than a plain line.
inline constexpr int kPaneSliceRuns = 2048;
// A pane document estimated taller than this keeps a fixed wrap width.
inline constexpr double kTallPanePixels = 4'000'000;

// Shows `document` (a child of the pane) in the pane, wrapped at the pane's
// width; the document it showed before goes if it too was the pane's child.
void ReplacePaneDocument(QTextEdit& pane, QTextDocument* document);

// Gives the pane a document of its own holding `text` (lines ending in CR LF
// or LF), appended in slices with `betweenSlices` called after each (it runs
// the event loop and throws to stop). QTextEdit lays a document handed over
// whole out in steps that grow with the document and stall for good once it
// is taller than about 2^23 pixels; a slice at a time is laid out as it
// arrives. A document too tall to be laid out again in steps keeps the wrap
// width the pane had when it was filled.
void FillPaneWithText(QTextEdit& pane, const QString& text, const std::function<void()>& betweenSlices);
// The same for an RTF document's paragraphs and runs.
void FillPaneWithRtf(QTextEdit& pane, text::RtfWriter& writer, const std::function<void()>& betweenSlices);

}  // namespace ui
