/*
 * Writes progress to one stream, redrawing a single line on a terminal and printing separate lines
 * elsewhere. barShown_ remembers that a redrawn line is standing, so line() and the destructor
 * wipe it first. documentStarted() has to come before a document's progress(), as it sets the name
 * shown and resets the counts.
 */
#include "batch/progress_output.h"

#include <QDir>
#include <QFileInfo>


#ifdef Q_OS_WIN
#include <io.h>
#define QUORVEL_ISATTY _isatty
#define QUORVEL_FILENO _fileno
#else
#include <unistd.h>
#define QUORVEL_ISATTY isatty
#define QUORVEL_FILENO fileno
#endif

namespace batch {

ProgressOutput::~ProgressOutput() { clearBar(); }

bool ProgressOutput::IsTerminal(std::FILE* stream) { return QUORVEL_ISATTY(QUORVEL_FILENO(stream)) != 0; }

void ProgressOutput::documentStarted(const QString& name, int index, int count) {
  name_ = QFileInfo(name).fileName();
  document_ = count > 1 ? QStringLiteral("(%1/%2) %3").arg(index).arg(count).arg(name_) : name_;
  // No real count is -1, so a new document's first progress is printed even if its counts equal
  // the last document's.
  lastDone_ = -1;
  lastParts_ = -1;
  if (!terminal_) line(QStringLiteral("%1：开始翻译").arg(document_));
}

void ProgressOutput::step(const QString& text) {
  if (terminal_) redraw(text);
}

void ProgressOutput::progress(int partsDone, int parts, const QString& status) {
  if (terminal_) {
    redraw(Bar(partsDone, parts, status, document_));
    return;
  }
  if (partsDone == lastDone_ && parts == lastParts_) return;
  lastDone_ = partsDone;
  lastParts_ = parts;
  line(QStringLiteral("%1：%2").arg(document_, status));
}

void ProgressOutput::redraw(const QString& text) {
  // The escape sequence erases what a longer previous text left to the right.
  write(QStringLiteral("\r") + text + QStringLiteral("\x1b[K"));
  barShown_ = true;
}

void ProgressOutput::line(const QString& text) {
  clearBar();
  write(text + u'\n');
}

QString ProgressOutput::Bar(int partsDone, int parts, const QString& status, const QString& name, int width) {
  // With width 24, 3 of 8 parts give 24 * 3 / 8 = 9 '#' and 15 dots; no parts at all gives a full
  // bar. The bounds keep both lengths from going negative.
  const int filled = parts > 0 ? int(qint64(width) * qBound(0, partsDone, parts) / parts) : width;
  return QStringLiteral("[%1%2] %3  %4").arg(QString(filled, u'#'), QString(width - filled, u'.'), status, name);
}

void ProgressOutput::clearBar() {
  if (!barShown_) return;
  write(QStringLiteral("\r\x1b[K"));
  barShown_ = false;
}

void ProgressOutput::write(const QString& text) {
  std::fputs(text.toUtf8().constData(), stream_);
  // The bar ends without a newline, so a buffered stream could hold it back.
  std::fflush(stream_);
}

}  // namespace batch
