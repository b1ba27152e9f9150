#include "web/page_driver.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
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

enum LoopEnd { kSignalled = 0, kTimedOut = 1, kShutDown = 2, kRendererEnded = 3 };

// One script for every element operation. Its arguments arrive as a JSON
// literal in place of ARGS; nothing else of the script depends on them.
const char kElementScript[] = R"JS((function () {
  "use strict";
  // targets: one id, or CSS selectors tried in order (the first that
  // matches wins; one that does not parse matches nothing).
  const [operation, how, targets, text, put, limit] = ARGS;
  let element = null;
  let matched = -1;
  for (let i = 0; i < targets.length && element === null; i += 1) {
    if (how === "id") {
      element = document.getElementById(targets[i]);
    } else {
      try { element = document.querySelector(targets[i]); } catch (e) { element = null; }
    }
    if (element !== null) matched = i;
  }
  if (element === null) return {found: false};
  const field = element.tagName === "TEXTAREA" || element.tagName === "INPUT";
  if (operation === "find") return {found: true, matched: matched};
  if (operation === "read" || operation === "read-if-changed") {
    // Each element read is watched, so that a later read can tell that
    // nothing moved without taking the whole text again. This world's
    // globals are invisible to the page and go with the document.
    const key = how + ":" + JSON.stringify(targets);
    const watches = window.quorvelWatches || (window.quorvelWatches = new Map());
    let watch = watches.get(key);
    if (!watch || watch.element !== element) {
      watch = {element: element, dirty: true, value: null};
      if (!field) {
        new MutationObserver(() => { watch.dirty = true; }).observe(element,
            {childList: true, subtree: true, characterData: true, attributes: true});
      }
      watches.set(key, watch);
    }
    if (operation === "read-if-changed" && !watch.dirty && (!field || element.value === watch.value))
      return {found: true, matched: matched, unchanged: true};
    const value = field ? element.value : element.innerText;
    watch.dirty = false;
    if (field) watch.value = value;
    // A text past the caller's limit stays on the page: only its length goes.
    if (limit >= 0 && value.length > limit) return {found: true, matched: matched, tooLong: value.length};
    return {found: true, matched: matched, value: value};
  }
  if (operation === "click") {
    element.click();
    return {found: true, matched: matched};
  }
  // A text field shows its value; any other element shows its rendered text.
  const asValue = put === "value" || (put !== "text" && field);
  if (asValue) element.value = text; else element.innerText = text;
  element.dispatchEvent(new Event("input", {bubbles: true}));
  return {found: true, matched: matched};
})())JS";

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
  connect(page_, &QWebEnginePage::loadStarted, this, [this] {
    loading_ = true;
    navigationPending_ = false;
    emit loadStateChanged();
  });
  connect(page_, &QWebEnginePage::loadFinished, this, [this] {
    loading_ = false;
    navigationPending_ = false;
    pendingFragment_.clear();
    emit loadStateChanged();
  });
  connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
    if (url != pendingFragment_) return;
    pendingFragment_.clear();
    emit loadStateChanged();
  });
}

PageDriver::~PageDriver() { shutdown(); }

QString PageDriver::JsonArrayLiteral(const QStringList& values) {
  return JsonLiteral(QJsonArray::fromStringList(values));
}

QString PageDriver::JsonLiteral(const QJsonArray& values) {
  // QJsonDocument escapes quotes, backslashes, control characters and lone
  // surrogates. U+2028 and U+2029 it leaves raw; older script engines end a
  // line there, so they are escaped as well (they occur only inside strings).
  QString literal = QString::fromUtf8(
      QJsonDocument(values).toJson(QJsonDocument::Compact));
  literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
  literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
  return literal;
}

void PageDriver::Navigate(const QUrl& address) {
  if (shutDown_) throw Cancelled();
  if (!page_) throw PageError(QStringLiteral("翻译用的浏览器已关闭。"));
  // Another fragment of the current document loads nothing: only urlChanged
  // tells that the move is done. Any other address, the same one included,
  // loads; its loadStarted comes later and the old page is not ready meanwhile.
  const QUrl current = page_->url();
  const bool otherFragment = !isLoading() && address.hasFragment() && address != current &&
                             address.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment);
  if (rendererStuck_) restartRenderer();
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
  if (pid <= 0) return;
  QEventLoop loop;
  connect(page_, &QWebEnginePage::renderProcessTerminated, &loop, [&loop] { loop.quit(); });
  QTimer::singleShot(2000, &loop, &QEventLoop::quit);
  EndProcess(pid);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  loading_ = false;
}

void PageDriver::NavigateAndWait(const QUrl& address) {
  Navigate(address);
  WaitForPage();
}

void PageDriver::WaitForPage() { waitForPage(Deadline(timeoutMs_)); }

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
  QJsonArray args{operation, target.byId ? QStringLiteral("id") : QStringLiteral("css"),
                  QJsonArray::fromStringList(target.selectors), text, put, double(maxUnits)};
  QString script = QString::fromLatin1(kElementScript);
  script.replace(QStringLiteral("ARGS"), JsonLiteral(args));
  return evaluate(script, deadline).toMap();
}

QVariantMap PageDriver::elementCall(const QString& operation, const ElementTarget& target,
                                    const Deadline& deadline, const QString& text, const QString& put,
                                    qsizetype maxUnits) {
  const QVariantMap answer = evaluateElementScript(operation, target, deadline, text, put, maxUnits);
  if (!answer.value(QStringLiteral("found")).toBool()) {
    throw PageError(QStringLiteral("翻译页面上没有元素“%1”，页面可能已经改版。")
                        .arg(target.selectors.join(QStringLiteral("”或“"))));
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
    if (self) self->rendererStuck_ = false;
    if (answer->loop) answer->loop->exit(kSignalled);
  });
  // A renderer that ends never answers the scripts sent to it.
  connect(page_, &QWebEnginePage::renderProcessTerminated, &loop, [&loop] { loop.exit(kRendererEnded); });
  if (!answer->arrived) {
    try {
      runLoop(loop, deadline, QStringLiteral("翻译页面的脚本应答"));
    } catch (const Cancelled&) {
      throw;
    } catch (const RendererEnded&) {
      throw;  // the next load starts a fresh renderer anyway
    } catch (const PageError&) {
      if (!answer->arrived) rendererStuck_ = true;
      throw;
    }
  }
  return answer->value;
}

void PageDriver::waitForLoadSignal(const Deadline& deadline, int recheckMs) {
  QEventLoop loop;
  const auto wake = [&loop] { loop.exit(kSignalled); };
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
  if (deadline.hasExpired()) throwEnded(what, deadline);
  QTimer limit;
  limit.setSingleShot(true);
  connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(kTimedOut); });
  limit.start(std::chrono::milliseconds(deadline.remainingTime()));

  waits_.append(&loop);
  if (waits_.size() == 1) emit waitingChanged(true);
  const int end = loop.exec();
  waits_.removeAll(&loop);
  if (waits_.isEmpty()) emit waitingChanged(false);

  if (shutDown_ || end == kShutDown) throw Cancelled();
  if (end == kTimedOut) throwEnded(what, deadline);
  if (end == kRendererEnded) throw RendererEnded();
}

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
  shutDown_ = true;
  for (const QPointer<QEventLoop>& loop : waits_)
    if (loop) loop->exit(kShutDown);
}

}  // namespace web
