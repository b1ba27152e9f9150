#include "text/document_reader.h"

#include "text/plain_text_decoder.h"
#include "text/rtf_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>

namespace text {

namespace {

struct FileBytes {
  DocumentLoadResult status;
  QByteArray bytes;
};

DocumentLoadResult Failure(const QString& message) { return DocumentLoadResult{false, message}; }

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

FileBytes ReadFileBytes(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) {
    return {Failure(QStringLiteral(u"文件不存在：%1").arg(Shown(path))), {}};
  }
  if (info.isDir()) {
    return {Failure(QStringLiteral(u"“%1”是一个文件夹，不是文件。").arg(Shown(path))), {}};
  }
  if (!info.isFile()) {
    return {Failure(QStringLiteral(u"“%1”不是普通文件，无法读取。").arg(Shown(path))), {}};
  }
  if (info.size() > kMaxDocumentBytes) {
    return {Failure(QStringLiteral(u"文件太大，无法读取：%1（%2 字节）超过了 64 MiB 的上限。")
                        .arg(Shown(path))
                        .arg(info.size())),
            {}};
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {Failure(QStringLiteral(u"无法打开文件“%1”，请检查读取权限。").arg(Shown(path))), {}};
  }
  // Read what was measured and one byte more; only a file that grew since it
  // was measured is read on, and never past one byte over the limit. Asking
  // for the limit at once would reserve 64 MiB for every small file.
  QByteArray bytes = file.read(info.size() + 1);
  if (bytes.size() > info.size()) bytes += file.read(kMaxDocumentBytes + 1 - bytes.size());
  if (bytes.size() > kMaxDocumentBytes) {
    return {Failure(QStringLiteral(u"文件太大，无法读取：%1 超过了 64 MiB 的上限。").arg(Shown(path))),
            {}};
  }
  if (bytes.isEmpty()) {
    return {Failure(QStringLiteral(u"文件是空的：%1").arg(Shown(path))), {}};
  }
  return {DocumentLoadResult{true, QString()}, std::move(bytes)};
}

DocumentLoadResult LoadRtf(const QString& path, const QByteArray& bytes, QTextDocument& into) {
  const RtfContent content = ReadRtf(bytes);
  if (content.error == RtfError::TooDeep) {
    return Failure(QStringLiteral(u"RTF 文件的分组嵌套超过 %1 层，无法读取：%2")
                       .arg(kRtfMaxGroupDepth)
                       .arg(Shown(path)));
  }
  WriteRtfContent(content, into);
  return DocumentLoadResult{true, QString()};
}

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

DocumentLoadResult LoadPlainText(const QString& path, const QByteArray& bytes,
                                 QTextDocument& into) {
  DecodedPlainText decoded = DecodePlainText(bytes);
  switch (decoded.error) {
    case PlainTextError::Binary:
      return Failure(
          QStringLiteral(u"文件含有二进制数据，不是文本或 RTF 文档，无法读取：%1").arg(Shown(path)));
    case PlainTextError::Undecodable:
      return Failure(QStringLiteral(u"无法识别文件的文字编码（不是有效的 UTF-8、UTF-16、UTF-32 或 "
                                    u"GB18030 文本）：%1")
                         .arg(Shown(path)));
    case PlainTextError::None:
      break;
  }
  // Like a rich-edit control, CR LF, a lone CR and a lone LF each end a
  // paragraph.
  decoded.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  decoded.text.replace(u'\r', u'\n');
  into.setPlainText(WithLinesGrouped(decoded.text));
  return DocumentLoadResult{true, QString(), true};
}

}  // namespace

DocumentLoadResult LoadDocumentFile(const QString& path, QTextDocument& into) {
  const FileBytes file = ReadFileBytes(path);
  if (!file.status.ok) return file.status;
  if (LooksLikeRtf(file.bytes)) return LoadRtf(path, file.bytes, into);
  return LoadPlainText(path, file.bytes, into);
}

QString DocumentPlainText(const QTextDocument& doc) {
  QString result;
  result.reserve(doc.characterCount() + doc.blockCount());
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block != doc.begin()) result.append(QStringLiteral("\r\n"));
    QString line = block.text();
    line.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    result.append(line);
  }
  return result;
}

}  // namespace text
