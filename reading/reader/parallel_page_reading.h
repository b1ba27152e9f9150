#pragma once
// Reads a document's pages on several threads, each with a document of its
// own, and hands them over in page order. The other threads open their
// documents and begin once the first has read a page, so that nothing but
// the first page stands between the start and its text. A page without text can be given
// to a slower reader (recognition of a scanned page); the one waiting is told
// when that starts, so that it can say so. Once the reading's budget is
// spent no further page is begun: the pages begun are still handed over.

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "reading/reader/poppler_text_document.h"

namespace reading {

// A page as it was read.
struct PageRead {
  QString text;
  bool recognised = false;  // its text came from recognising the page as a scan
  QString unreadable;       // why recognition could not read it; empty when it could, or was not needed
  PageParagraphs paragraphs;  // when asked for (withParagraphs), of a text layer's text
};

class ParallelPageReading {
 public:
  // Opens another document like the first for another thread, on that
  // thread while the first is read; nothing if it cannot.
  using OpenDocument = std::function<std::unique_ptr<PopplerTextDocument>(const PopplerTextDocument& first)>;
  // Reads a page whose text layer is blank; called on a reading thread, so
  // it must keep its own state per thread (the thread's number is given). It
  // calls `recognising` before it starts the slow reading.
  using BlankPageReader = std::function<PageRead(PopplerTextDocument& document, int page, int thread,
                                                 const std::function<void()>& recognising)>;
  // Asked before each page is begun, from the reading threads; false once
  // the reading may take no more time.
  using WithinBudget = std::function<bool()>;

  struct Waiting {
    std::function<void(int page)> recognising;
    std::function<void(const QString& notice)> notice;
  };

  // Will read pages 0 to pages-1 with `first` and up to threads-1 more
  // documents, once started.
  ParallelPageReading(std::unique_ptr<PopplerTextDocument> first, const OpenDocument& open, int pages, int threads,
                      BlankPageReader blankPageReader = {}, WithinBudget withinBudget = {});
  // Each page's paragraphs are found too (a second pass over the page).
  void withParagraphs() { withParagraphs_ = true; }
  void start();
  // Lets the threads finish the pages they hold and stop.
  ~ParallelPageReading();

  // Blocks until the page has been read; nothing when the budget was spent
  // before it was begun (nor is any later page read then).
  std::optional<PageRead> takePage(int page, const Waiting& waiting = {});
  // A notice for the window (e.g. missing recognition data); from any thread.
  void postNotice(const QString& notice);

 private:
  void read(int thread);
  void store(int page, PageRead read);
  // The next page to begin, or -1 when there is none or the budget is spent.
  int beginPage();
  // The first thread has displayed a page: the others may begin.
  void markEngineReady();

  const int pages_;
  const int threadCount_;
  OpenDocument open_;
  BlankPageReader blankPageReader_;
  WithinBudget withinBudget_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int next_ = 0;
  bool stopping_ = false;
  bool budgetSpent_ = false;
  bool engineReady_ = false;
  bool withParagraphs_ = false;
  std::vector<PageRead> reads_;
  std::vector<char> ready_;
  std::vector<char> recognising_;
  std::vector<QString> notices_;
  // One a thread, set by the thread itself (the first's from the start);
  // kept until every thread ended, as the others are opened from the first.
  std::vector<std::unique_ptr<PopplerTextDocument>> documents_;
  std::vector<std::thread> threads_;
};

}  // namespace reading
