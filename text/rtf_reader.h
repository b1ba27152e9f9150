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
#include <memory>

class QTextCharFormat;
class QTextCursor;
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

// The format a run is shown in.
QTextCharFormat RtfCharFormat(const RtfRunFormat& format);

// Writes the paragraphs and runs at a cursor a slice at a time, for a
// document shown while it fills: the text layout then lays each slice out as
// it comes instead of the whole document at once.
class RtfWriter {
 public:
  explicit RtfWriter(RtfContent content);
  ~RtfWriter();
  RtfWriter(const RtfWriter&) = delete;
  RtfWriter& operator=(const RtfWriter&) = delete;
  // Appends about `characters` characters (at most `runs` runs) at the
  // cursor; false once everything is written.
  bool writeSome(QTextCursor& cursor, qsizetype characters, qsizetype runs);
  // Characters and blocks the whole content makes, roughly.
  qsizetype characters() const { return characters_; }
  qsizetype paragraphs() const { return content_.paragraphs.size(); }

 private:
  struct Formats;
  RtfContent content_;
  std::unique_ptr<Formats> formats_;
  qsizetype characters_ = 0;
  qsizetype paragraph_ = 0;
  qsizetype run_ = 0;
  qsizetype offset_ = 0;  // into the run's text
  qsizetype used_ = 0;    // of the current block
  qsizetype changes_ = 0;  // of format, in the current block (roughly)
  bool begun_ = false;    // the current paragraph's block is there
};

// What DocumentPlainText gives for a document the content was written into,
// made from the content alone.
QString RtfPlainText(const RtfContent& content);

// The characters of the runs, and how often the format changes from one run
// to the next (a run in the format before it joins it in a document).
struct RtfSize {
  qsizetype characters = 0;
  qsizetype formatChanges = 0;
};
RtfSize MeasureRtf(const RtfContent& content);

}  // namespace text
