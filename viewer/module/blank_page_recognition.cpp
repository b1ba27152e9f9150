#include "blank_page_recognition.h"

#include <QProcess>

#include "page_text_protocol.h"
#include "poppler_text_document.h"
#include "reader_process.h"

namespace viewer::module {

namespace {

// One "<KIND> [<index>] <bytes>\n<bytes>" record from the start of `output`.
bool TakeRecord(QByteArray& output, QByteArray* kind, QByteArray* text) {
  const qsizetype lineEnd = output.indexOf('\n');
  if (lineEnd < 0) return false;
  const QList<QByteArray> fields = output.left(lineEnd).split(' ');
  const qsizetype bytes = fields.last().toLongLong();
  if (fields.size() < 2 || bytes < 0 || output.size() < lineEnd + 1 + bytes) return false;
  *kind = fields.first();
  *text = output.mid(lineEnd + 1, bytes);
  output.remove(0, lineEnd + 1 + bytes);
  return true;
}

}  // namespace

BlankPageRecognition::BlankPageRecognition(QString path, QByteArray password, Notice notice)
    : path_(std::move(path)), password_(std::move(password)), notice_(std::move(notice)) {}

QString BlankPageRecognition::read(PopplerTextDocument& document, int page,
                                   const std::function<void()>& recognising) {
  if (!document.showsSomething(page)) return {};
  recognising();
  QProcess scan;
  scan.setStandardErrorFile(QProcess::nullDevice());
  scan.start(SiblingProgram(kPageScanName), {QStringLiteral("recognise"), path_, QString::number(page)});
  scan.write(password_ + '\n');
  scan.closeWriteChannel();
  scan.waitForFinished(-1);
  QByteArray output = scan.readAllStandardOutput();
  QByteArray kind, text;
  QString pageText;
  while (TakeRecord(output, &kind, &text)) {
    if (kind == "NOTICE") std::call_once(missingDataTold_, [&] { notice_(QString::fromUtf8(text)); });
    if (kind == "PAGE") pageText = QString::fromUtf8(text);
  }
  return pageText;
}

}  // namespace viewer::module
