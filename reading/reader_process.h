#pragma once
// What the page-text reader and its page-scan helper share: their budget,
// their records on standard output (page_text_protocol.h), the password on
// standard input.

#include <QByteArray>
#include <QString>
#include <memory>

#include "reading/page_paragraph.h"

class QCoreApplication;
class QFile;

namespace reading {

// How a helper's main() begins: the helper ends with the process that
// started it and keeps within the budget below, then makes its application
// (which keeps `argc` by reference).
std::unique_ptr<QCoreApplication> StartHelper(int& argc, char** argv);
// Address-space budget: a compressed page may unpack to gigabytes.
void LimitMemory();
// The helper ends with the reader that started it, even when killed.
void EndWithParent();
// The first line of standard input, without its line break.
QByteArray ReadPassword();
// The same from standard input already opened as `input`, which then reads on.
QByteArray ReadPassword(QFile& input);

void WriteRecord(const QByteArray& bytes);
void WritePage(int page, const QString& text);
void WriteNotice(const QString& notice);
void WriteParagraphs(int page, const PageParagraphs& paragraphs);
void WriteUnreadable(int page, const QString& reason);
// "END pages" when the page budget cut the document, else "END done".
void WriteEnd(int readable, int pages);

// A program beside the running one, e.g. "quorvel-pagescan".
QString SiblingProgram(const char* name);

}  // namespace reading
