#include "web/result_collector.h"

#include <algorithm>
#include <exception>

#include "text/text.h"
#include "web/page_driver.h"
#include "web/translation_host.h"

namespace web {

namespace {
// The longest gap between two looks at a page that does not change, in ticks.
constexpr int kLongestLookGap = 16;
}  // namespace

QString ResultElementId(std::uint8_t activeTranslator) {
  switch (activeTranslator) {
    case 0: return QStringLiteral("outputText");
    case 1: return QStringLiteral("result_box");
    case 2: return QStringLiteral("translated-text");
    default: return {};
  }
}

ResultCollector::ResultCollector(TranslationHost& host, PageDriver& driver, QObject* parent,
                                 const QList<QStringList>& resultSelectors)
    : QObject(parent), host_(host), driver_(driver), resultSelectors_(resultSelectors) {
  tmr1.setInterval(1000);
  connect(&tmr1, &QTimer::timeout, this, &ResultCollector::tmr1Timer);
  tmr1.start();
}

void ResultCollector::tmr1Timer() {
  // A tick that waits for a loading page already covers the ticks that fall
  // into its wait; running them nested would only stack up waits.
  if (ticking_ || driver_.isShutDown()) return;
  ticking_ = true;
  try {
    const QString text = nextText();
    if (!text.isNull()) {
      host_.putResult(text);
      // What the editor shows of it (a NUL, say, is shown as a mark).
      lastPut_ = host_.resultText();
      lastResult_ = text;
      submissionsAtLastPut_ = submissionCount_();
      editor_ = EditorState{host_.resultRevision(), EditorAwaitsResult(lastPut_), true};
      lookSoon();
    }
  } catch (...) {
    // A page without the element, about:blank, a wait in vain: try next tick.
  }
  ticking_ = false;
}

bool EditorAwaitsResult(const QString& editorText) {
  return text::Gb18030ByteCount(text::Trim(editorText)) < kCollectorThreshold;
}

bool ResultCollector::isOurs(const QString& editorText) const {
  return !lastPut_.isNull() && editorText == lastPut_;
}

ResultCollector::EditorState ResultCollector::editorState() {
  const quint64 revision = host_.resultRevision();
  if (!editor_ || editor_->revision != revision) {
    const QString text = host_.resultText();
    editor_ = EditorState{revision, EditorAwaitsResult(text), isOurs(text)};
    lookSoon();
  }
  return *editor_;
}

void ResultCollector::lookSoon() {
  lookGap_ = 1;
  ticksSinceLook_ = 0;
}

bool ResultCollector::dueToLook() {
  if (++ticksSinceLook_ < lookGap_) return false;
  ticksSinceLook_ = 0;
  lookGap_ = std::min(lookGap_ * 2, kLongestLookGap);
  return true;
}

QString ResultCollector::nextText() {
  // The server's answer is put in whole by its command.
  if (host_.activeTranslator() == kServerTranslator) return {};
  const EditorState before = editorState();
  if (!before.waiting && !before.ours) return {};
  // The user emptied the editor of the result put last: it stays empty
  // until a translation is sent again or the page's result changes.
  const bool clearedByUser = before.waiting && !before.ours && !lastResult_.isNull() &&
                             submissionCount_() == submissionsAtLastPut_;
  // Following a result, or waiting for a change after a clear: a cheap look
  // whether the page changed, and not on every tick.
  const bool lookIfChanged = !before.waiting || clearedByUser;
  if (lookIfChanged && !dueToLook()) return {};

  const std::uint8_t active = host_.activeTranslator();
  const QString id = ResultElementId(active);
  const ElementTarget target = active < resultSelectors_.size() ? BySelectors(resultSelectors_[active]) : ById(id);
  std::optional<QString> result;
  if (id.isEmpty())
    result = QStringLiteral("");
  else if (!lookIfChanged)
    result = driver_.ReadText(target);
  else
    result = driver_.ReadTextIfChanged(target);
  if (!result) return {};
  lookSoon();  // a page that changed may change again

  // Reading waits for the page, and text pasted or typed meanwhile wins:
  // the decision is taken against the editor as it is now.
  const EditorState now = editorState();
  if (now.waiting) {
    const QString text = result->isNull() ? QStringLiteral("") : *result;
    if (clearedByUser && text == lastResult_) return {};
    return text;
  }
  // Following a result still being written: only a new, non-empty text.
  if (!now.ours || result->isEmpty() || *result == lastPut_) return {};
  return *result;
}

}  // namespace web
