#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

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

// Why a save failed, in the window's language: Qt's own error strings are English.
QString SaveFailureCause(const QString& path, const QSaveFile& file, qint64 size) {
  const QFileInfo folder(QFileInfo(path).absolutePath());
  if (!folder.isDir()) return QStringLiteral(u"所在的文件夹不存在");
  if (!folder.isWritable()) return QStringLiteral(u"没有写入该文件夹的权限");
  const QStorageInfo storage(folder.absoluteFilePath());
  if (storage.isValid() && storage.bytesAvailable() < size + 4096) return QStringLiteral(u"磁盘空间不足");
  if (file.error() == QFileDevice::RenameError) return QStringLiteral(u"无法替换原文件");
  return QStringLiteral(u"写入失败，磁盘可能已满或出错");
}

bool WriteAll(QSaveFile& file, const QByteArray& bytes) {
  qint64 written = 0;
  while (written < bytes.size()) {
    const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
    if (step <= 0) return false;
    written += step;
  }
  return true;
}

// The new text must be on the disk before the rename puts it in the old file's place.
bool SyncToDisk(QSaveFile& file) {
#ifdef Q_OS_WIN
  return _commit(file.handle()) == 0;
#else
  return ::fsync(file.handle()) == 0;
#endif
}

}  // namespace

bool SaveTextWithCrLf(const QString& path, const QString& text, QString* error) {
  static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
  QString crlf = text;
  crlf.replace(lineEnd, QStringLiteral("\r\n"));
  const QByteArray bytes = crlf.toUtf8();
  // Written beside the target and renamed over it at the end: a failure
  // leaves the old file, or none, never half a file. Unbuffered, because a
  // buffered write that the disk refuses fails only in commit's final flush,
  // which commit does not report before renaming the short file into place.
  QSaveFile file(path);
  bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && WriteAll(file, bytes) && SyncToDisk(file);
  if (ok) {
    ok = file.commit();
  } else if (file.isOpen()) {
    file.cancelWriting();
    file.commit();  // after cancelWriting this only removes the temporary file
  }
  if (!ok && error)
    *error = QStringLiteral(u"无法保存译文：%1（%2）")
                 .arg(QDir::toNativeSeparators(path), SaveFailureCause(path, file, bytes.size()));
  return ok;
}

}  // namespace text
