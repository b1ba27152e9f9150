// Writes "introduce.pdf", the short bilingual guide that the main window shows
// at start. It is run by the build, so the guide always matches the program's
// menu captions and never has to be kept as a binary in the repository.
//
// Usage: make_introduce <output.pdf>

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <cstdio>

#include "app/introduce/introduce_text.h"

namespace {

constexpr int kResolution = 300;  // dots per inch of the page's coordinates
constexpr int kMarginMm = 18;

// The Chinese needs a CJK face; Noto Sans CJK is what the run scripts install.
QString CjkFamily() {
  const QStringList preferred = {QStringLiteral("Noto Sans CJK SC"),
                                 QStringLiteral("Noto Sans CJK TC"),
                                 QStringLiteral("Noto Serif CJK SC")};
  const QStringList families = QFontDatabase::families();
  for (const QString& family : preferred) {
    if (families.contains(family)) return family;
  }
  return {};
}

QFont MakeFont(const QString& family, int pointSize, bool bold) {
  QFont font(family);
  font.setPointSize(pointSize);
  font.setBold(bold);
  return font;
}

// Lays the guide out top to bottom, keeping the current height.
class PageWriter {
 public:
  PageWriter(QPainter& painter, const QString& family)
      : painter_(painter), family_(family), width_(painter.viewport().width()) {}

  void Paragraph(const char* utf8, int pointSize, bool bold, const QColor& colour,
                 int indent = 0) {
    const QString text = QString::fromUtf8(utf8);
    painter_.setFont(MakeFont(family_, pointSize, bold));
    painter_.setPen(colour);
    const QRect area(indent, y_, width_ - indent, 100000);
    const QRect used = painter_.boundingRect(area, Qt::TextWordWrap, text);
    painter_.drawText(area, Qt::TextWordWrap, text);
    y_ += used.height();
  }

  void Space(int dots) { y_ += dots; }

  void Rule() {
    painter_.setPen(QPen(QColor(0x2f, 0x6f, 0xa8), 4));
    painter_.drawLine(0, y_, width_, y_);
    y_ += 40;
  }

 private:
  QPainter& painter_;
  QString family_;
  int width_;
  int y_ = 0;
};

void WriteGuide(QPainter& painter, const QString& family) {
  const QColor ink(0x20, 0x20, 0x20);
  const QColor accent(0x2f, 0x6f, 0xa8);
  const QColor muted(0x55, 0x55, 0x55);
  PageWriter page(painter, family);
  page.Paragraph(introduce::kTitleZh, 26, true, accent);
  page.Paragraph(introduce::kTitleEn, 16, false, muted);
  page.Space(30);
  page.Rule();
  int number = 1;
  for (const introduce::Step& step : introduce::kSteps) {
    const QByteArray heading = QByteArray::number(number++) + ". " + step.headingZh;
    page.Paragraph(heading.constData(), 16, true, ink);
    page.Paragraph(step.bodyZh, 13, false, ink, 60);
    page.Space(10);
    page.Paragraph(step.bodyEn, 12, false, muted, 60);
    page.Space(60);
  }
  page.Rule();
  page.Paragraph(introduce::kFooterZh, 12, false, ink);
  page.Paragraph(introduce::kFooterEn, 11, false, muted);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_introduce <output.pdf>\n");
    return 2;
  }
  const QString family = CjkFamily();
  if (family.isEmpty()) {
    std::fprintf(stderr, "make_introduce: no Noto CJK font found (install fonts-noto-cjk)\n");
    return 1;
  }

  QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
  writer.setTitle(QStringLiteral("Quorvel 使用说明 / Getting started"));
  writer.setCreator(QStringLiteral("Quorvel"));
  writer.setResolution(kResolution);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                   QPageLayout::Millimeter));
  QPainter painter;
  if (!painter.begin(&writer)) {
    std::fprintf(stderr, "make_introduce: cannot write %s\n", argv[1]);
    return 1;
  }
  WriteGuide(painter, family);
  return painter.end() ? 0 : 1;
}
