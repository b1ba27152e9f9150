#pragma once
// A wait on one thread that another thread can end at once: a reading's
// event loop, ended by a cancel from the thread that owns the reading.

#include <QEventLoop>
#include <atomic>
#include <mutex>

namespace reading {

class Interruption {
 public:
  // From any thread; the wait running now ends, and none begins after.
  void interrupt();
  bool interrupted() const { return interrupted_.load(); }
  // Runs the loop (on its own thread) until it quits or interrupt() is
  // called.
  void run(QEventLoop& loop);

 private:
  std::mutex mutex_;
  QEventLoop* loop_ = nullptr;  // under the mutex
  std::atomic<bool> interrupted_{false};
};

}  // namespace reading
