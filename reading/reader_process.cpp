/*
 * Prepares a helper process and frames what it writes to standard output. Page, paragraph, notice
 * and unreadable records are a header line ending in the payload's byte count, then the payload,
 * so line breaks inside it need no escaping; the end record is a bare line. They share one writer,
 * which flushes after each record so that it does not wait in stdio's buffer.
 */
#include "reading/reader_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "reading/page_text_protocol.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#endif

namespace reading {

void LimitMemory() {
  // AddressSanitizer reserves terabytes of address space up front; a limit
  // on it would stop the sanitizer, not the file.
#if defined(Q_OS_UNIX) && !defined(__SANITIZE_ADDRESS__)
  const rlimit limit{rlim_t(kMemoryBudgetBytes), rlim_t(kMemoryBudgetBytes)};
  // The hard limit drops with the soft one, so an unprivileged process cannot raise it again.
  setrlimit(RLIMIT_AS, &limit);
#endif
}

void EndWithParent() {
#ifdef Q_OS_LINUX
  // SIGKILL cannot be caught or blocked, so a helper busy inside one page ends too.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
}

std::unique_ptr<QCoreApplication> StartHelper(int& argc, char** argv) {
  EndWithParent();
  LimitMemory();
  return std::make_unique<QCoreApplication>(argc, argv);
}

QByteArray ReadPassword() {
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) return {};
  return ReadPassword(input);
}

QByteArray ReadPassword(QFile& input) {
  // At the end of input this is empty, and so is the password.
  QByteArray password = input.readLine();
  while (password.endsWith('\n') || password.endsWith('\r')) password.chop(1);
  return password;
}

void WriteRecord(const QByteArray& bytes) {
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fflush(stdout);
}

void WritePage(int page, const QString& text) {
  // The header counts UTF-8 bytes, not QString units: "你好" has 2 units but is announced as 6.
  const QByteArray bytes = text.toUtf8();
  WriteRecord("PAGE " + QByteArray::number(page) + ' ' + QByteArray::number(bytes.size()) + '\n' + bytes);
}

void WriteParagraphs(int page, const PageParagraphs& paragraphs) {
  QByteArray lines;
  for (const PageParagraph& p : paragraphs) {
    const QRectF& box = p.box;
    // Eight fields a line, such as "72.00 90.50 200.00 12.00 0 35 11.00 0"; the decimal point is
    // '.' in any locale.
    lines += QByteArray::number(box.x(), 'f', 2) + ' ' + QByteArray::number(box.y(), 'f', 2) + ' ' +
             QByteArray::number(box.width(), 'f', 2) + ' ' + QByteArray::number(box.height(), 'f', 2) + ' ' +
             QByteArray::number(p.start) + ' ' + QByteArray::number(p.length) + ' ' +
             QByteArray::number(p.textSize, 'f', 2) + ' ' + (p.bold ? '1' : '0') + '\n';
  }
  WriteRecord("PARAGRAPHS " + QByteArray::number(page) + ' ' + QByteArray::number(lines.size()) + '\n' + lines);
}

void WriteNotice(const QString& notice) {
  const QByteArray bytes = notice.toUtf8();
  WriteRecord("NOTICE " + QByteArray::number(bytes.size()) + '\n' + bytes);
}

void WriteUnreadable(int page, const QString& reason) {
  const QByteArray bytes = reason.toUtf8();
  WriteRecord("UNREADABLE " + QByteArray::number(page) + ' ' + QByteArray::number(bytes.size()) + '\n' + bytes);
}

void WriteEnd(int readable, int pages) { WriteRecord(readable < pages ? "END pages\n" : "END done\n"); }

// Needs the application object to exist, since applicationDirPath() depends on it.
QString SiblingProgram(const char* name) {
  QString program = QLatin1String(name);
#ifdef Q_OS_WIN
  program += QLatin1String(".exe");
#endif
  return QDir(QCoreApplication::applicationDirPath()).filePath(program);
}

}  // namespace reading
