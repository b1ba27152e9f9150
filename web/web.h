#pragma once
// What web/ offers: the hidden browser the translators drive, the service
// settings, and Translation, which holds the translation commands of both
// context menus, the intake of dropped or opened documents and the
// once-a-second collection of the result into the result editor.
// The window side it needs is TranslationHost. MakeWholeDocumentProvider
// gives the provider a whole-document translation runs on, by service number.

#include "web/hidden_browser.h"
#include "web/page_error.h"
#include "web/result_collector.h"
#include "web/service_settings.h"
#include "web/translation.h"
#include "web/translation_host.h"
#include "web/translators.h"
#include "web/whole_document_providers.h"
