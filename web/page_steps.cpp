/*
 * Drives one translation through the driver in a fixed order, where an exception from one step
 * skips the rest, `pressed` included.
 */
#include "web/page_steps.h"

#include "web/page_driver.h"

namespace web {

void RunPageSteps(PageDriver& driver, const TranslatorDefinition& d, const QString& text, const PageSteps& steps,
                  const std::function<void()>& pressed) {
  driver.WaitFor(d.input.waitBefore);
  driver.WriteText(BySelectors(d.input.selectors), text, d.put);
  driver.WaitFor(d.input.waitAfter);
  driver.WaitFor(steps.document ? d.documentWaitBefore : d.translate.waitBefore);
  driver.Click(BySelectors(d.translate.selectors));
  if (pressed) pressed();
  driver.WaitFor(steps.document ? d.documentWaitAfter : d.translate.waitAfter);
  // With no compare selectors in the definition, a requested comparison is skipped quietly instead
  // of failing as a missing element.
  if (steps.compare && !d.compare.selectors.isEmpty()) {
    driver.WaitFor(d.compare.waitBefore);
    driver.Click(BySelectors(d.compare.selectors));
    driver.WaitFor(d.compare.waitAfter);
  }
}

}  // namespace web
