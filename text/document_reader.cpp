#include "text/document_reader.h"

#include "text/plain_text_decoder.h"
#include "text/rtf_reader.h"
#include "text/utf8_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace text {

namespace {

DocumentLoadResult Failure(const QString& message) { return DocumentLoadResult{false, message}; }

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Read in pieces, so that a slow disk shows how far it has come.
constexpr qint64 kReadPiece = qint64(1) << 20;

}  // namespace

namespace {

DocumentLoadResult TooLarge(const QString& path) {
  return Failure(QStringLiteral(u"文件太大，无法读取：%1 超过了 64 MiB 的上限。").arg(Shown(path)));
}

DocumentLoadResult Empty(const QString& path) { return Failure(QStringLiteral(u"文件是空的：%1").arg(Shown(path))); }

// The checks before a file is read; *total gets its measured size.
DocumentLoadResult OpenDocumentFile(const QString& path, QFile& file, qint64* total) {
  const QFileInfo info(path);
  if (!info.exists()) return Failure(QStringLiteral(u"文件不存在：%1").arg(Shown(path)));
  if (info.isDir()) return Failure(QStringLiteral(u"“%1”是一个文件夹，不是文件。").arg(Shown(path)));
  // A FIFO or a device would hold the reader until something is written
  // to it, or for good.
  if (!info.isFile()) return Failure(QStringLiteral(u"“%1”不是普通文件，无法读取。").arg(Shown(path)));
  if (info.size() > kMaxDocumentBytes) {
    return Failure(QStringLiteral(u"文件太大，无法读取：%1（%2 字节）超过了 64 MiB 的上限。")
                       .arg(Shown(path))
                       .arg(info.size()));
  }
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return Failure(QStringLiteral(u"无法打开文件“%1”，请检查读取权限。").arg(Shown(path)));
  }
  *total = info.size();
  return DocumentLoadResult{true, QString()};
}

bool Stopped(const ShouldStop& stop) { return stop && stop(); }

}  // namespace

DocumentLoadResult ReadDocumentBytes(const QString& path, QByteArray* out,
                                     const std::function<void(qint64, qint64)>& progress, const ShouldStop& stop) {
  QFile file;
  qint64 total = 0;
  if (const DocumentLoadResult opened = OpenDocumentFile(path, file, &total); !opened.ok) return opened;
  // Read what was measured and one byte more; only a file that grew since it
  // was measured is read on, and never past one byte over the limit. Asking
  // for the limit at once would reserve 64 MiB for every small file.
  QByteArray bytes(total + 1, Qt::Uninitialized);
  qint64 filled = 0;
  while (filled < total + 1) {
    if (Stopped(stop)) return DocumentLoadResult{};
    const qint64 got = file.read(bytes.data() + filled, std::min(kReadPiece, total + 1 - filled));
    if (got <= 0) break;
    filled += got;
    if (progress) progress(std::min(filled, total), total);
  }
  bytes.truncate(filled);
  if (bytes.size() > total) bytes += file.read(kMaxDocumentBytes + 1 - bytes.size());
  if (bytes.size() > kMaxDocumentBytes) return TooLarge(path);
  if (bytes.isEmpty()) return Empty(path);
  *out = std::move(bytes);
  return DocumentLoadResult{true, QString()};
}

namespace {

// Where a start of `bytes` (UTF-8) ends: after its last line end, else
// before the sequence that the cut would split.
qsizetype StartCut(QByteArrayView bytes) {
  const qsizetype lineEnd = bytes.lastIndexOf('\n');
  if (lineEnd >= 0) return lineEnd + 1;
  qsizetype cut = bytes.size();
  while (cut > 0 && (static_cast<unsigned char>(bytes[cut - 1]) & 0xC0) == 0x80) --cut;
  return cut > 0 ? cut - 1 : 0;
}

}  // namespace

DocumentStart ReadDocumentStart(const QString& path, qsizetype startBytes,
                                const std::function<void(qint64, qint64)>& progress, const ShouldStop& stop) {
  DocumentStart start;
  QFile file;
  qint64 total = 0;
  start.result = OpenDocumentFile(path, file, &total);
  if (!start.result.ok) return start;
  // The pieces go through one buffer: only the start is kept.
  QByteArray head;
  QByteArray piece(kReadPiece, Qt::Uninitialized);
  Utf8Scan scan;
  qint64 filled = 0;
  for (;;) {
    if (Stopped(stop)) return DocumentStart{};
    const qint64 got = file.read(piece.data(), std::min(kReadPiece, kMaxDocumentBytes + 1 - filled));
    if (got <= 0) break;
    const QByteArrayView bytes(piece.constData(), got);
    if (head.size() < startBytes) head.append(bytes.first(std::min<qint64>(got, startBytes - head.size())));
    if (filled == 0 && IsRtfDocument(head)) {
      start.rtf = true;
      return start;
    }
    if (!scan.invalid()) scan.feed(bytes);
    filled += got;
    if (progress) progress(std::min(filled, total), total);
    if (filled > kMaxDocumentBytes) break;
  }
  if (filled > kMaxDocumentBytes) start.result = TooLarge(path);
  else if (filled == 0) start.result = Empty(path);
  if (!start.result.ok) return start;
  const QByteArrayView mark("\xEF\xBB\xBF", 3);
  const bool marked = head.startsWith(mark);
  // Other marks are UTF-16 or UTF-32, found only by decoding everything.
  const bool otherMark = head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF") ||
                         head.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4));
  start.found = !otherMark && scan.valid() && (marked || !scan.hasNul());
  if (!start.found) return start;
  start.whole = filled <= startBytes;
  if (!start.whole) head.truncate(std::max(StartCut(head), marked ? mark.size() : qsizetype(0)));
  QString paragraphs;
  if (!DecodeDocumentText(path, head, &paragraphs).ok) {
    start.found = false;
    return start;
  }
  start.text = ParagraphsPlainText(paragraphs);
  return start;
}

bool IsRtfDocument(const QByteArray& bytes) { return LooksLikeRtf(bytes); }

DocumentLoadResult ReadRtfBytes(const QString& path, const QByteArray& bytes, RtfContent* content) {
  *content = ReadRtf(bytes);
  if (content->error == RtfError::TooDeep) {
    return Failure(QStringLiteral(u"RTF 文件的分组嵌套超过 %1 层，无法读取：%2")
                       .arg(kRtfMaxGroupDepth)
                       .arg(Shown(path)));
  }
  return DocumentLoadResult{true, QString()};
}

DocumentLoadResult LoadRtfBytes(const QString& path, const QByteArray& bytes, QTextDocument& into) {
  RtfContent content;
  const DocumentLoadResult read = ReadRtfBytes(path, bytes, &content);
  if (read.ok) WriteRtfContent(content, into);
  return read;
}

namespace {

// The text layout works paragraph by paragraph, and its cost grows with the
// square of their number: a file of 500000 short lines took minutes. Past
// that many lines, lines are gathered kLinesPerParagraph at a time into one
// paragraph, broken by line separators: shown the same, read back the same
// (DocumentPlainText turns each separator into CR LF).
constexpr qsizetype kManyLines = 20000;
constexpr qsizetype kLinesPerParagraph = 64;

QString WithLinesGrouped(QString text) {
  if (text.count(u'\n') < kManyLines) return text;
  qsizetype line = 0;
  for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1))
    if (++line % kLinesPerParagraph != 0) text[i] = QChar::LineSeparator;
  return text;
}

}  // namespace

DocumentLoadResult DecodeDocumentText(const QString& path, const QByteArray& bytes, QString* paragraphs,
                                      const ShouldStop& stop) {
  DecodedPlainText decoded = DecodePlainText(bytes, stop);
  switch (decoded.error) {
    case PlainTextError::Binary:
      return Failure(
          QStringLiteral(u"文件含有二进制数据，不是文本或 RTF 文档，无法读取：%1").arg(Shown(path)));
    case PlainTextError::Undecodable:
      return Failure(QStringLiteral(u"无法识别文件的文字编码（不是有效的 UTF-8、UTF-16、UTF-32 或 "
                                    u"GB18030 文本）：%1")
                         .arg(Shown(path)));
    case PlainTextError::Stopped:
      return DocumentLoadResult{};
    case PlainTextError::None:
      break;
  }
  // Like a rich-edit control, CR LF, a lone CR and a lone LF each end a
  // paragraph.
  decoded.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  decoded.text.replace(u'\r', u'\n');
  *paragraphs = std::move(decoded.text);
  return DocumentLoadResult{true, QString(), true};
}

namespace {

constexpr int kContinuationProperty = QTextFormat::UserProperty + 0x5143;
// How far back from a block's end a space is looked for, to end it there.
constexpr qsizetype kSpaceLookBack = 256;

bool HasLongBlock(const QString& text, qsizetype limit) {
  qsizetype from = 0;
  for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', from)) {
    if (end - from > limit) return true;
    from = end + 1;
  }
  return text.size() - from > limit;
}

}  // namespace

void InsertWithContinuations(QTextCursor& cursor, QStringView text, const QTextCharFormat& format,
                             qsizetype blockCharacters, qsizetype* used) {
  while (!text.isEmpty()) {
    if (*used >= blockCharacters) {
      QTextBlockFormat continuation;
      continuation.setProperty(kContinuationProperty, true);
      cursor.insertBlock(continuation, format);
      *used = 0;
    }
    qsizetype take = std::min(text.size(), blockCharacters - *used);
    if (take < text.size()) {
      // After a space near the end, so that words stay whole; never between
      // the halves of a surrogate pair.
      const qsizetype space = text.first(take).lastIndexOf(u' ');
      if (space >= 0 && take - space <= kSpaceLookBack) take = space + 1;
      else if (text.at(take - 1).isHighSurrogate() && take > 1) --take;
    }
    cursor.insertText(text.first(take).toString(), format);
    *used += take;
    text = text.sliced(take);
  }
}

void InsertParagraph(QTextCursor& cursor) { cursor.insertBlock(QTextBlockFormat(), cursor.charFormat()); }

bool ContinuesParagraph(const QTextBlock& block) {
  return block.blockFormat().boolProperty(kContinuationProperty);
}

namespace {

// Characters put into a document, or turned into CR LF text, between two
// looks at whether to stop.
constexpr qsizetype kStepCharacters = qsizetype(1) << 22;

}  // namespace

void SetDocumentParagraphs(QTextDocument& into, const QString& paragraphs, const ShouldStop& stop) {
  const QString grouped = WithLinesGrouped(paragraphs);
  // As setPlainText does it, but in steps that can be stopped.
  const bool undo = into.isUndoRedoEnabled();
  into.setUndoRedoEnabled(false);
  into.clear();
  QTextCursor cursor(&into);
  cursor.beginEditBlock();
  const bool longBlocks = HasLongBlock(grouped, kPlainBlockCharacters);
  qsizetype from = 0;
  while (from < grouped.size() && !Stopped(stop)) {
    if (!longBlocks) {
      // Up to a paragraph end, so that each step starts a paragraph.
      qsizetype end = std::min(grouped.size(), from + kStepCharacters);
      if (end < grouped.size()) {
        const qsizetype lineEnd = grouped.lastIndexOf(u'\n', end - 1);
        if (lineEnd >= from) end = lineEnd + 1;
      }
      cursor.insertText(QStringView(grouped).sliced(from, end - from).toString());
      from = end;
      continue;
    }
    const qsizetype end = grouped.indexOf(u'\n', from);
    qsizetype used = 0;
    InsertWithContinuations(cursor, QStringView(grouped).sliced(from, (end < 0 ? grouped.size() : end) - from),
                            QTextCharFormat(), kPlainBlockCharacters, &used);
    if (end < 0) break;
    InsertParagraph(cursor);
    from = end + 1;
  }
  cursor.endEditBlock();
  into.setUndoRedoEnabled(undo);
}

QString ParagraphsPlainText(const QString& paragraphs, const ShouldStop& stop) {
  // What the document makes of the text: these characters end a paragraph
  // (the last two mark frames) and a line separator reads back as a line end.
  QString result;
  result.reserve(paragraphs.size() + paragraphs.size() / 16 + 16);
  qsizetype from = 0;
  for (qsizetype i = 0; i < paragraphs.size(); ++i) {
    const char16_t c = paragraphs.at(i).unicode();
    if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == 0xFDD0 || c == 0xFDD1) {
      result.append(QStringView(paragraphs).sliced(from, i - from));
      result.append(u"\r\n");
      from = i + 1;
    }
    if (i % kStepCharacters == 0 && Stopped(stop)) return QString();
  }
  result.append(QStringView(paragraphs).sliced(from));
  return result;
}

DocumentLoadResult LoadDocumentFile(const QString& path, QTextDocument& into) {
  QByteArray bytes;
  if (const DocumentLoadResult read = ReadDocumentBytes(path, &bytes); !read.ok) return read;
  if (IsRtfDocument(bytes)) return LoadRtfBytes(path, bytes, into);
  QString paragraphs;
  const DocumentLoadResult decoded = DecodeDocumentText(path, bytes, &paragraphs);
  if (decoded.ok) SetDocumentParagraphs(into, paragraphs);
  return decoded;
}

QString DocumentPlainText(const QTextDocument& doc) {
  QString result;
  result.reserve(doc.characterCount() + doc.blockCount());
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block != doc.begin() && !ContinuesParagraph(block)) result.append(QStringLiteral("\r\n"));
    QString line = block.text();
    line.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    result.append(line);
  }
  return result;
}

}  // namespace text
