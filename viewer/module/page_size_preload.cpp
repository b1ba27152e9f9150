#include "page_size_preload.h"

#include <QPdfDocument>

namespace viewer::module {

PageSizePreload::PageSizePreload(QObject* parent) : QObject(parent) {}

PageSizePreload::~PageSizePreload() { cancel(); }

void PageSizePreload::start(const QPdfDocument& document) {
  cancel();
  cancelled_ = false;
  const int run = ++run_;
  thread_.reset(QThread::create([this, &document] {
    const int pages = document.pageCount();
    for (int page = 0; page < pages && !cancelled_; ++page) document.pagePointSize(page);
  }));
  // Queued to this object's thread; a run cancelled meanwhile says nothing.
  connect(thread_.get(), &QThread::finished, this, [this, run] {
    if (run == run_ && !cancelled_) emit ready();
  });
  thread_->start();
}

void PageSizePreload::cancel() {
  if (!thread_) return;
  cancelled_ = true;
  thread_->wait();
  thread_.reset();
}

}  // namespace viewer::module
