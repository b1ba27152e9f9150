#pragma once
// Our own reader for the RTF that word processors and rich-edit controls
// write: paragraphs and line breaks, bold, italic, underline, font size and
// colour, text in the code pages of \ansicpg and the fonts' character sets,
// and \uN characters. Pictures, objects, headers, footers, document info and
// every ignorable destination are skipped. Groups are kept on an explicit
// stack, so no input can exhaust the call stack.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

class QTextDocument;

namespace text {

struct RtfRunFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 24;  // \fsN; RTF's default is 12 pt
  QColor color;         // invalid: the automatic colour

  friend bool operator==(const RtfRunFormat&, const RtfRunFormat&) = default;
};

struct RtfRun {
  QString text;
  RtfRunFormat format;
};

struct RtfParagraph {
  QList<RtfRun> runs;
};

enum class RtfError {
  None,
  TooDeep,  // more nested groups than kRtfMaxGroupDepth
};

inline constexpr int kRtfMaxGroupDepth = 4096;

struct RtfContent {
  RtfError error = RtfError::None;
  QList<RtfParagraph> paragraphs;
};

bool LooksLikeRtf(QByteArrayView bytes);

// Reads what the data holds. A truncated file gives the text up to where it
// ends; text after the closing brace of the outermost group is ignored.
RtfContent ReadRtf(QByteArrayView data);

// Replaces the document's content with the paragraphs and runs.
void WriteRtfContent(const RtfContent& content, QTextDocument& into);

}  // namespace text
