#include "test_pdf.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>

namespace viewer_test {

bool WritePdf(const QString& path, const QList<QStringList>& pages) {
  QPdfWriter writer(path);
  writer.setResolution(300);
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(14);
  painter.setFont(font);
  for (qsizetype page = 0; page < pages.size(); ++page) {
    if (page > 0 && !writer.newPage()) return false;
    int y = 300;
    for (const QString& line : pages.at(page)) {
      painter.drawText(200, y, line);
      y += 150;
    }
  }
  return painter.end();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace viewer_test
