#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "text/text.h"

namespace text {

namespace {

// Only the start and the end of a file are looked at: the header is at the
// start, the trailer that names an encryption dictionary near the end.
constexpr qint64 kLookBytes = 64 * 1024;

QString Cause(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral(u"文件不存在");
  if (!info.isFile()) return QStringLiteral(u"不是普通文件");
  if (info.size() == 0) return QStringLiteral(u"文件是空的");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral(u"文件无法读取");
  const QByteArray head = file.read(kLookBytes);
  if (!head.left(1024).contains("%PDF-")) return QStringLiteral(u"文件内容不是PDF格式");
  QByteArray tail;
  if (file.size() > kLookBytes && file.seek(file.size() - kLookBytes)) tail = file.read(kLookBytes);
  if (head.contains("/Encrypt") || tail.contains("/Encrypt"))
    return QStringLiteral(u"文件有密码保护");
  return QStringLiteral(u"文件已损坏");
}

}  // namespace

QString PdfOpenFailure(const QString& path) {
  return QStringLiteral(u"不是有效的PDF文件：%1（%2）").arg(QDir::toNativeSeparators(path), Cause(path));
}

}  // namespace text
