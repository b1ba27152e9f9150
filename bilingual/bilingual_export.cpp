/*
 * Builds a PDF with source pages and their translations side by side, and reports failures as
 * user-facing messages instead of exceptions. The source is scanned first, because the page sizes
 * found there fix the size of each translation page. The translations then go to a temporary PDF,
 * and the number of pages each source page took is passed on with that file to the merging step.
 * An encrypted source takes one more pass through a second temporary file. The destination is
 * replaced only by the final commit, after every earlier step has succeeded.
 */
#include "bilingual/bilingual_export.h"

#include "bilingual/device_pipeline.h"
#include "bilingual/side_by_side.h"
#include "bilingual/translation_pdf.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <stdexcept>

namespace bilingual {
namespace {

// What the user is told when qpdf refuses the source.
QString SourceProblem(const QPDFExc& e) {
  switch (e.getErrorCode()) {
    case qpdf_e_password:
      return QStringLiteral("原PDF已加密，需要正确的打开密码才能导出双语PDF。");
    case qpdf_e_system:
      return QStringLiteral("无法读取原PDF文件（文件不存在或没有读取权限）。");
    case qpdf_e_damaged_pdf:
    case qpdf_e_pages:
    case qpdf_e_object:
      return QStringLiteral("原PDF已损坏，无法修复，未能导出双语PDF。");
    default:
      return QStringLiteral("原PDF的内容无法处理，未能导出双语PDF。");
  }
}

BilingualResult Failed(const QString& why) {
  BilingualResult result;
  result.error = why;
  return result;
}

// Writes the right halves; returns how many translation pages each source page took.
std::optional<std::vector<int>> WriteTranslations(const BilingualRequest& request,
                                                  const std::vector<QSizeF>& shown,
                                                  QIODevice* device) {
  TranslationPdf pdf(device);
  std::vector<int> counts;
  counts.reserve(shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    // Stands in for source pages beyond the end of request.pages, so counts still gets one entry
    // per source page. With 5 source pages and 3 paragraph lists, pages 4 and 5 are added with
    // this empty list.
    static const QList<Paragraph> none;
    const QList<Paragraph>& paragraphs = qsizetype(i) < request.pages.size() ? request.pages[qsizetype(i)] : none;
    const int written = pdf.addPage(paragraphs, shown[i], int(i) + 1);
    // Zero counts as failure too, so each stored count is at least 1.
    if (written <= 0) return std::nullopt;
    counts.push_back(written);
  }
  if (!pdf.finish()) return std::nullopt;
  return counts;
}

// An encrypted source gives an output encrypted the same way: the plain
// output is read back and written again by qpdf with the source's settings.
void EncryptLike(const QByteArray& sourcePath, const QByteArray& password, const QString& plainPath,
                 QIODevice* output) {
  QPDF source;
  source.setSuppressWarnings(true);
  // The source has to be opened with its password before its encryption parameters can be copied
  // below.
  source.processFile(sourcePath.constData(), password.isEmpty() ? nullptr : password.constData());
  QPDF plain;
  plain.setSuppressWarnings(true);
  plain.processFile(QFile::encodeName(plainPath).constData());
  DevicePipeline pipeline(output);
  QPDFWriter writer(plain);
  writer.setOutputPipeline(&pipeline);
  writer.copyEncryptionParameters(source);
  // Streams keep their existing compression; this pass changes the encryption, not the content.
  writer.setDecodeLevel(qpdf_dl_none);
  writer.write();
}

}  // namespace

BilingualResult ExportBilingualPdf(const BilingualRequest& request) {
  if (request.outputPath.isEmpty()) return Failed(QStringLiteral("没有指定双语PDF的保存位置。"));
  // Compares the files, not the path strings, so a relative and an absolute path to one existing
  // file count as equal.
  if (QFileInfo(request.outputPath) == QFileInfo(request.sourcePath))
    return Failed(QStringLiteral("双语PDF不能覆盖原PDF，请另选保存位置。"));

  const QByteArray sourcePath = QFile::encodeName(request.sourcePath);
  const QByteArray password = request.password.toUtf8();
  SourceScan scan;
  try {
    scan = ScanSource(sourcePath, password);
  } catch (const QPDFExc& e) {
    return Failed(SourceProblem(e));
  } catch (const std::exception&) {
    return Failed(QStringLiteral("原PDF的内容无法处理，未能导出双语PDF。"));
  }
  if (scan.pages.empty()) return Failed(QStringLiteral("原PDF没有页面，无法导出双语PDF。"));

  // The right halves are written first, page by page, to a file of their own.
  QTemporaryFile translationFile;
  if (!translationFile.open())
    return Failed(QStringLiteral("无法创建临时文件（临时目录不可写或磁盘已满），未能导出双语PDF。"));
  const std::optional<std::vector<int>> counts = WriteTranslations(request, scan.shownSizes, &translationFile);
  // The merging step gets this file by name, so buffered bytes must be written out first.
  if (!counts || !translationFile.flush())
    return Failed(QStringLiteral("无法写入译文页面（磁盘已满或临时目录不可写），未能导出双语PDF。"));

  QSaveFile output(request.outputPath);
  if (!output.open(QIODevice::WriteOnly))
    return Failed(QStringLiteral("无法在所选位置创建文件（没有写入权限或目录不存在）：%1")
                      .arg(QFileInfo(request.outputPath).absolutePath()));
  BilingualResult result;
  // Starts from the scan's finding and is passed by pointer, so the merging step can update it as
  // well.
  bool repaired = scan.repaired;
  try {
    SideBySideInput input{sourcePath, password, &scan, QFile::encodeName(translationFile.fileName()), *counts};
    if (!scan.encrypted) {
      result.continuationPages = WriteSideBySide(input, &output, &repaired);
    } else {
      // Must outlive EncryptLike, which reopens it by name; it is deleted on leaving this branch.
      QTemporaryFile plain;
      if (!plain.open()) throw std::runtime_error("no temporary file");
      result.continuationPages = WriteSideBySide(input, &plain, &repaired);
      if (!plain.flush()) throw std::runtime_error("temporary file not written");
      EncryptLike(sourcePath, password, plain.fileName(), &output);
    }
  } catch (const QPDFExc& e) {
    // QPDFExc derives from std::runtime_error, so its handler must come first or PDF errors would
    // be reported as a full disk.
    output.cancelWriting();
    return Failed(SourceProblem(e));
  } catch (const std::runtime_error&) {
    // The two throws for the plain temporary file end up here.
    output.cancelWriting();
    return Failed(QStringLiteral("写入双语PDF失败（磁盘已满或没有写入权限），未生成文件。"));
  } catch (const std::exception&) {
    output.cancelWriting();
    return Failed(QStringLiteral("原PDF的内容无法处理，未能导出双语PDF。"));
  }
  if (!output.commit())
    return Failed(QStringLiteral("保存双语PDF失败（磁盘已满或没有写入权限），未生成文件。"));

  result.ok = true;
  result.sourcePages = int(scan.pages.size());
  // For example, 10 source pages with 2 continuation pages give 12.
  result.outputPages = result.sourcePages + result.continuationPages;
  if (repaired) result.notes << QStringLiteral("原PDF有损坏之处，已自动修复后导出；请核对输出。");
  if (result.continuationPages > 0)
    result.notes << QStringLiteral("有 %1 页译文放不下，已在原页之后加了续页。").arg(result.continuationPages);
  return result;
}

}  // namespace bilingual
