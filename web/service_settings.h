#pragma once
// Where the translation services live, how they are driven and how long a
// page may take.

#include <QList>
#include <QUrl>
#include <optional>

#include "web/server_settings.h"
#include "web/translator_definition.h"

namespace web {

struct ServiceSettings {
  QUrl translator1Root;
  QUrl translator2Root;
  QUrl translator3Root;
  int pageTimeoutMs = 60000;
  // Translators 1 to 3 as the user's file defines them; empty: the built-in
  // ones. Either way the roots above win over the definitions' roots.
  QList<TranslatorDefinition> definitions;
  std::optional<ServerSettings> server;
  // Why the user's file was not used (Chinese, names the file); empty when
  // it was used or is missing.
  QString userFileProblem;

  // Translator 1, 2 or 3 (index 0 to 2) on its root.
  TranslatorDefinition definition(int index) const;
  // The services' roots and the further hosts their pages may move to.
  QList<QUrl> serviceSites() const;

  // QUORVEL_TRANSLATOR1_URL, QUORVEL_TRANSLATOR2_URL, QUORVEL_TRANSLATOR3_URL
  // (scheme, host, optional port; https when no scheme is given) and
  // QUORVEL_PAGE_TIMEOUT_MS, each with a built-in default; the user's
  // translator file, when there is one, over the built-in definitions.
  static ServiceSettings FromEnvironment();
  // A service root from a setting's text; an invalid text gives an empty URL.
  static QUrl ParseRoot(const QString& value);
};

}  // namespace web
