#include "web/provider_page.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "web/hidden_browser.h"

namespace web {

qsizetype PartResultLimit(qsizetype partUnits) {
  // A translation is a few times its source at most.
  return 16 * partUnits + 65536;
}
namespace {

// Looks that find nothing changed cost next to nothing on the page; the
// settle time decides, not the number of looks.
constexpr int kLookMs = 100;
constexpr int kRecheckMs = 100;

Direction PageDirection(core::Direction direction) {
  return direction == core::Direction::EnglishToChinese ? Direction::EnglishToChinese
                                                        : Direction::ChineseToEnglish;
}

}  // namespace

ProviderPage::ProviderPage(TranslatorDefinition definition, int timeoutMs, QList<QUrl> serviceSites,
                           QObject* parent)
    : QObject(parent), definition_(std::move(definition)), timeoutMs_(timeoutMs),
      serviceSites_(std::move(serviceSites)) {
  for (QTimer* timer : {&watchdog_, &recheck_, &lookTimer_}) timer->setSingleShot(true);
  connect(&watchdog_, &QTimer::timeout, this, &ProviderPage::timedOut);
  connect(&recheck_, &QTimer::timeout, this, &ProviderPage::checkWait);
  connect(&lookTimer_, &QTimer::timeout, this, &ProviderPage::look);
  newBrowser();
}

ProviderPage::~ProviderPage() {
  // Answers the page still owes may come while it is torn down.
  endRun();
  dropBrowser();
}

void ProviderPage::dropBrowser() {
  if (!browser_) return;
  disconnect(browser_->page(), nullptr, this, nullptr);
  browser_.reset();
}

void ProviderPage::newBrowser() {
  dropBrowser();
  browser_ = std::make_unique<HiddenBrowser>();
  HiddenPage* page = browser_->hiddenPage();
  page->setServiceRoots(serviceSites_);
  loading_ = navigationPending_ = scriptPending_ = false;
  pendingFragment_.clear();
  connect(page, &QWebEnginePage::loadStarted, this, [this] {
    loading_ = true;
    navigationPending_ = false;
    checkWait();
  });
  connect(page, &QWebEnginePage::loadFinished, this, [this] {
    loading_ = false;
    pendingFragment_.clear();
    checkWait();
  });
  connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
    if (url != pendingFragment_) return;
    pendingFragment_.clear();
    checkWait();
  });
  connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
    loading_ = false;
    if (id_ != 0) finish({}, QStringLiteral("翻译页面的进程已结束。"));
  });
}

void ProviderPage::start(quint64 id, const QString& text, core::Direction direction) {
  endRun();
  id_ = id;
  text_ = text;
  direction_ = direction;
  resultLimit_ = PartResultLimit(text.size());
  before_.clear();
  settling_.reset();
  go(Step::Load);
}

void ProviderPage::cancel() {
  if (id_ == 0) return;
  endRun();
  // The page is left as it is: the next part loads it anew.
}

void ProviderPage::endRun() {
  ++run_;
  id_ = 0;
  waiting_.reset();
  readyCheckRunning_ = false;
  for (QTimer* timer : {&watchdog_, &recheck_, &lookTimer_}) timer->stop();
}

void ProviderPage::go(Step next) {
  step_ = next;
  perform();
}

void ProviderPage::perform() {
  const Role& input = definition_.input;
  const Role& translate = definition_.translate;
  switch (step_) {
    case Step::Load:
      watchedFor_ = QStringLiteral("翻译页面加载完成");
      watchdog_.start(timeoutMs_);
      navigate(definition_.address(PageDirection(direction_)));
      return waitFor(Wait::Page, Step::ReadBefore);
    case Step::Loaded:
    case Step::ReadBefore:
      // What the page shows before the part goes in (the previous result,
      // kept on show by some services) is not this part's result. No result
      // element yet, or one too long to be anyone's result: nothing to be
      // mistaken for.
      return element(QStringLiteral("read"), definition_.result.selectors, [this](const QVariantMap& answer) {
        before_ = answer.value(QStringLiteral("value")).toString();
        go(Step::InputBefore);
      }, {}, resultLimit_, true);
    case Step::InputBefore: return waitFor(input.waitBefore, Step::Write);
    case Step::Write:
      return element(QStringLiteral("write"), input.selectors,
                     [this](const QVariantMap&) { go(Step::InputAfter); }, text_);
    case Step::InputAfter: return waitFor(input.waitAfter, Step::TranslateBefore);
    case Step::TranslateBefore: return waitFor(translate.waitBefore, Step::Click);
    case Step::Click:
      return element(QStringLiteral("click"), translate.selectors,
                     [this](const QVariantMap&) { go(Step::TranslateAfter); });
    case Step::TranslateAfter: return waitFor(translate.waitAfter, Step::Settle);
    case Step::Settle:
      watchdog_.stop();
      settling_.emplace(before_, definition_.settleMs, timeoutMs_);
      lookTimer_.start(kLookMs);
      return;
  }
}

void ProviderPage::navigate(const QUrl& address) {
  QWebEnginePage* page = browser_->page();
  // Another fragment of the current document loads nothing: only urlChanged
  // tells that the move is done. Any other address, the same one included, loads.
  const QUrl current = page->url();
  const bool otherFragment = !isLoading() && address.hasFragment() && address != current &&
                             address.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment);
  if (otherFragment)
    pendingFragment_ = address;
  else
    navigationPending_ = true;
  page->load(address);
}

bool ProviderPage::isLoading() const { return loading_ || navigationPending_ || !pendingFragment_.isEmpty(); }

void ProviderPage::waitFor(Wait wait, Step next) {
  if (wait == Wait::None) return go(next);
  waiting_ = wait;
  afterWait_ = next;
  if (!watchdog_.isActive()) {
    watchedFor_ = QStringLiteral("翻译页面加载完成");
    watchdog_.start(timeoutMs_);
  }
  checkWait();
}

void ProviderPage::checkWait() {
  if (!waiting_ || isLoading() || readyCheckRunning_) return;
  const auto passed = [this] {
    waiting_.reset();
    watchdog_.stop();
    go(afterWait_);
  };
  if (*waiting_ == Wait::Busy) return passed();
  readyCheckRunning_ = true;
  evaluate(QStringLiteral("document.readyState"), [this, passed](const QVariant& state) {
    readyCheckRunning_ = false;
    if (!isLoading() && state.toString() == u"complete")
      passed();
    else if (!isLoading())
      recheck_.start(kRecheckMs);
  });
}

void ProviderPage::element(const QString& operation, const QStringList& selectors, const Answer& answer,
                           const QString& text, qsizetype maxUnits, bool missingIsFine) {
  const ElementTarget target = BySelectors(selectors);
  if (!watchdog_.isActive()) {
    watchedFor_ = QStringLiteral("翻译页面的脚本应答");
    watchdog_.start(timeoutMs_);
  }
  evaluate(ElementScript(operation, target, text, PutTextName(definition_.put), maxUnits),
           [this, target, answer, missingIsFine](const QVariant& value) {
             const QVariantMap map = value.toMap();
             if (!missingIsFine && !map.value(QStringLiteral("found")).toBool())
               return finish({}, MissingElementMessage(target));
             watchdog_.stop();
             answer(map);
           });
}

void ProviderPage::evaluate(const QString& script, const std::function<void(const QVariant&)>& answer) {
  const quint64 run = run_;
  QPointer<ProviderPage> self(this);
  scriptPending_ = true;
  // The answer is taken up from the event loop, outside the engine's
  // callback: what follows it may load the page or run the next script.
  browser_->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, run, answer](const QVariant& v) {
    if (!self) return;
    QMetaObject::invokeMethod(
        self.data(),
        [self, run, answer, v] {
          if (!self || self->run_ != run) return;
          self->scriptPending_ = false;
          answer(v);
        },
        Qt::QueuedConnection);
  });
}

void ProviderPage::look() {
  watchedFor_ = QStringLiteral("翻译页面的脚本应答");
  watchdog_.start(timeoutMs_);
  element(QStringLiteral("read-if-changed"), definition_.result.selectors, [this](const QVariantMap& answer) {
    if (answer.contains(QStringLiteral("tooLong"))) {
      return finish({}, QStringLiteral("页面上的译文有 %1 个字符，超过上限 %2，不像是这段文字的译文。")
                            .arg(answer.value(QStringLiteral("tooLong")).toLongLong())
                            .arg(resultLimit_));
    }
    std::optional<QString> now;
    if (!answer.value(QStringLiteral("unchanged")).toBool()) now = answer.value(QStringLiteral("value")).toString();
    switch (settling_->look(now)) {
      case ResultSettling::Verdict::Settled: return finish(settling_->result(), {});
      case ResultSettling::Verdict::Failed: return finish({}, settling_->failure());
      case ResultSettling::Verdict::Waiting: lookTimer_.start(kLookMs); return;
    }
  }, {}, resultLimit_);
}

void ProviderPage::timedOut() {
  if (id_ == 0) return;
  const quint64 id = id_;
  const QString failure = QStringLiteral("等待%1超时（%2 秒），请检查网络后重试。")
                              .arg(watchedFor_, QString::number(timeoutMs_ / 1000.0, 'g', 4));
  const bool stuck = scriptPending_;
  endRun();
  // A renderer that lets a script go unanswered would hold every later
  // load and script behind it: the page starts afresh.
  if (stuck) newBrowser();
  emit done(id, {}, failure);
}

void ProviderPage::finish(QString translation, QString failure) {
  // Taken by value: what they refer to (the settling) goes when the next part starts.
  const quint64 id = id_;
  endRun();
  emit done(id, translation, failure);
}

}  // namespace web
