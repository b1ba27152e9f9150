#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "text/text.h"

namespace text {

QString DefaultResultPath(const QString& documentPath, const QString& homeFolder) {
  const QFileInfo document(documentPath);
  const QString name = (documentPath.isEmpty() ? QStringLiteral("译文") : document.completeBaseName() + QStringLiteral("_译文")) +
                       QStringLiteral(".txt");
  const bool besideDocument = !documentPath.isEmpty() && document.absoluteDir().exists();
  return QDir(besideDocument ? document.absolutePath() : homeFolder).filePath(name);
}

namespace {

// Why a save failed, in the window's language where the cause is known.
QString SaveFailureCause(const QString& path, const QSaveFile& file) {
  const QFileInfo folder(QFileInfo(path).absolutePath());
  if (!folder.isDir()) return QStringLiteral(u"所在的文件夹不存在");
  if (!folder.isWritable()) return QStringLiteral(u"没有写入该文件夹的权限");
  if (file.error() == QFileDevice::WriteError) return QStringLiteral(u"写入失败，磁盘可能已满");
  return file.errorString();
}

}  // namespace

bool SaveTextWithCrLf(const QString& path, const QString& text, QString* error) {
  static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
  QString crlf = text;
  crlf.replace(lineEnd, QStringLiteral("\r\n"));
  // Written beside the target and renamed over it at the end: a failure
  // leaves the old file, or none, never half a file.
  QSaveFile file(path);
  const QByteArray bytes = crlf.toUtf8();
  const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
  if (!ok && error)
    *error = QStringLiteral(u"无法保存译文：%1（%2）").arg(QDir::toNativeSeparators(path), SaveFailureCause(path, file));
  return ok;
}

}  // namespace text
