#pragma once
// The steps on a translator's page, as its definition gives them: put the
// text into the input element, press the translate element and, when asked,
// the compare element, each with its waits. The one routine behind every
// page translator, and behind the service check.

#include <QString>
#include <functional>

#include "web/translator_definition.h"

namespace web {

class PageDriver;

struct PageSteps {
  bool compare = false;   // show the source text beside the result
  bool document = false;  // the translate element's document waits
};

// `pressed` runs right after the translate element was clicked. Throws
// PageError when an element is missing or a wait runs out.
void RunPageSteps(PageDriver& driver, const TranslatorDefinition& d, const QString& text, const PageSteps& steps,
                  const std::function<void()>& pressed = {});

}  // namespace web
