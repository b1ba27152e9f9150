#pragma once
// The page view, drawing its pages apart from the window. QPdfView lays the
// pages out, scrolls, zooms and pages through; its pages, though, would be
// drawn by the PDF engine in this process, where a hostile page cannot be
// stopped. Here they come from the page-drawing process (PageDrawer), within
// its budgets; a page that outran them, or that the text reader found over
// its own, shows a placeholder that says why.

#include <QHash>
#include <QImage>
#include <QList>
#include <QPdfView>
#include <QRect>
#include <QSet>
#include <QSizeF>
#include <vector>

#include "page_drawer.h"

namespace viewer::module {

class BudgetedPdfView : public QPdfView {
  Q_OBJECT
 public:
  explicit BudgetedPdfView(QWidget* parent = nullptr);
  ~BudgetedPdfView() override;

  // The file whose pages the view's document is to hold; drawing starts anew
  // once the drawing process has opened the file within its budgets
  // (PageDrawer::openWithinBudget). Empty, or why it was not opened.
  QString drawFromOnceOpened(const QString& path, const QString& password);
  void stopDrawing();
  // The page is never drawn; its placeholder gives the reason.
  void refusePage(int page, const QString& reason);
  bool isRefused(int page) const { return refused_.contains(page); }
  // No page is shown, for this reason, until drawing stops.
  void showNoPages(const QString& reason);

  // Why a page is not shown; empty for a page that is (or will be) drawn.
  Q_INVOKABLE QString pageNotice(int page) const { return noPages_.isEmpty() ? refused_.value(page) : noPages_; }
  // Whether a drawing of the page is at hand.
  Q_INVOKABLE bool isPageDrawn(int page) const { return images_.contains(page); }
  // The page's place in the viewport's coordinates (empty before layout).
  Q_INVOKABLE QRect pageRect(int page);

 signals:
  void pageRefused(int page, const QString& reason);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Page places as QPdfView lays them out, computed from the same public
  // settings; recomputed when one of them changes.
  const std::vector<QRect>& layout();
  void forgetLayout() { layout_.clear(); }
  void forgetDocument();
  void keepDrawing(int page, const QImage& image);
  void paintPlaceholder(QPainter& painter, const QRect& page, const QString& text) const;

  PageDrawer drawer_;
  qreal screenResolution_;
  std::vector<QSizeF> pointSizes_;  // of the document's pages, read once
  std::vector<QRect> layout_;
  QSize layoutViewport_;
  QSet<int> shownNow_;  // the pages of the last painting
  QMetaObject::Connection statusConnection_;
  QHash<int, QImage> images_;
  QList<int> recentlyShown_;  // least recently painted first
  qint64 imageBytes_ = 0;
  QHash<int, QString> refused_;
  QString noPages_;
};

}  // namespace viewer::module
