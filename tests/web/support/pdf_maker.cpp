/*
 * Draws each inner list as the lines of one A4 page, without wrapping.
 */
#include "pdf_maker.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace webtest {

bool WritePdf(const QString& path, const QList<QStringList>& pages) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // At 72 dots per inch a unit is one point, so baselines fall at 60, 80, 100 and so on.
  writer.setResolution(72);
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(12);
  painter.setFont(font);
  for (qsizetype p = 0; p < pages.size(); ++p) {
    if (p > 0) writer.newPage();
    int y = 60;
    for (const QString& line : pages[p]) {
      painter.drawText(50, y, line);
      y += 20;
    }
  }
  return painter.end();
}

}  // namespace webtest
