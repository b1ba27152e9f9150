#pragma once
// When a whole-document part's result on a page counts as its own and
// finished: it differs from what the page showed before the part was put
// (pages keep the previous result on show, or show a placeholder), is not
// blank, and has stayed unchanged for the service's settle time (pages write
// a result piece by piece, with pauses). Fed with looks at the result
// element, by whichever road drives the page.

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <optional>

namespace web {

class ResultSettling {
 public:
  enum class Verdict { Waiting, Settled, Failed };

  // `timeoutMs`: how long a result may take to appear, and then how long it
  // may go on changing.
  ResultSettling(QString before, int settleMs, int timeoutMs);

  // A look at the page: the element's text when it changed since the last
  // look, nothing when it did not.
  Verdict look(const std::optional<QString>& now);
  // The result once Settled.
  const QString& result() const { return current_; }
  // Why there is none, in Chinese, once Failed.
  const QString& failure() const { return failure_; }

 private:
  QString before_;
  QString current_;
  int settleMs_;
  int timeoutMs_;
  QDeadlineTimer firstDeadline_;
  std::optional<QDeadlineTimer> growingDeadline_;
  QElapsedTimer sinceChange_;
  QString failure_;
};

}  // namespace web
