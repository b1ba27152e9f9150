#pragma once
// The PDF engine parses a page the first time its size is asked for (a
// 2400-page document: about 0.4 s in all), and the page view asks for every
// page's size on each layout. Asking once in a thread of its own leaves the
// view's layouts only parsed sizes to read (a few milliseconds) and keeps the
// window free meanwhile. The engine serialises its calls behind one lock, so
// the thread holds up a call of the window for one page at most.

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

class QPdfDocument;

namespace viewer::module {

class PageSizePreload : public QObject {
  Q_OBJECT
 public:
  explicit PageSizePreload(QObject* parent = nullptr);
  ~PageSizePreload() override;

  // Asks for the size of every page of the loaded `document`; ready() follows.
  // An earlier run is cancelled.
  void start(const QPdfDocument& document);
  // Returns once the thread no longer touches the document; the run's ready()
  // does not follow.
  void cancel();

 signals:
  void ready();

 private:
  std::unique_ptr<QThread> thread_;
  std::atomic<bool> cancelled_{false};
  int run_ = 0;  // tells a finished run from one cancelled and replaced
};

}  // namespace viewer::module
