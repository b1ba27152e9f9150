/*
 * Plans where each input's text and bilingual PDF go, without creating anything on disk. It first
 * decides whether the output names a file or a folder, then builds the paths, then looks for texts
 * that would land on an input or on another text. Callers must check `error` first: when it is
 * set, the lists may be empty or hold the clashing plan.
 */
#include "batch/output_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace batch {

namespace {

QString BilingualName(const QString& input) {
  return QFileInfo(input).completeBaseName() + QStringLiteral("_双语.pdf");
}

// Only the last extension is dropped: "a.v2.pdf" becomes "a.v2_译文.txt".
QString TextName(const QString& input) { return QFileInfo(input).completeBaseName() + QStringLiteral("_译文.txt"); }

// A trailing separator is enough, so the folder need not exist yet.
bool NamesFolder(const QString& output, qsizetype inputs) {
  return inputs > 1 || QFileInfo(output).isDir() || output.endsWith(u'/') || output.endsWith(QDir::separator());
}

}  // namespace

OutputPaths PlanOutputPaths(const QList<InputFile>& inputs, const QString& output) {
  OutputPaths paths;
  const bool intoFolder = !output.isEmpty() && NamesFolder(output, inputs.size());
  if (!output.isEmpty() && !intoFolder && QFileInfo(output).exists() && !QFileInfo(output).isFile()) {
    paths.error = QStringLiteral("--output 不是普通文件：%1").arg(QDir::toNativeSeparators(output));
    return paths;
  }
  if (intoFolder && QFileInfo(output).exists() && !QFileInfo(output).isDir()) {
    paths.error = QStringLiteral("有多个文件要翻译，--output 应为文件夹，而“%1”是文件")
                      .arg(QDir::toNativeSeparators(output));
    return paths;
  }
  for (const InputFile& input : inputs) {
    QDir folder = QFileInfo(input.path).absoluteDir();
    QString text = folder.filePath(TextName(input.path));
    if (intoFolder) {
      // With output /out and folderRelative "a/b", x.pdf goes to /out/a/b/x_译文.txt; an empty
      // folderRelative leaves /out itself.
      folder = QDir(QDir(QFileInfo(output).absoluteFilePath()).filePath(input.folderRelative));
      text = folder.filePath(TextName(input.path));
    } else if (!output.isEmpty()) {
      // Only a single input gets here. Its bilingual PDF takes this file's folder but is still
      // named after the input.
      text = QFileInfo(output).absoluteFilePath();
      folder = QFileInfo(text).absoluteDir();
    }
    paths.texts.append(QDir::cleanPath(text));
    paths.bilingual.append(QDir::cleanPath(folder.filePath(BilingualName(input.path))));
  }
  // Two documents of the same name from different folders would overwrite
  // each other's translation.
  QSet<QString> taken;
  // All inputs go in before any text is compared, so a text that would overwrite a later input is
  // caught too.
  for (const InputFile& input : inputs) taken.insert(QDir::cleanPath(input.path));
  for (qsizetype i = 0; i < paths.texts.size(); ++i) {
    if (taken.contains(paths.texts[i])) {
      paths.error = QStringLiteral("译文会覆盖要翻译的文件或另一个文件的译文：%1").arg(QDir::toNativeSeparators(paths.texts[i]));
      return paths;
    }
    taken.insert(paths.texts[i]);
  }
  return paths;
}

}  // namespace batch
