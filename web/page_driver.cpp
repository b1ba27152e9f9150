/*
 * Turns a web page's asynchronous calls into blocking ones by running nested event loops. Navigate
 * records which kind of move is pending, the page's signals clear that record, and
 * loadStateChanged wakes the page waits to test again. Element operations build a script, send it
 * through evaluate and get a map back. Load waits, script answers and pauses all go through
 * runLoop, which handles the time limit, shutdown and nesting. Other events run during a wait, so
 * state tested before it may have changed afterwards. A script left unanswered marks the renderer
 * as stuck, and the next Navigate replaces it.
 */
#include "web/page_driver.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <algorithm>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#endif

namespace web {
namespace {

// Exit codes that tell runLoop why a loop ended: kSignalled returns normally, the others become
// exceptions.
enum LoopEnd { kSignalled = 0, kTimedOut = 1, kShutDown = 2, kRendererEnded = 3 };

void EndProcess(qint64 pid) {
#ifdef Q_OS_WIN
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid))) {
    TerminateProcess(process, 1);
    CloseHandle(process);
  }
#else
  ::kill(pid_t(pid), SIGKILL);
#endif
}

}  // namespace

PageDriver::PageDriver(QWebEngineView* view, int timeoutMs, QObject* parent)
    : QObject(parent), page_(view->page()), timeoutMs_(timeoutMs) {
  // Setting loading_ in the same step that clears navigationPending_ leaves no gap in which
  // isLoading() would be false between the request and the end of its load.
  connect(page_, &QWebEnginePage::loadStarted, this, [this] {
    loading_ = true;
    navigationPending_ = false;
    emit loadStateChanged();
  });
  // A failed load ends the loading as well, because the signal's result is not taken.
  connect(page_, &QWebEnginePage::loadFinished, this, [this] {
    loading_ = false;
    navigationPending_ = false;
    pendingFragment_.clear();
    emit loadStateChanged();
  });
  connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
    // Only the exact address asked for settles a fragment move; other address changes leave it
    // pending.
    if (url != pendingFragment_) return;
    pendingFragment_.clear();
    emit loadStateChanged();
  });
}

PageDriver::~PageDriver() { shutdown(); }

QString PageDriver::JsonArrayLiteral(const QStringList& values) { return ScriptArrayLiteral(values); }

QString PageDriver::JsonLiteral(const QJsonArray& values) { return ScriptLiteral(values); }

void PageDriver::Navigate(const QUrl& address) {
  if (shutDown_) throw Cancelled();
  if (!page_) throw PageError(QStringLiteral("翻译用的浏览器已关闭。"));
  // Another fragment of the current document loads nothing: only urlChanged
  // tells that the move is done. Any other address, the same one included,
  // loads; its loadStarted comes later and the old page is not ready meanwhile.
  const QUrl current = page_->url();
  // Going from page#a to page#b qualifies; page#b to page#b and page#a to page do not, so those
  // wait for loadStarted.
  const bool otherFragment = !isLoading() && address.hasFragment() && address != current &&
                             address.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment);
  if (rendererStuck_) restartRenderer();
  // The document went with its ended renderer, so even a fragment move then counts as a full load.
  // That is why the flag is cleared only after this test.
  if (otherFragment && !rendererStuck_)
    pendingFragment_ = address;
  else
    navigationPending_ = true;
  rendererStuck_ = false;
  page_->load(address);
}

void PageDriver::restartRenderer() {
  // Every later load and script would queue behind the stuck one. Its
  // renderer is ended, as a browser's "page unresponsive" prompt would; the
  // next load starts a fresh one.
  const qint64 pid = page_->renderProcessPid();
  // On POSIX systems kill with 0 or a negative number reaches whole groups of processes, this
  // program's own included, so no such pid may get to EndProcess.
  if (pid <= 0) return;
  QEventLoop loop;
  connect(page_, &QWebEnginePage::renderProcessTerminated, &loop, [&loop] { loop.quit(); });
  // If the process does not end, for instance because it could not be opened, the navigation goes
  // on after 2 seconds.
  QTimer::singleShot(2000, &loop, &QEventLoop::quit);
  EndProcess(pid);
  // Clicks and keys stay queued meanwhile, so no user command can start in the middle of Navigate.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  loading_ = false;
}

void PageDriver::NavigateAndWait(const QUrl& address) {
  Navigate(address);
  WaitForPage();
}

void PageDriver::WaitForPage() { waitForPage(Deadline(timeoutMs_)); }

// One deadline covers all rounds: with a limit of 30 s, a page that loads for 29 s leaves 1 s for
// readyState. During a load only signals wake the wait; outside one, readyState is asked again
// after 100 ms.
void PageDriver::waitForPage(const Deadline& deadline) {
  while (!documentComplete(deadline)) waitForLoadSignal(deadline, isLoading() ? -1 : 100);
}

void PageDriver::WaitWhileBusy() {
  const Deadline deadline(timeoutMs_);
  while (isLoading()) waitForLoadSignal(deadline, -1);
}

bool PageDriver::documentComplete(const Deadline& deadline) {
  if (isLoading()) return false;
  const QVariant state = evaluate(QStringLiteral("document.readyState"), deadline);
  // The answer came through a nested loop in which a new load may have started; the state would
  // then describe the old document.
  return !isLoading() && state.toString() == u"complete";
}

void PageDriver::SetElementText(const QString& id, const QString& text) {
  elementCall(QStringLiteral("write"), ById(id), Deadline(timeoutMs_), text);
}

void PageDriver::ClickElement(const QString& id) {
  const Deadline deadline(timeoutMs_);
  waitForPage(deadline);
  elementCall(QStringLiteral("click"), ById(id), deadline);
}

void PageDriver::ClickElementNow(const QString& id) {
  elementCall(QStringLiteral("click"), ById(id), Deadline(timeoutMs_));
}

QString PageDriver::ReadElementText(const QString& id) { return ReadText(ById(id)); }

std::optional<QString> PageDriver::ReadElementTextIfChanged(const QString& id) {
  return ReadTextIfChanged(ById(id));
}

void PageDriver::WaitFor(Wait wait) {
  switch (wait) {
    case Wait::None: return;
    case Wait::Page: WaitForPage(); return;
    case Wait::Busy: WaitWhileBusy(); return;
  }
}

int PageDriver::WriteText(const ElementTarget& target, const QString& text, web::PutText how) {
  return elementCall(QStringLiteral("write"), target, Deadline(timeoutMs_), text, PutTextName(how))
      .value(QStringLiteral("matched")).toInt();
}

int PageDriver::Click(const ElementTarget& target) {
  return elementCall(QStringLiteral("click"), target, Deadline(timeoutMs_))
      .value(QStringLiteral("matched")).toInt();
}

int PageDriver::Find(const ElementTarget& target) {
  // Goes around elementCall, whose exception for a missing element would take the place of -1. A
  // timeout or shutdown still throws.
  const QVariantMap answer = evaluateElementScript(QStringLiteral("find"), target, Deadline(timeoutMs_), {}, {});
  return answer.value(QStringLiteral("found")).toBool() ? answer.value(QStringLiteral("matched")).toInt() : -1;
}

QString PageDriver::ReadText(const ElementTarget& target, qsizetype maxUnits) {
  const Deadline deadline(timeoutMs_);
  waitForPage(deadline);
  const QVariantMap answer = elementCall(QStringLiteral("read"), target, deadline, {}, {}, maxUnits);
  throwIfTooLong(answer, maxUnits);
  return counted(answer.value(QStringLiteral("value")).toString());
}

std::optional<QString> PageDriver::ReadTextIfChanged(const ElementTarget& target, qsizetype maxUnits) {
  const Deadline deadline(timeoutMs_);
  waitForPage(deadline);
  const QVariantMap answer = elementCall(QStringLiteral("read-if-changed"), target, deadline, {}, {}, maxUnits);
  // Nothing means unchanged, while an empty string is a real reading of an element without text.
  if (answer.value(QStringLiteral("unchanged")).toBool()) return std::nullopt;
  throwIfTooLong(answer, maxUnits);
  return counted(answer.value(QStringLiteral("value")).toString());
}

QString PageDriver::counted(const QString& text) {
  ++textsRead_;
  longestTextRead_ = std::max(longestTextRead_, text.size());
  return text;
}

void PageDriver::throwIfTooLong(const QVariantMap& answer, qsizetype maxUnits) {
  if (!answer.contains(QStringLiteral("tooLong"))) return;
  throw TextTooLong(answer.value(QStringLiteral("tooLong")).toLongLong(), maxUnits);
}

QVariantMap PageDriver::evaluateElementScript(const QString& operation, const ElementTarget& target,
                                              const Deadline& deadline, const QString& text,
                                              const QString& put, qsizetype maxUnits) {
  // An answer that is no object becomes an empty map, so found reads as false and elementCall
  // reports a missing element.
  return evaluate(ElementScript(operation, target, text, put, maxUnits), deadline).toMap();
}

QVariantMap PageDriver::elementCall(const QString& operation, const ElementTarget& target,
                                    const Deadline& deadline, const QString& text, const QString& put,
                                    qsizetype maxUnits) {
  const QVariantMap answer = evaluateElementScript(operation, target, deadline, text, put, maxUnits);
  if (!answer.value(QStringLiteral("found")).toBool()) {
    throw PageError(MissingElementMessage(target));
  }
  return answer;
}

QVariant PageDriver::evaluate(const QString& script, const Deadline& deadline) {
  if (shutDown_) throw Cancelled();
  if (!page_) throw PageError(QStringLiteral("翻译用的浏览器已关闭。"));
  ++scriptsRun_;
  struct Answer {
    QVariant value;
    bool arrived = false;
    QPointer<QEventLoop> loop;
  };
  // The callback may come after this wait has given up; it only touches the
  // shared answer then.
  auto answer = std::make_shared<Answer>();
  QEventLoop loop;
  answer->loop = &loop;
  QPointer<PageDriver> self(this);
  page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer, self](const QVariant& v) {
    answer->value = v;
    answer->arrived = true;
    // Even a late answer shows that the renderer is alive, so the next Navigate need not end it.
    if (self) self->rendererStuck_ = false;
    if (answer->loop) answer->loop->exit(kSignalled);
  });
  // A renderer that ends never answers the scripts sent to it.
  connect(page_, &QWebEnginePage::renderProcessTerminated, &loop, [&loop] { loop.exit(kRendererEnded); });
  // An exit asked of a loop that is not running yet is lost, so an answer that is already here
  // must skip the wait.
  if (!answer->arrived) {
    // Cancelled and RendererEnded derive from PageError and must be caught before it, or they
    // would mark the renderer as stuck.
    try {
      runLoop(loop, deadline, QStringLiteral("翻译页面的脚本应答"));
    } catch (const Cancelled&) {
      throw;
    } catch (const RendererEnded&) {
      throw;  // the next load starts a fresh renderer anyway
    } catch (const PageError&) {
      // The answer and the time limit can both arrive while a deeper loop holds this one up; the
      // wait then times out although the renderer did answer.
      if (!answer->arrived) rendererStuck_ = true;
      throw;
    }
  }
  return answer->value;
}

void PageDriver::waitForLoadSignal(const Deadline& deadline, int recheckMs) {
  QEventLoop loop;
  const auto wake = [&loop] { loop.exit(kSignalled); };
  // The driver's own signal is emitted after the flags have changed, so a woken caller tests the
  // new state.
  connect(this, &PageDriver::loadStateChanged, &loop, wake);
  QTimer recheck;
  if (recheckMs >= 0) {
    // Nothing signals a readyState change outside a load; look again soon.
    recheck.setSingleShot(true);
    connect(&recheck, &QTimer::timeout, &loop, wake);
    recheck.start(recheckMs);
  }
  runLoop(loop, deadline, QStringLiteral("翻译页面加载完成"));
}

void PageDriver::runLoop(QEventLoop& loop, const Deadline& deadline, const QString& what) {
  if (shutDown_) throw Cancelled();
  // Repeated short waits on one deadline end here once it has passed.
  if (deadline.hasExpired()) throwEnded(what, deadline);
  QTimer limit;
  limit.setSingleShot(true);
  connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(kTimedOut); });
  limit.start(std::chrono::milliseconds(deadline.remainingTime()));

  waits_.append(&loop);
  // An event handled during one wait may begin another, so the signal marks only the first start
  // and the last end. An outer loop told to exit returns only after the inner ones have.
  if (waits_.size() == 1) emit waitingChanged(true);
  const int end = loop.exec();
  waits_.removeAll(&loop);
  if (waits_.isEmpty()) emit waitingChanged(false);

  // The list and the signal are settled before anything is thrown, so they stay balanced on
  // failure. shutDown_ is tested too because another exit may have replaced the kShutDown code.
  if (shutDown_ || end == kShutDown) throw Cancelled();
  if (end == kTimedOut) throwEnded(what, deadline);
  if (end == kRendererEnded) throw RendererEnded();
}

// The message names the whole configured limit, not the time this wait had left: 1500 ms reads as
// 1.5, 30000 ms as 30.
void PageDriver::throwEnded(const QString& what, const Deadline&) const {
  // Seen in the window's exception report: Chinese, in seconds.
  throw PageError(QStringLiteral("等待%1超时（%2 秒），请检查网络后重试。")
                      .arg(what, QString::number(timeoutMs_ / 1000.0, 'g', 4)));
}

void PageDriver::Pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, [&loop] { loop.exit(0); });
  // The pause ends by its own timer, well inside a deadline it cannot reach.
  runLoop(loop, Deadline(ms + 60000), QStringLiteral("暂停"));
}

void PageDriver::shutdown() {
  // The flag comes first, so new waits fail at once. The exits below only mark the loops; each
  // wait throws Cancelled when control returns to it, after this call.
  shutDown_ = true;
  for (const QPointer<QEventLoop>& loop : waits_)
    if (loop) loop->exit(kShutDown);
}

}  // namespace web
