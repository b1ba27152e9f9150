#pragma once
// PDF files for the tests, written with QPdfWriter: one page per entry, each
// page's lines drawn one under the other.

#include <QString>
#include <QStringList>

namespace webtest {

bool WritePdf(const QString& path, const QList<QStringList>& pages);

}  // namespace webtest
