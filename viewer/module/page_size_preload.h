#pragma once
// The PDF engine parses a page the first time its size is asked for (a
// 2400-page document: about 0.4 s in all), and the page view asks for every
// page's size on each layout. Asking once in a thread of its own leaves the
// view's layouts only parsed sizes to read (a few milliseconds) and keeps the
// window free meanwhile. The engine serialises its calls behind one lock, so
// the thread holds up a call of the window for one page at most.
//
// A page tree may claim a million pages from a file of a kilobyte: the view
// would then ask a million sizes on each of its layouts, in the window. Such
// a document is not laid out at all.

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

class QPdfDocument;

namespace viewer::module {

// The most pages a document may have to be laid out: as many as the text
// reader reads at most.
inline constexpr int kLaidOutPageBudget = 20000;

class PageSizePreload : public QObject {
  Q_OBJECT
 public:
  explicit PageSizePreload(QObject* parent = nullptr);
  ~PageSizePreload() override;

  // Asks for the size of every page of the loaded `document`; ready() follows.
  // An earlier run is cancelled. False, and nothing asked, when the document
  // has more pages than the budget.
  bool start(const QPdfDocument& document);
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
