#include "reading/reader/parallel_page_reading.h"

#include <QStringView>
#include <algorithm>

namespace reading {

namespace {

bool IsBlankText(QStringView text) {
  for (const QChar c : text) {
    if (!c.isSpace()) return false;
  }
  return true;
}

}  // namespace

ParallelPageReading::ParallelPageReading(std::unique_ptr<PopplerTextDocument> first, const OpenDocument& open, int pages,
                                         int threads, BlankPageReader blankPageReader, WithinBudget withinBudget)
    : pages_(pages),
      threadCount_(std::max(1, std::min(threads, pages))),
      open_(open),
      blankPageReader_(std::move(blankPageReader)),
      withinBudget_(std::move(withinBudget)),
      reads_(size_t(pages)),
      ready_(size_t(pages), 0),
      recognising_(size_t(pages), 0),
      documents_(size_t(threadCount_)) {
  documents_[0] = std::move(first);
}

void ParallelPageReading::start() {
  for (int thread = 0; thread < threadCount_; ++thread) threads_.emplace_back(&ParallelPageReading::read, this, thread);
}

ParallelPageReading::~ParallelPageReading() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void ParallelPageReading::read(int thread) {
  if (thread > 0) {
    // Poppler builds process-wide drawing state (colour profiles) on a page's
    // first display, unguarded; two threads doing so at once corrupt the heap.
    // Opening waits too: the first page's text is what is waited for.
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return engineReady_ || stopping_; });
      if (stopping_ || budgetSpent_ || next_ >= pages_) return;
    }
    // The first document lives until every thread ended. One that will not
    // open again leaves its pages to the threads that have one.
    auto again = open_(*documents_[0]);
    if (!again) return;
    documents_[size_t(thread)] = std::move(again);
  }
  PopplerTextDocument* document = documents_[size_t(thread)].get();
  for (int page = beginPage(); page >= 0; page = beginPage()) {
    PageRead read{document->pageText(page)};
    if (thread == 0) markEngineReady();
    if (blankPageReader_ && IsBlankText(read.text)) {
      read = blankPageReader_(*document, page, thread, [this, page] {
        {
          const std::lock_guard lock(mutex_);
          recognising_[size_t(page)] = 1;
        }
        changed_.notify_all();
      });
    } else if (withParagraphs_) {
      read.paragraphs = document->pageParagraphs(page, read.text);
    }
    store(page, std::move(read));
  }
  if (thread == 0) markEngineReady();
}

int ParallelPageReading::beginPage() {
  // Asked outside the lock: it may cost a system call.
  const bool withinBudget = !withinBudget_ || withinBudget_();
  {
    const std::lock_guard lock(mutex_);
    if (!withinBudget) budgetSpent_ = true;
    if (!stopping_ && !budgetSpent_ && next_ < pages_) return next_++;
  }
  // A page waited for may now never come.
  changed_.notify_all();
  return -1;
}

void ParallelPageReading::markEngineReady() {
  {
    const std::lock_guard lock(mutex_);
    if (engineReady_) return;
    engineReady_ = true;
  }
  changed_.notify_all();
}

void ParallelPageReading::store(int page, PageRead read) {
  {
    const std::lock_guard lock(mutex_);
    reads_[size_t(page)] = std::move(read);
    ready_[size_t(page)] = 1;
  }
  changed_.notify_all();
}

void ParallelPageReading::postNotice(const QString& notice) {
  {
    const std::lock_guard lock(mutex_);
    notices_.push_back(notice);
  }
  changed_.notify_all();
}

std::optional<PageRead> ParallelPageReading::takePage(int page, const Waiting& waiting) {
  std::unique_lock lock(mutex_);
  bool recognisingTold = false;
  for (;;) {
    // Told outside the lock: telling writes to a pipe, which may block.
    std::vector<QString> notices;
    notices.swap(notices_);
    const bool tellRecognising = !ready_[size_t(page)] && recognising_[size_t(page)] && !recognisingTold;
    if (!notices.empty() || tellRecognising) {
      lock.unlock();
      for (const QString& notice : notices) {
        if (waiting.notice) waiting.notice(notice);
      }
      if (tellRecognising && waiting.recognising) waiting.recognising(page);
      recognisingTold = recognisingTold || tellRecognising;
      lock.lock();
      continue;
    }
    if (ready_[size_t(page)]) return std::move(reads_[size_t(page)]);
    // Pages before next_ were begun and will come; the others will not.
    if (budgetSpent_ && page >= next_) return std::nullopt;
    changed_.wait(lock);
  }
}

}  // namespace reading
