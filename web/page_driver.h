#pragma once
// Drives the hidden browser by element id: navigate and wait, write an
// element's text, click it, read it. Every operation looks the element up
// anew in the current document. Scripts run in a private JavaScript world, so
// the page's own scripts cannot see or change ours; text reaches the page only
// as a JSON literal.
//
// Waits run a nested event loop driven by the page's signals, so timers, page
// events and user commands keep running during them. Every wait has the time
// limit given at construction and ends at once on shutdown(); a wait that
// ends without its condition throws PageError (Cancelled on shutdown).

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QUrl>
#include <QVariant>
#include <optional>

#include "web/element_script.h"
#include "web/page_error.h"
#include "web/translator_definition.h"

class QEventLoop;
class QWebEnginePage;
class QWebEngineView;

namespace web {

// A wait that the closing window cut short.
class Cancelled : public PageError {
 public:
  Cancelled() : PageError(QStringLiteral("窗口正在关闭。")) {}

 protected:
  explicit Cancelled(const QString& message) : PageError(message) {}
};

// The user stopped the long work in front (Esc): the command ends as quietly
// as on a closing window.
class Stopped : public Cancelled {
 public:
  Stopped() : Cancelled(QStringLiteral("已停止。")) {}
};

// The page's renderer ended while a script waited for its answer.
class RendererEnded : public PageError {
 public:
  RendererEnded() : PageError(QStringLiteral("翻译页面的进程已结束。")) {}
};

// An element's text is longer than the caller takes; it stayed on the page.
class TextTooLong : public PageError {
 public:
  TextTooLong(qint64 length, qint64 limit)
      : PageError(QStringLiteral("页面上的译文有 %1 个字符，超过上限 %2，不像是这段文字的译文。").arg(length).arg(limit)) {}
};

class PageDriver : public QObject {
  Q_OBJECT
 public:
  PageDriver(QWebEngineView* view, int timeoutMs, QObject* parent = nullptr);
  ~PageDriver() override;

  void Navigate(const QUrl& address);  // no waiting
  void NavigateAndWait(const QUrl& address);
  // Until no load is in progress and the document's readyState is "complete".
  void WaitForPage();
  // Until no load is in progress.
  void WaitWhileBusy();
  void SetElementText(const QString& id, const QString& text);
  // WaitForPage, then click.
  void ClickElement(const QString& id);
  // Click with no wait before.
  void ClickElementNow(const QString& id);
  // WaitForPage, then the element's text.
  QString ReadElementText(const QString& id);
  // As ReadElementText, but nothing when the element has not changed since
  // it was last read: a look that costs next to nothing on the page.
  std::optional<QString> ReadElementTextIfChanged(const QString& id);

  // The same operations on a target; each gives the index of the selector
  // that matched and throws PageError when none does.
  int WriteText(const ElementTarget& target, const QString& text, web::PutText how);
  int Click(const ElementTarget& target);  // no wait before
  // `maxUnits` >= 0: a longer text is not brought over; TextTooLong is thrown.
  QString ReadText(const ElementTarget& target, qsizetype maxUnits = -1);
  std::optional<QString> ReadTextIfChanged(const ElementTarget& target, qsizetype maxUnits = -1);
  // The index of the selector that matches now, -1 when none does.
  int Find(const ElementTarget& target);
  void WaitFor(Wait wait);
  // Lets the event loop run for `ms` milliseconds; throws Cancelled on shutdown.
  void Pause(int ms);

  // Ends every wait at once; later waits fail at once.
  void shutdown();
  bool isShutDown() const { return shutDown_; }
  bool isLoading() const { return loading_ || navigationPending_ || !pendingFragment_.isEmpty(); }
  int timeoutMs() const { return timeoutMs_; }
  QWebEnginePage* page() const { return page_; }
  // How many waits are running, nested ones included.
  int activeWaits() const { return waits_.size(); }
  // How many reads brought an element's whole text over from the page.
  int textsRead() const { return textsRead_; }
  // The longest element text brought over, in UTF-16 units.
  qsizetype longestTextRead() const { return longestTextRead_; }
  // How many scripts have been run on the page.
  int scriptsRun() const { return scriptsRun_; }

  // The arguments as a JSON array literal: the only way text reaches a script.
  // No character of the values can end the string or a line, and unpaired
  // surrogates survive.
  static QString JsonArrayLiteral(const QStringList& values);
  static QString JsonLiteral(const QJsonArray& values);

 signals:
  void waitingChanged(bool waiting);
  // A load started or ended, or a move within the document arrived.
  void loadStateChanged();

 private:
  using Deadline = QDeadlineTimer;
  // Runs the script in the private world and waits for its value.
  QVariant evaluate(const QString& script, const Deadline& deadline);
  // Runs an element operation and gives the page's answer; throws PageError
  // when the element is missing.
  QVariantMap elementCall(const QString& operation, const ElementTarget& target, const Deadline& deadline,
                          const QString& text = {}, const QString& put = {}, qsizetype maxUnits = -1);
  QVariantMap evaluateElementScript(const QString& operation, const ElementTarget& target,
                                    const Deadline& deadline, const QString& text, const QString& put,
                                    qsizetype maxUnits = -1);
  static void throwIfTooLong(const QVariantMap& answer, qsizetype maxUnits);
  // Counts a text brought over from the page.
  QString counted(const QString& text);
  bool documentComplete(const Deadline& deadline);
  void waitForPage(const Deadline& deadline);
  // Waits for the next load signal (or a short re-check) within the deadline.
  void waitForLoadSignal(const Deadline& deadline, int recheckMs);
  // Runs a nested loop until it is told to stop; throws when the deadline or
  // shutdown ended it.
  void runLoop(QEventLoop& loop, const Deadline& deadline, const QString& what);
  [[noreturn]] void throwEnded(const QString& what, const Deadline& deadline) const;
  // Replaces a renderer that let a script go unanswered.
  void restartRenderer();

  QPointer<QWebEnginePage> page_;
  int timeoutMs_;
  bool loading_ = false;
  // A navigation was asked for and its loadStarted has not arrived yet.
  bool navigationPending_ = false;
  // A move to another fragment of the current document was asked for and the
  // page has not shown the new address yet. Such a move loads nothing.
  QUrl pendingFragment_;
  bool shutDown_ = false;
  // A script got no answer in time: the page's renderer is stuck, most likely
  // in a script that never returns.
  bool rendererStuck_ = false;
  QList<QPointer<QEventLoop>> waits_;
  int textsRead_ = 0;
  qsizetype longestTextRead_ = 0;
  int scriptsRun_ = 0;
};

}  // namespace web
