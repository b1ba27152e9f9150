#pragma once
// What text/ offers: text handling that needs no widgets. Line re-flow,
// counting and trimming rules, the extension test, reading TXT/RTF documents
// (text/document_reader.h) and reading a PDF's text through the viewer's
// members.

#include <QString>
#include <QStringList>

namespace text {

// Removes leading and trailing characters whose code is at most 32.
QString Trim(const QString& s);
// True when the text is empty after Trim.
bool IsBlank(const QString& s);
// Bytes of the text encoded as GB18030 (the same count as code page 936).
qsizetype Gb18030ByteCount(const QString& s);
// The part of a path from its last dot, provided no '\\', '/' or ':' follows
// that dot, upper-cased in ASCII; empty when there is no such dot.
QString ExtensionOf(const QString& path);
bool HasPdfExtension(const QString& path);

// Re-flow of broken lines, on whole code points.
QString JoinBrokenLines(const QString& text);
QString SplitSentences(const QString& text);
QString ReflowText(const QString& text);

// Leader dots of a table of contents or an index ("Preface . . . . 1"):
// a run of four or more dots, spaced or not, before a page number or at the
// end of a line, goes with the blanks around it; a space stays before the
// number, and a line that held only the leader goes with its line break.
QString WithoutLeaderDots(const QString& text);

// Maps Kangxi radicals, CJK radicals supplement and compatibility ideographs
// to the unified ideographs they stand for; everything else is unchanged.
QString UnifyCjkRadicals(const QString& text);

// What ExtractPdfText needs of the viewer; the viewer wrapper implements it.
class PdfTextSource {
 public:
  virtual ~PdfTextSource() = default;
  virtual QString filePath() = 0;
  virtual int pageCount() = 0;
  virtual QString pageText(int pageIndex) = 0;
  virtual void member18(bool value) = 0;
  virtual void member17(bool value) = 0;
  // The reader of the pages has read all it will of the document (since
  // pageCount()); what the source has to say about them is said now.
  virtual void endOfReading() {}
};

// The re-flowed text of the source's current document; empty when none is open.
QString ExtractPdfText(PdfTextSource& source);
// As ExtractPdfText, but pages are read only until the re-flowed text's first
// `enough` code points can no longer change and are not blank; the result is
// then those code points. A shorter document is read whole, so the result's
// first `enough` code points always equal those of ExtractPdfText.
QString ExtractPdfTextPrefix(PdfTextSource& source, qsizetype enough);

// Code points of the text; a surrogate pair counts once.
qsizetype CodePointCount(const QString& text);
// The first `count` code points; a surrogate pair is never split.
QString FirstCodePoints(const QString& text, qsizetype count);

// Cuts the text into parts of at most `maxCodePoints` code points each, in
// order, that together are the text: at the last sentence end (a terminator
// or line break) that fits, else at the last space, else where the limit
// falls, never inside a surrogate pair.
QStringList SplitIntoParts(const QString& text, qsizetype maxCodePoints);

// For a PDF the viewer could not open: "不是有效的PDF文件：<path>（<cause>）",
// the cause read off the file (missing, empty, not a PDF, password, damaged).
QString PdfOpenFailure(const QString& path);

// Where a translation is saved by default: "<document's base name>_译文.txt"
// beside the document, or "译文.txt" in the home folder without one.
QString DefaultResultPath(const QString& documentPath, const QString& homeFolder);
// Writes the text as UTF-8 with CR LF line ends, atomically: on failure the
// file is as it was and *error says why, in Chinese.
bool SaveTextWithCrLf(const QString& path, const QString& text, QString* error);

}  // namespace text
