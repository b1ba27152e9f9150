/*
 * Recognises the text of a page by running a separate scan program and parsing the records it
 * prints. read() turns away pages that are too large, then pages that show nothing, and only then
 * starts the program and waits for it within a time budget. The result holds the text, or a
 * reason, or neither for a page that shows nothing. Of the notices, only the first is passed on
 * for each object, whichever thread gets it.
 */
#include "blank_page_recognition.h"

#include <QProcess>
#include <optional>

#include "page_text_protocol.h"
#include "poppler_text_document.h"
#include "reader_process.h"
#include "recognition_resolution.h"

namespace viewer::module {

namespace {

// One "<KIND> [<index>] <bytes>\n<bytes>" record from the start of `output`.
bool TakeRecord(QByteArray& output, QByteArray* kind, QByteArray* text) {
  const qsizetype lineEnd = output.indexOf('\n');
  if (lineEnd < 0) return false;
  const QList<QByteArray> fields = output.left(lineEnd).split(' ');
  const qsizetype bytes = fields.last().toLongLong();
  // The length must be there in full before anything is taken. For "PAGE 3 5\nhello" the line ends
  // at 8 and the length is 5, so 14 bytes are needed and then removed.
  if (fields.size() < 2 || bytes < 0 || output.size() < lineEnd + 1 + bytes) return false;
  *kind = fields.first();
  *text = output.mid(lineEnd + 1, bytes);
  output.remove(0, lineEnd + 1 + bytes);
  return true;
}

PageRead Unreadable(const QString& reason) { return {QString(), false, reason}; }

}  // namespace

BlankPageRecognition::BlankPageRecognition(QString path, QByteArray password, Notice notice)
    : path_(std::move(path)), password_(std::move(password)), notice_(std::move(notice)) {}

PageRead BlankPageRecognition::read(PopplerTextDocument& document, int page,
                                    const std::function<void()>& recognising) {
  // Even a glance at such a page would decode all its images.
  const QSizeF size = document.pageSize(page);
  if (RecognitionDpi(size) <= 0) return Unreadable(PageTooLargeReason(size));
  if (!document.showsSomething(page)) return {};
  recognising();
  QProcess scan;
  scan.setStandardErrorFile(QProcess::nullDevice());
  scan.start(SiblingProgram(kPageScanName), {QStringLiteral("recognise"), path_, QString::number(page)});
  // The password goes through standard input because a command line can be seen by other
  // processes. QProcess buffers it until the program runs, and closing the channel ends the input.
  scan.write(password_ + '\n');
  scan.closeWriteChannel();
  if (!scan.waitForStarted(-1)) return Unreadable(QStringLiteral("无法启动文字识别程序"));
  if (!scan.waitForFinished(kRecognitionBudgetMs)) {
    scan.kill();
    // The killed process is waited for, so that none is still running when the QProcess is
    // destroyed.
    scan.waitForFinished(-1);
    return Unreadable(QStringLiteral("文字识别超过 %1 秒，已停止").arg(kRecognitionBudgetMs / 1000));
  }
  QByteArray output = scan.readAllStandardOutput();
  QByteArray kind, text;
  std::optional<PageRead> read;
  // A later PAGE or UNREADABLE record replaces an earlier one; a record cut short ends the loop.
  while (TakeRecord(output, &kind, &text)) {
    if (kind == "NOTICE") std::call_once(missingDataTold_, [&] { notice_(QString::fromUtf8(text)); });
    if (kind == "PAGE") read = PageRead{QString::fromUtf8(text), true, {}};
    if (kind == "UNREADABLE") read = Unreadable(QString::fromUtf8(text));
  }
  // Killed, crashed, or out of its memory budget before it could say so.
  if (!read) return Unreadable(QStringLiteral("文字识别程序中途退出"));
  return *read;
}

}  // namespace viewer::module
