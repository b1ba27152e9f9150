#pragma once
// Where the three translation services live and how long a page may take.

#include <QUrl>

namespace web {

struct ServiceSettings {
  QUrl translator1Root;
  QUrl translator2Root;
  QUrl translator3Root;
  int pageTimeoutMs = 60000;

  // QUORVEL_TRANSLATOR1_URL, QUORVEL_TRANSLATOR2_URL, QUORVEL_TRANSLATOR3_URL
  // (scheme, host, optional port; https when no scheme is given) and
  // QUORVEL_PAGE_TIMEOUT_MS, each with a built-in default.
  static ServiceSettings FromEnvironment();
  // A service root from a setting's text; an invalid text gives an empty URL.
  static QUrl ParseRoot(const QString& value);
};

}  // namespace web
