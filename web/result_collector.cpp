#include "web/result_collector.h"

#include <exception>

#include "text/text.h"
#include "web/page_driver.h"
#include "web/translation_host.h"

namespace web {

QString ResultElementId(std::uint8_t activeTranslator) {
  switch (activeTranslator) {
    case 0: return QStringLiteral("outputText");
    case 1: return QStringLiteral("result_box");
    case 2: return QStringLiteral("translated-text");
    default: return {};
  }
}

ResultCollector::ResultCollector(TranslationHost& host, PageDriver& driver, QObject* parent)
    : QObject(parent), host_(host), driver_(driver) {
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
    const QString text = nextText(host_.resultText());
    if (!text.isNull()) {
      host_.putResult(text);
      lastPut_ = text;
    }
  } catch (...) {
    // A page without the element, about:blank, a wait in vain: try next tick.
  }
  ticking_ = false;
}

bool EditorAwaitsResult(const QString& editorText) {
  return text::Gb18030ByteCount(text::Trim(editorText)) < kCollectorThreshold;
}

QString ResultCollector::nextText(const QString& editorText) {
  const bool waiting = EditorAwaitsResult(editorText);
  const bool ours = !lastPut_.isNull() && editorText == lastPut_;
  if (!waiting && !ours) return {};

  const QString id = ResultElementId(host_.activeTranslator());
  const QString result = id.isEmpty() ? QStringLiteral("") : driver_.ReadElementText(id);
  if (waiting) return result.isNull() ? QStringLiteral("") : result;
  // Following a result still being written: only a new, non-empty text.
  if (result.isEmpty() || result == editorText) return {};
  return result;
}

}  // namespace web
