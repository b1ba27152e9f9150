#include "reading/interruption.h"

namespace reading {

void Interruption::interrupt() {
  const std::lock_guard lock(mutex_);
  interrupted_ = true;
  // Queued: a quit posted before the loop runs still ends it.
  if (loop_) QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
}

void Interruption::run(QEventLoop& loop) {
  {
    const std::lock_guard lock(mutex_);
    if (interrupted_) return;
    loop_ = &loop;
  }
  loop.exec();
  const std::lock_guard lock(mutex_);
  loop_ = nullptr;
}

}  // namespace reading
