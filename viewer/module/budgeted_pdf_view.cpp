/*
 * Paints a PDF view from images that a separate drawer delivers. Painting and drawing form a loop:
 * paintEvent() finds the visible pages through layout(), paints the images at hand and asks the
 * drawer for the others, and keepDrawing() stores each result and triggers the next painting. Page
 * places are computed when needed and dropped when zoom, size, spacing, margins or document
 * change. A refusal outranks an image: the page loses its drawing and is not asked for again until
 * stopDrawing() clears the refusals.
 */
#include "budgeted_pdf_view.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "page_draw_protocol.h"

namespace viewer::module {
namespace {

// Drawn pages kept for scrolling back: about twenty pages at a usual size.
constexpr qint64 kKeptImageBytes = 256LL * 1024 * 1024;

// The size a page is drawn at: its size on the screen, or less for a page
// zoomed beyond the drawing's pixel budget (then scaled up when shown).
QSize DrawingSize(QSize onScreen) {
  // Counted in 64 bits, since the product of two large sides can overflow an int. A page with four
  // times the allowed pixels gets the scale sqrt(1/4) = 0.5 for each side; the lower bound of 1
  // keeps a very thin page from losing a side.
  const qint64 pixels = qint64(onScreen.width()) * onScreen.height();
  if (pixels <= kMaxDrawPixels) return onScreen;
  const double scale = std::sqrt(double(kMaxDrawPixels) / double(pixels));
  return QSize(std::max(1, int(onScreen.width() * scale)), std::max(1, int(onScreen.height() * scale)));
}

}  // namespace

BudgetedPdfView::BudgetedPdfView(QWidget* parent)
    : QPdfView(parent), screenResolution_(QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0) {
  // Only the places are dropped. The images stay and are shown stretched to the new size until
  // fresh drawings arrive.
  const auto relayout = [this] {
    forgetLayout();
    viewport()->update();
  };
  connect(this, &QPdfView::zoomModeChanged, this, relayout);
  connect(this, &QPdfView::zoomFactorChanged, this, relayout);
  connect(this, &QPdfView::pageSpacingChanged, this, relayout);
  connect(this, &QPdfView::documentMarginsChanged, this, relayout);
  connect(this, &QPdfView::pageModeChanged, this, relayout);
  connect(this, &QPdfView::documentChanged, this, [this](QPdfDocument* document) {
    forgetDocument();
    // Otherwise a status change of the previous document would still clear the pages of the new
    // one.
    disconnect(statusConnection_);
    if (document)
      statusConnection_ = connect(document, &QPdfDocument::statusChanged, this, &BudgetedPdfView::forgetDocument);
  });
  connect(&drawer_, &PageDrawer::drawn, this, &BudgetedPdfView::keepDrawing);
  connect(&drawer_, &PageDrawer::refused, this, &BudgetedPdfView::refusePage);
}

BudgetedPdfView::~BudgetedPdfView() {
  // drawer_ is declared first and so destroyed after images_ and the other fields; a late signal
  // from it must not reach slots that use them.
  drawer_.disconnect(this);
  disconnect(statusConnection_);
}

QString BudgetedPdfView::drawFromOnceOpened(const QString& path, const QString& password) {
  // Comes first so that refusals and images of the previous file, kept by page number, are not
  // applied to the new one.
  stopDrawing();
  return drawer_.openWithinBudget(path, password);
}

void BudgetedPdfView::stopDrawing() {
  drawer_.close();
  noPages_.clear();
  images_.clear();
  recentlyShown_.clear();
  imageBytes_ = 0;
  refused_.clear();
  viewport()->update();
}

void BudgetedPdfView::refusePage(int page, const QString& reason) {
  // The first reason stands, and pageRefused is emitted once for a page until stopDrawing() clears
  // the refusals.
  if (refused_.contains(page)) return;
  refused_.insert(page, reason);
  if (const auto image = images_.constFind(page); image != images_.cend()) {
    imageBytes_ -= image->sizeInBytes();
    images_.erase(image);
    recentlyShown_.removeOne(page);
  }
  emit pageRefused(page, reason);
  viewport()->update();
}

void BudgetedPdfView::showNoPages(const QString& reason) {
  drawer_.close();
  // paintEvent() takes a non-empty text as the sign to show no pages, so the reason must not be
  // empty.
  noPages_ = reason;
  viewport()->update();
}

// Runs on each status change as well, so it leaves refused_ and noPages_ alone: a refusal made
// while the document is still loading survives.
void BudgetedPdfView::forgetDocument() {
  pointSizes_.clear();
  forgetLayout();
  images_.clear();
  recentlyShown_.clear();
  imageBytes_ = 0;
  viewport()->update();
}

void BudgetedPdfView::keepDrawing(int page, const QImage& image) {
  // A drawing may arrive after its page was refused or the document changed. While no document is
  // ready the layout is empty, so every page is turned away here.
  if (refused_.contains(page) || page < 0 || page >= int(layout().size())) return;
  if (const auto old = images_.constFind(page); old != images_.cend()) imageBytes_ -= old->sizeInBytes();
  images_.insert(page, image);
  imageBytes_ += image.sizeInBytes();
  recentlyShown_.removeOne(page);
  recentlyShown_.append(page);
  // Pages on the screen stay; those out of sight longest go first.
  for (qsizetype i = 0; imageBytes_ > kKeptImageBytes && i < recentlyShown_.size();) {
    const int oldest = recentlyShown_.at(i);
    // The index moves on only past pages that stay, as a removal brings the next one to the same
    // place. With 4, 7, 8, 9 in the list and 8 and 9 on the screen, 4 goes first, then 7 if still
    // needed; after that the loop ends even when the images exceed the limit.
    if (shownNow_.contains(oldest) || oldest == page) {
      ++i;
      continue;
    }
    imageBytes_ -= images_.take(oldest).sizeInBytes();
    recentlyShown_.removeAt(i);
  }
  viewport()->update();
}

const std::vector<QRect>& BudgetedPdfView::layout() {
  const QPdfDocument* pdf = document();
  if (!pdf || pdf->status() != QPdfDocument::Status::Ready) {
    pointSizes_.clear();
    layout_.clear();
    return layout_;
  }
  const QSize viewportSize = viewport()->size();
  // Only the viewport's size is compared here; the other settings clear layout_ through their
  // change signals. A new setting used below needs such a signal too.
  if (!layout_.empty() && layoutViewport_ == viewportSize) return layout_;
  if (pointSizes_.empty()) {
    const int pages = pdf->pageCount();
    pointSizes_.reserve(size_t(std::max(0, pages)));
    for (int page = 0; page < pages; ++page) pointSizes_.push_back(pdf->pagePointSize(page));
  }
  // As QPdfView places its pages in its multi-page mode: each page scaled
  // to the zoom, centred, one below the other within the margins.
  const QMargins margins = documentMargins();
  std::vector<QSize> sizes;
  sizes.reserve(pointSizes_.size());
  int widest = 0;
  for (const QSizeF& points : pointSizes_) {
    // At 96 dots per inch the resolution is 96 / 72, so a page of 612 x 792 points becomes 816 x
    // 1056. Fitted to a viewport 1000 wide with margins of 6 and 6, it is scaled by 988 / 816 to
    // 988 x 1279.
    QSize size = QSizeF(points * screenResolution_).toSize();
    if (zoomMode() == ZoomMode::Custom) {
      size = QSizeF(points * screenResolution_ * zoomFactor()).toSize();
    } else if (zoomMode() == ZoomMode::FitToWidth && size.width() > 0) {
      size *= qreal(viewportSize.width() - margins.left() - margins.right()) / qreal(size.width());
    } else if (zoomMode() == ZoomMode::FitInView) {
      size = size.scaled(viewportSize - QSize(margins.left() + margins.right(), pageSpacing()), Qt::KeepAspectRatio);
    }
    widest = std::max(widest, size.width());
    sizes.push_back(size);
  }
  const int totalWidth = widest + margins.left() + margins.right();
  layout_.clear();
  layout_.reserve(sizes.size());
  int y = margins.top();
  for (const QSize& size : sizes) {
    // Centred in the wider of content and viewport. With a widest page of 800 and margins of 6 and
    // 6, the content is 812 wide: that page starts at 100 in a viewport of 1000, and at 6 in one
    // of 600, which then scrolls.
    layout_.emplace_back(QPoint((std::max(totalWidth, viewportSize.width()) - size.width()) / 2, y), size);
    y += size.height() + pageSpacing();
  }
  layoutViewport_ = viewportSize;
  return layout_;
}

QRect BudgetedPdfView::pageRect(int page) {
  const std::vector<QRect>& pages = layout();
  if (page < 0 || page >= int(pages.size())) return {};
  return pages[size_t(page)].translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void BudgetedPdfView::paintEvent(QPaintEvent* event) {
  // QPdfView's own painting would have the engine draw here; it is not called.
  QPainter painter(viewport());
  if (!noPages_.isEmpty()) {
    paintPlaceholder(painter, viewport()->rect(), noPages_);
    return;
  }
  painter.fillRect(event->rect(), palette().brush(QPalette::Dark));
  const std::vector<QRect>& pages = layout();
  shownNow_.clear();
  QList<PageDrawer::Request> wanted;
  const QRect visible(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                      viewport()->height());
  painter.translate(-visible.topLeft());
  // Pages lie in rising order, so a binary search finds the first one that reaches the visible
  // top, and the loop stops at the first that starts below the bottom. Long documents thus cost
  // little to paint.
  auto page = std::lower_bound(pages.begin(), pages.end(), visible.top(),
                               [](const QRect& rect, int top) { return rect.bottom() < top; });
  for (; page != pages.end() && page->top() <= visible.bottom(); ++page) {
    const int index = int(page - pages.begin());
    painter.fillRect(*page, Qt::white);
    if (const auto reason = refused_.constFind(index); reason != refused_.cend()) {
      paintPlaceholder(painter, *page, *reason);
      // Skips the rest, so a refused page is neither counted as shown nor asked for.
      continue;
    }
    shownNow_.insert(index);
    const QSize size = DrawingSize(page->size());
    const auto image = images_.constFind(index);
    if (image != images_.cend()) {
      painter.drawImage(*page, *image);
      recentlyShown_.removeOne(index);
      recentlyShown_.append(index);
    } else if (drawer_.pageInFlight() == index) {
      painter.setPen(Qt::gray);
      painter.drawText(*page, Qt::AlignCenter, QStringLiteral("正在绘制…"));
    }
    if (image == images_.cend() || image->size() != size) wanted.append({index, size});
  }
  // Handed over even when empty, so that the drawer learns that no visible page lacks a drawing.
  drawer_.want(wanted);
}

void BudgetedPdfView::paintPlaceholder(QPainter& painter, const QRect& page, const QString& text) const {
  painter.fillRect(page, QColor(0xf2, 0xf2, 0xf2));
  painter.setPen(QColor(0x60, 0x60, 0x60));
  // A twelfth of the width, so 68 for a page 816 wide, but at least 4 on a tiny page.
  const int margin = std::max(4, page.width() / 12);
  painter.drawText(page.adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void BudgetedPdfView::resizeEvent(QResizeEvent* event) {
  QPdfView::resizeEvent(event);
  forgetLayout();
}

}  // namespace viewer::module
