/*
 * Loads a file's bytes, turns them into plain text through the RTF reader or the text decoder,
 * re-flows that and splits it into segments. A stop is looked for after each stage and before any
 * error is passed on, so a stopped read comes back with neither segments nor an error.
 */
#include "reading/text_document_segments.h"

#include <QFileInfo>

#include "text/rtf_reader.h"
#include "text/text.h"

namespace reading {

SegmentsOutcome ReadTextDocumentSegments(const QString& path, const std::function<void(const QString&)>& report,
                                         const text::ShouldStop& stop) {
  const QString name = QFileInfo(path).fileName();
  // An unset `stop` counts as never stopping.
  const auto stopped = [&stop] { return stop && stop(); };
  SegmentsOutcome outcome;
  report(QStringLiteral(u"正在读取 %1…").arg(name));
  QByteArray bytes;
  text::DocumentLoadResult result = text::ReadDocumentBytes(path, &bytes, {}, stop);
  if (stopped()) return {};
  QString plainText;
  if (result.ok && text::IsRtfDocument(bytes)) {
    text::RtfContent content;
    result = text::ReadRtfBytes(path, bytes, &content);
    // Lets go of the file's bytes before the plain text is built, so that a large file does not
    // take up memory in both forms.
    bytes = QByteArray();
    if (result.ok && !stopped()) plainText = text::RtfPlainText(content);
  } else if (result.ok) {
    QString paragraphs;
    result = text::DecodeDocumentText(path, bytes, &paragraphs, stop);
    bytes = QByteArray();
    if (result.ok && !stopped()) plainText = text::ParagraphsPlainText(paragraphs, stop);
  }
  if (stopped()) return {};
  if (!result.ok) {
    outcome.error = result.error;
    return outcome;
  }
  // The window re-flows the pane's text before it is translated.
  report(QStringLiteral(u"正在整理 %1 的段落…").arg(name));
  const QString reflowed = text::ReflowText(plainText);
  if (stopped()) return {};
  outcome.segments = core::SegmentsOfText(reflowed);
  outcome.ok = true;
  return outcome;
}

}  // namespace reading
