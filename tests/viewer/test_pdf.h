#pragma once
// Writing small PDF files for the viewer tests.

#include <QList>
#include <QString>
#include <QStringList>

namespace viewer_test {

// One page per entry; each page's lines are drawn one below the other, so
// that the PDF engine reads them back as separate lines.
bool WritePdf(const QString& path, const QList<QStringList>& pages);

// Writes raw bytes to a file.
bool WriteBytes(const QString& path, const QByteArray& bytes);

}  // namespace viewer_test
