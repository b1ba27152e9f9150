/*
 * Writes small PDF files and reads their text back, so that tests work on a real text layer.
 * WritePdf draws each page either as text lines or as a bare picture; PdfDocumentTextSource loads
 * such a file and passes each page's text through WithCrLf.
 */
#include "pdf_fixtures.h"

#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfSelection>
#include <QPdfWriter>

namespace text::testing {

namespace {

// Nothing wraps or starts a new page here, so the caller must pass lines that fit the page.
void DrawTextPage(QPainter& painter, const QStringList& lines) {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPointSize(11);
  painter.setFont(font);
  const int lineHeight = painter.fontMetrics().height() * 3 / 2;
  int y = lineHeight * 2;
  for (const QString& line : lines) {
    painter.drawText(lineHeight, y, line);
    y += lineHeight;
  }
}

// A scanned page: pixels only, nothing for text extraction to find.
void DrawImagePage(QPainter& painter) {
  QImage image(200, 120, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block ends this painter before the image is drawn onto the page.
    QPainter imagePainter(&image);
    imagePainter.fillRect(20, 20, 160, 20, Qt::black);
    imagePainter.fillRect(20, 60, 120, 20, Qt::darkGray);
  }
  painter.drawImage(QRect(300, 300, 2000, 1200), image);
}

}  // namespace

bool WritePdf(const QString& path, const QList<PdfPageContent>& pages) {
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(300);
  QPainter painter;
  if (!painter.begin(&writer)) return false;
  bool first = true;
  for (const PdfPageContent& page : pages) {
    // begin() already opened the first page, so newPage() is called only from the second one on.
    if (!first && !writer.newPage()) return false;
    first = false;
    if (page.imageOnly) {
      DrawImagePage(painter);
    } else {
      DrawTextPage(painter, page.lines);
    }
  }
  return painter.end();
}

PdfDocumentTextSource::PdfDocumentTextSource(const QString& path) : path_(path) {
  // A failed load is not reported here; isLoaded() tells it from the document's status.
  if (!path_.isEmpty()) document_.load(path_);
}

QString PdfDocumentTextSource::pageText(int pageIndex) {
  return WithCrLf(document_.getAllText(pageIndex).text());
}

QString WithCrLf(const QString& text) {
  QString result;
  result.reserve(text.size() + text.size() / 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // "\n\n" becomes "\r\n\r\n", since the second LF follows an LF and not a CR. A lone CR is kept
    // as it is.
    if (c == u'\n' && (i == 0 || text.at(i - 1) != u'\r')) result.append(u'\r');
    result.append(c);
  }
  return result;
}

}  // namespace text::testing
