/*
 * Builds the services' settings in layers: built-in hosts first, then the user's file, then
 * environment variables, with a later layer winning over an earlier one. A file with a problem is
 * dropped as a whole and its problem text kept. definition() and serviceSites() later work from
 * the roots settled here, so a root set by a variable also holds for a translator defined in the
 * file.
 */
#include "web/service_settings.h"

#include <QtGlobal>

#include "web/user_definitions.h"

namespace web {
namespace {

// Built-in hosts of the three services.
const char kTranslator1Default[] = "https://fanyi.youdao.com";
const char kTranslator2Default[] = "https://translate.google.com";
const char kTranslator3Default[] = "https://translate.yandex.com";
constexpr int kDefaultTimeoutMs = 60000;

QUrl RootFromEnvironment(const char* name, const QUrl& fallback) {
  const QUrl root = ServiceSettings::ParseRoot(qEnvironmentVariable(name));
  return root.isEmpty() ? fallback : root;
}

}  // namespace

QUrl ServiceSettings::ParseRoot(const QString& value) {
  const QString trimmed = value.trimmed();
  if (trimmed.isEmpty()) return {};
  // "host[:port]" alone means https.
  const bool hasScheme = trimmed.contains(QStringLiteral("://"));
  // Without the added scheme, "localhost:8080" would be read as a URL whose scheme is "localhost".
  QUrl url(hasScheme ? trimmed : QStringLiteral("https://") + trimmed, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return {};
  // Only scheme, host and port count; the paths are added where they are used.
  QUrl root;
  // From "example.com:81/a?b" this keeps https, example.com and 81; a missing port is -1, which
  // setPort takes as none.
  root.setScheme(scheme);
  root.setHost(url.host());
  root.setPort(url.port());
  return root;
}

ServiceSettings ServiceSettings::FromEnvironment() {
  ServiceSettings s;
  QList<TranslatorDefinition> definitions = BuiltInDefinitions(
      QUrl(QString::fromLatin1(kTranslator1Default)), QUrl(QString::fromLatin1(kTranslator2Default)),
      QUrl(QString::fromLatin1(kTranslator3Default)));
  const UserFileResult file = ApplyUserFile(UserDefinitionsPath(), definitions);
  if (file.problem.isEmpty()) {
    s.server = file.server;
    if (file.found) s.definitions = definitions;
  } else {
    s.userFileProblem = file.problem;
    // Built anew so that nothing a faulty file put into the list reaches the roots below.
    definitions = BuiltInDefinitions(QUrl(QString::fromLatin1(kTranslator1Default)),
                                     QUrl(QString::fromLatin1(kTranslator2Default)),
                                     QUrl(QString::fromLatin1(kTranslator3Default)));
  }
  s.translator1Root = RootFromEnvironment("QUORVEL_TRANSLATOR1_URL", definitions[0].root);
  s.translator2Root = RootFromEnvironment("QUORVEL_TRANSLATOR2_URL", definitions[1].root);
  s.translator3Root = RootFromEnvironment("QUORVEL_TRANSLATOR3_URL", definitions[2].root);
  bool ok = false;
  const int timeout = qEnvironmentVariableIntValue("QUORVEL_PAGE_TIMEOUT_MS", &ok);
  // A missing, non-numeric, zero or negative value falls back to 60000 ms.
  s.pageTimeoutMs = ok && timeout > 0 ? timeout : kDefaultTimeoutMs;
  return s;
}

TranslatorDefinition ServiceSettings::definition(int index) const {
  // index is not checked and must be 0 to 2, in the order of these roots.
  const QUrl roots[] = {translator1Root, translator2Root, translator3Root};
  TranslatorDefinition d = definitions.size() == 3
                               ? definitions[index]
                               : BuiltInDefinitions(translator1Root, translator2Root, translator3Root)[index];
  d.root = roots[index];
  return d;
}

QList<QUrl> ServiceSettings::serviceSites() const {
  QList<QUrl> sites{translator1Root, translator2Root, translator3Root};
  for (const TranslatorDefinition& d : definitions) {
    for (const QString& host : d.hosts) {
      QUrl site;
      site.setScheme(QStringLiteral("https"));
      site.setHost(host);
      // A name QUrl does not accept as a host leaves it empty and is left out.
      if (!site.host().isEmpty()) sites.append(site);
    }
  }
  return sites;
}

}  // namespace web
