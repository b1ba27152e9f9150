/*
 * Turns the names given into a list of documents that can be opened and a list of problems. A file
 * named directly is taken whatever its name, while files found in a folder must pass
 * IsDocumentName() and must not be the program's own output. Both ways end in the same `add` with
 * one set of seen paths, so a file reached twice keeps its first place.
 */
#include "batch/input_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "text/text.h"

namespace batch {

bool IsOwnOutput(const QString& fileName) {
  return fileName.endsWith(QStringLiteral("_译文.txt"), Qt::CaseInsensitive) ||
         fileName.endsWith(QStringLiteral("_双语.pdf"), Qt::CaseInsensitive);
}

bool IsDocumentName(const QString& fileName) {
  const QString extension = text::ExtensionOf(fileName);
  // Relies on ExtensionOf giving the extension in upper case with its dot.
  return extension == u".PDF" || extension == u".TXT" || extension == u".RTF";
}

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// A file that exists may still refuse to be opened (permissions).
bool CanOpen(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly);
}

}  // namespace

InputFiles CollectInputFiles(const QStringList& names) {
  InputFiles inputs;
  QSet<QString> seen;
  auto add = [&inputs, &seen](const InputFile& file) {
    // The canonical path resolves links and "..", so a link and its target count as one file; the
    // entry keeps the path it was first reached by.
    const QString key = QFileInfo(file.path).canonicalFilePath();
    if (seen.contains(key)) return;
    seen.insert(key);
    inputs.files.append(file);
  };
  for (const QString& name : names) {
    const QFileInfo info(name);
    if (!info.exists()) {
      inputs.problems.append(QStringLiteral("找不到文件或文件夹：%1").arg(Native(name)));
    } else if (info.isDir()) {
      const QDir top(info.absoluteFilePath());
      QStringList found;
      // Links to folders are not followed: a link to a folder above would never end.
      QDirIterator it(top.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        const QString fileName = it.fileName();
        if (IsDocumentName(fileName) && !IsOwnOutput(fileName)) found.append(path);
      }
      // A folder that holds nothing but earlier translations ends up here as well.
      if (found.isEmpty()) {
        inputs.problems.append(QStringLiteral("文件夹中没有 PDF、TXT 或 RTF 文件：%1").arg(Native(name)));
        continue;
      }
      // The iterator promises no order; sorting makes the order the same from run to run.
      std::sort(found.begin(), found.end());
      for (const QString& path : found) {
        if (!CanOpen(path)) {
          inputs.problems.append(QStringLiteral("无法读取文件（没有读取权限）：%1").arg(Native(path)));
          continue;
        }
        // For the folder /d, the file /d/a/b/x.pdf gives "a/b"; a file directly in /d gives ".",
        // which is stored as an empty string.
        const QString relative = top.relativeFilePath(QFileInfo(path).absolutePath());
        add({path, relative == u"." ? QString() : relative, true});
      }
    } else if (!info.isFile()) {
      inputs.problems.append(QStringLiteral("不是普通文件：%1").arg(Native(name)));
    } else if (!CanOpen(info.absoluteFilePath())) {
      inputs.problems.append(QStringLiteral("无法读取文件（没有读取权限）：%1").arg(Native(name)));
    } else {
      add({info.absoluteFilePath(), QString(), false});
    }
  }
  return inputs;
}

}  // namespace batch
