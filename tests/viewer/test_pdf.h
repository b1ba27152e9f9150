#pragma once
// Writing small PDF files for the viewer tests.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace viewer_test {

// One page per entry; each page's lines are drawn one below the other, so
// that the PDF engine reads them back as separate lines.
bool WritePdf(const QString& path, const QList<QStringList>& pages);

// A one-page PDF showing `text` (ASCII), encrypted with the standard
// security handler (revision 2, RC4 40 bit): it opens only with the user or
// the owner password.
bool WriteEncryptedPdf(const QString& path, const QByteArray& text, const QByteArray& userPassword,
                       const QByteArray& ownerPassword);

// One page per entry: a page of text lines as WritePdf draws them, or, when
// `scan` is set, a page that is only that image (a scanned page), filling the
// A4 page.
struct MixedPage {
  QStringList lines;
  QImage scan;
};
bool WriteMixedPdf(const QString& path, const QList<MixedPage>& pages);

// Writes raw bytes to a file.
bool WriteBytes(const QString& path, const QByteArray& bytes);

}  // namespace viewer_test
