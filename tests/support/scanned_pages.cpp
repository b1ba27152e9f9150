/*
 * Typesets paragraphs on white paper and then degrades the picture in a fixed order: lay out,
 * paint, turn, convert to grey, speckle. Layout runs before the page image exists because an
 * open-ended page takes its height from the last placed box. The turn comes before the noise, so
 * its smoothing does not blur the grain, and the grey conversion comes before Speckle, which works
 * on single bytes.
 */
#include "scanned_pages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>
#include <algorithm>
#include <vector>

namespace test_support {
namespace {

// Measuring and drawing must share these flags, or the text would wrap differently from the box
// computed for it.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

int DotsPerMeter(int dpi) { return qRound(dpi / 0.0254); }

QImage BlankPaper(QSize pixels, int dpi) {
  QImage paper(pixels, QImage::Format_RGB32);
  paper.setDotsPerMeterX(DotsPerMeter(dpi));
  paper.setDotsPerMeterY(DotsPerMeter(dpi));
  paper.fill(Qt::white);
  return paper;
}

struct PlacedParagraph {
  QRectF box;
  QString text;
};

// Where each paragraph goes, one empty line apart, measured for `device`
// (whose resolution decides how many pixels a point is).
std::vector<PlacedParagraph> LayOut(const QStringList& paragraphs, const QFont& font, const QPaintDevice* device,
                                    double left, double top, double width, double bottom) {
  // The device's resolution turns points into pixels: 12 points at 300 dpi are 50 pixels.
  const QFontMetricsF metrics(font, device);
  std::vector<PlacedParagraph> placed;
  double y = top;
  for (const QString& paragraph : paragraphs) {
    // The huge height leaves the text unbounded below, so the box comes back with the height the
    // wrapped paragraph needs.
    const QRectF box = metrics.boundingRect(QRectF(left, y, width, 1e7), kTextFlags, paragraph);
    // Stops at the first paragraph that does not fit without trying shorter ones after it, so the
    // result is always a leading run of the input.
    if (!placed.empty() && y + box.height() > bottom) break;
    placed.push_back({QRectF(left, y, width, box.height()), paragraph});
    y += box.height() + metrics.lineSpacing();
  }
  return placed;
}

QImage Turned(const QImage& page, double degrees) {
  QImage turned = BlankPaper(page.size(), qRound(page.dotsPerMeterX() * 0.0254));
  QPainter painter(&turned);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Moving the origin to the centre and drawing from minus half the size turns the page about its
  // middle. The size stays the same, so corners that swing out are cut off and the bare ones stay
  // white.
  painter.translate(page.width() / 2.0, page.height() / 2.0);
  painter.rotate(-degrees);  // Qt turns clockwise on screen for positive angles
  painter.drawImage(QPointF(-page.width() / 2.0, -page.height() / 2.0), page);
  return turned;
}

void Speckle(QImage* grey, int noise, quint32 seed) {
  QRandomGenerator random(seed);
  for (int y = 0; y < grey->height(); ++y) {
    uchar* line = grey->scanLine(y);
    for (int x = 0; x < grey->width(); ++x) {
      // With noise 10, bounded(21) gives 0 to 20, hence -10 to 10. The clamp must precede the
      // cast, or 260 would wrap round to 4.
      const int deviation = random.bounded(2 * noise + 1) - noise;
      line[x] = static_cast<uchar>(std::clamp(line[x] + deviation, 0, 255));
    }
  }
  // Dust: small dark dots, about one per 20000 pixels.
  const qint64 specks = qint64(grey->width()) * grey->height() / 20000;
  // An A4 page at 300 dpi, 2481 by 3507 pixels, gets 435 specks.
  for (qint64 i = 0; i < specks; ++i) {
    const int cx = random.bounded(grey->width());
    const int cy = random.bounded(grey->height());
    const int radius = 1 + random.bounded(2);
    for (int y = std::max(0, cy - radius); y <= std::min(grey->height() - 1, cy + radius); ++y)
      for (int x = std::max(0, cx - radius); x <= std::min(grey->width() - 1, cx + radius); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) grey->scanLine(y)[x] = 40;
  }
}

}  // namespace

ScannedPage MakeScannedPage(const QStringList& paragraphs, const PageLook& look, int dpi) {
  QFont font(look.fontFamily);
  font.setPointSizeF(look.pointSize);
  const double margin = look.marginInches * dpi;
  const double width = look.paperInches.width() * dpi - 2 * margin;
  const double paperHeight = look.paperInches.height() > 0 ? look.paperInches.height() * dpi : 1e7;

  const QImage measuring = BlankPaper(QSize(1, 1), dpi);
  const std::vector<PlacedParagraph> placed =
      LayOut(paragraphs, font, &measuring, margin, margin, width, paperHeight - margin);

  // With open-ended paper this height is only a placeholder, replaced before an image of that size
  // is allocated.
  QSize pixels(qRound(look.paperInches.width() * dpi), qRound(paperHeight));
  if (look.paperInches.height() <= 0)
    pixels.setHeight(qRound((placed.empty() ? margin : placed.back().box.bottom()) + margin));

  ScannedPage page;
  QImage paper = BlankPaper(pixels, dpi);
  {
    QPainter painter(&paper);
    painter.setFont(font);
    painter.setPen(Qt::black);
    QStringList set;
    for (const PlacedParagraph& p : placed) {
      painter.drawText(p.box, kTextFlags, p.text);
      set.append(p.text);
    }
    page.text = set.join(QStringLiteral("\n\n"));
    page.paragraphs = static_cast<int>(placed.size());
  }
  if (look.skewDegrees != 0) paper = Turned(paper, look.skewDegrees);
  page.image = paper.convertToFormat(QImage::Format_Grayscale8);
  if (look.noise > 0) Speckle(&page.image, look.noise, look.seed);
  page.image.setDotsPerMeterX(DotsPerMeter(dpi));
  page.image.setDotsPerMeterY(DotsPerMeter(dpi));
  return page;
}

}  // namespace test_support
