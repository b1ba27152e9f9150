#include "web/service_settings.h"

#include <QtGlobal>

namespace web {
namespace {

// Built-in hosts of the three services.
const char kTranslator1Default[] = "https://fanyi.youdao.com";
const char kTranslator2Default[] = "https://translate.google.com";
const char kTranslator3Default[] = "https://translate.yandex.com";
constexpr int kDefaultTimeoutMs = 60000;

QUrl RootFromEnvironment(const char* name, const char* fallback) {
  const QUrl root = ServiceSettings::ParseRoot(qEnvironmentVariable(name));
  return root.isEmpty() ? QUrl(QString::fromLatin1(fallback)) : root;
}

}  // namespace

QUrl ServiceSettings::ParseRoot(const QString& value) {
  const QString trimmed = value.trimmed();
  if (trimmed.isEmpty()) return {};
  // "host[:port]" alone means https.
  const bool hasScheme = trimmed.contains(QStringLiteral("://"));
  QUrl url(hasScheme ? trimmed : QStringLiteral("https://") + trimmed, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return {};
  // Only scheme, host and port count; the paths are added where they are used.
  QUrl root;
  root.setScheme(scheme);
  root.setHost(url.host());
  root.setPort(url.port());
  return root;
}

ServiceSettings ServiceSettings::FromEnvironment() {
  ServiceSettings s;
  s.translator1Root = RootFromEnvironment("QUORVEL_TRANSLATOR1_URL", kTranslator1Default);
  s.translator2Root = RootFromEnvironment("QUORVEL_TRANSLATOR2_URL", kTranslator2Default);
  s.translator3Root = RootFromEnvironment("QUORVEL_TRANSLATOR3_URL", kTranslator3Default);
  bool ok = false;
  const int timeout = qEnvironmentVariableIntValue("QUORVEL_PAGE_TIMEOUT_MS", &ok);
  s.pageTimeoutMs = ok && timeout > 0 ? timeout : kDefaultTimeoutMs;
  return s;
}

}  // namespace web
