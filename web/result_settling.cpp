/*
 * Judges a result over repeated looks: each changed text restarts the settle clock, while one
 * deadline runs from construction until a usable text shows and a second from then on.
 */
#include "web/result_settling.h"

#include "text/text.h"

namespace web {

ResultSettling::ResultSettling(QString before, int settleMs, int timeoutMs)
    : before_(std::move(before)), current_(before_), settleMs_(settleMs), timeoutMs_(timeoutMs),
      firstDeadline_(timeoutMs) {
  sinceChange_.start();
}

ResultSettling::Verdict ResultSettling::look(const std::optional<QString>& now) {
  if (now && *now != current_) {
    current_ = *now;
    sinceChange_.restart();
  }
  if (!text::IsBlank(current_) && current_ != before_) {
    // Tested before the deadline, so a text that has stood still long enough counts even on a late
    // look.
    if (sinceChange_.hasExpired(settleMs_)) return Verdict::Settled;
    // A result may grow for as long as one may wait for it to appear.
    if (!growingDeadline_) growingDeadline_.emplace(timeoutMs_);
    if (growingDeadline_->hasExpired()) {
      failure_ = QStringLiteral("译文在 %1 秒内一直在变").arg(timeoutMs_ / 1000);
      return Verdict::Failed;
    }
  } else if (firstDeadline_.hasExpired()) {
    failure_ = QStringLiteral("等待译文超时（%1 秒）").arg(timeoutMs_ / 1000);
    return Verdict::Failed;
  }
  return Verdict::Waiting;
}

}  // namespace web
