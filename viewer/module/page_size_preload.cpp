#include "page_size_preload.h"

#include <QPdfDocument>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace viewer::module {

#ifdef Q_OS_LINUX
constexpr int kNice = 10;
#endif

PageSizePreload::PageSizePreload(QObject* parent) : QObject(parent) {}

PageSizePreload::~PageSizePreload() { cancel(); }

bool PageSizePreload::start(const QPdfDocument& document) {
  cancel();
  if (document.pageCount() > kLaidOutPageBudget) return false;
  cancelled_ = false;
  const int run = ++run_;
  thread_.reset(QThread::create([this, &document] {
#ifdef Q_OS_LINUX
    // Thread priorities mean nothing to Linux's normal scheduling; a nice value
    // does. Reading the text and loading the translator's page come first: on
    // two busy cores this run at the same share doubled the time from a drop
    // to the page.
    setpriority(PRIO_PROCESS, gettid(), kNice);
#endif
    const int pages = std::min(document.pageCount(), kLaidOutPageBudget);
    for (int page = 0; page < pages && !cancelled_; ++page) document.pagePointSize(page);
  }));
  // Queued to this object's thread; a run cancelled meanwhile says nothing.
  connect(thread_.get(), &QThread::finished, this, [this, run] {
    if (run == run_ && !cancelled_) emit ready();
  });
  thread_->start(QThread::LowestPriority);
  return true;
}

void PageSizePreload::cancel() {
  if (!thread_) return;
  cancelled_ = true;
  thread_->wait();
  thread_.reset();
}

}  // namespace viewer::module
