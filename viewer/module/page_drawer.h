#pragma once
// Draws the view's pages in the page-drawing process (page_draw_protocol.h),
// one at a time, while the window goes on. Each page has a time budget and
// the process a memory budget: a page that outruns either is refused with a
// reason, never asked for again, and the process starts anew for the next.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QSize>
#include <QTimer>
#include <optional>

namespace viewer::module {

class PageDrawer : public QObject {
  Q_OBJECT
 public:
  struct Request {
    int page = -1;
    QSize size;
    bool operator==(const Request&) const = default;
  };

  explicit PageDrawer(QObject* parent = nullptr);
  ~PageDrawer() override;

  // Draws from this file from now on; what was asked for before is dropped.
  void open(const QString& path, const QString& password);
  // The same, and waits until the process has opened the file, keeping the
  // window painting meanwhile (user input waits). The engine reads parts of
  // every page as it opens a file, so a hostile file may cost there what it
  // costs to draw: the reason when opening outran a budget, else empty (also
  // when the engine refused the file: the caller's own opening says why).
  QString openWithinBudget(const QString& path, const QString& password);
  // Ends the process; nothing is drawn until the next open().
  void close();
  // The pages to draw next, in this order, in place of those asked for
  // before. A page being drawn goes on.
  void want(const QList<Request>& requests);
  // The page being drawn, or -1.
  int pageInFlight() const { return inFlight_ ? inFlight_->page : -1; }

 signals:
  void drawn(int page, const QImage& image);
  // The page cannot be drawn; the reason is for the user.
  void refused(int page, const QString& reason);
  // The process has opened the file.
  void readied();

 private:
  void sendNext();
  void ensureStarted();
  void takeOutput();
  // Parses one complete record at the start of buffer_; false when incomplete.
  bool takeRecord();
  void refuseInFlight(const QString& reason);
  void refuseAll(const QString& reason);
  void processEnded();

  QProcess process_;
  QTimer timeBudget_;
  QString path_;
  QString password_;
  QList<Request> pending_;
  std::optional<Request> inFlight_;
  QByteArray buffer_;
  bool timedOut_ = false;
  bool ready_ = false;
  bool cannotDraw_ = false;  // the process cannot open the file, or cannot start
};

}  // namespace viewer::module
