#pragma once
// Reading a dropped non-PDF document into the rich-text pane: RTF through our
// own reader, anything else as plain text whose encoding is found from the
// bytes. Errors come back as Chinese messages for the user.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

class QTextBlock;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace text {

struct RtfContent;

struct DocumentLoadResult {
  bool ok = false;
  QString error;
  bool plain = false;  // read as plain text: the document holds no formatting
};

// Larger files are refused rather than read into memory.
inline constexpr qint64 kMaxDocumentBytes = qint64(64) * 1024 * 1024;

// Asked between the pieces of a long step: true ends the step early, and
// what it made is then thrown away (the window is closing).
using ShouldStop = std::function<bool()>;

// Fills `into` (replacing its content) on success only; on failure `into` is
// left as it was and `error` says why.
DocumentLoadResult LoadDocumentFile(const QString& path, QTextDocument& into);

// The steps of LoadDocumentFile, for a caller that hands the text on before
// the document is built. `progress` hears the bytes read so far.
DocumentLoadResult ReadDocumentBytes(const QString& path, QByteArray* bytes,
                                     const std::function<void(qint64 read, qint64 total)>& progress = {},
                                     const ShouldStop& stop = {});

// The start of a plain-text file's text, known before the whole file is
// decoded. The encoding depends on every byte (one stray byte at the end
// makes a file GB18030), so the whole file is looked over first, in pieces
// and without decoding; a UTF-8 file (with or without its mark, without NUL
// bytes when unmarked) is then decoded only as far as `startBytes`.
struct DocumentStart {
  DocumentLoadResult result;  // the file's checks; on failure, why
  bool rtf = false;           // an RTF file: nothing was decoded
  bool found = false;         // `text` is the start of the file's text
  bool whole = false;         // ... and all of it
  // CR LF between lines: the first characters of what DecodeDocumentText
  // and ParagraphsPlainText make of the whole file.
  QString text;
};
DocumentStart ReadDocumentStart(const QString& path, qsizetype startBytes,
                                const std::function<void(qint64 read, qint64 total)>& progress = {},
                                const ShouldStop& stop = {});

bool IsRtfDocument(const QByteArray& bytes);
// An RTF file's bytes into `into`.
DocumentLoadResult LoadRtfBytes(const QString& path, const QByteArray& bytes, QTextDocument& into);
// An RTF file's bytes read into paragraphs and runs (text/rtf_reader.h).
DocumentLoadResult ReadRtfBytes(const QString& path, const QByteArray& bytes, RtfContent* content);
// A plain-text file's bytes decoded into paragraphs separated by '\n' (CR LF,
// a lone CR and a lone LF each end one).
DocumentLoadResult DecodeDocumentText(const QString& path, const QByteArray& bytes, QString* paragraphs,
                                      const ShouldStop& stop = {});
// Fills `into` with the paragraphs as LoadDocumentFile does.
void SetDocumentParagraphs(QTextDocument& into, const QString& paragraphs, const ShouldStop& stop = {});
// What DocumentPlainText gives for a document filled with the paragraphs,
// made from the text alone.
QString ParagraphsPlainText(const QString& paragraphs, const ShouldStop& stop = {});

// The text layout lays a paragraph out whole, at a cost that grows faster
// than its length: one paragraph of a million characters (or of 50000
// colours) held the window for seconds to minutes. A longer paragraph is held
// as several blocks of at most `blockCharacters`, each after the first
// marked as continuing the one before; DocumentPlainText joins them again.
// Inserts `text` (without paragraph ends) at the cursor in `format`, `used`
// characters of the cursor's block being taken already.
void InsertWithContinuations(QTextCursor& cursor, QStringView text, const QTextCharFormat& format,
                             qsizetype blockCharacters, qsizetype* used);
// Starts a new paragraph (not a continuation) at the cursor.
void InsertParagraph(QTextCursor& cursor);
bool ContinuesParagraph(const QTextBlock& block);
// Blocks of the rich-text pane, which lays out its whole document.
inline constexpr qsizetype kRichBlockCharacters = 2000;
// Blocks of the plain-text view, which lays out only the blocks it shows.
inline constexpr qsizetype kPlainBlockCharacters = 64 * 1024;

// The document's text with CR LF between paragraphs and in place of line
// breaks inside a paragraph, as a rich-edit control hands its text out.
QString DocumentPlainText(const QTextDocument& doc);

}  // namespace text
