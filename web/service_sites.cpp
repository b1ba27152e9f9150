/*
 * Decides whether a URL belongs to a service by reducing its host and each root's host to a
 * registered domain and comparing the two for equality.
 */
#include "web/service_sites.h"

#include <QHostAddress>
#include <QSet>
#include <QStringList>

namespace web {

namespace {

bool IsWebScheme(const QUrl& url) {
  return url.scheme() == u"http" || url.scheme() == u"https";
}

// Second-level labels under which countries register domains.
bool IsCountrySecondLevel(const QString& label) {
  static const QSet<QString> labels = {
      QStringLiteral("ac"), QStringLiteral("co"),  QStringLiteral("com"), QStringLiteral("edu"),
      QStringLiteral("go"), QStringLiteral("gov"), QStringLiteral("ne"),  QStringLiteral("net"),
      QStringLiteral("or"), QStringLiteral("org")};
  return labels.contains(label);
}

}  // namespace

QString RegisteredDomain(const QString& host) {
  const QString lower = host.toLower();
  // Must come before the split, which would keep just the last two numbers of an IPv4 address.
  if (QHostAddress address; address.setAddress(lower)) return lower;
  const QStringList labels = lower.split(u'.', Qt::SkipEmptyParts);
  if (labels.size() <= 2) return labels.join(u'.');
  const qsizetype n = labels.size();
  // Both conditions must hold: "news.example.co.uk" ends in a two-letter label after a listed "co"
  // and keeps three labels, while "translate.google.com" keeps two.
  const bool country = labels[n - 1].size() == 2 && IsCountrySecondLevel(labels[n - 2]);
  return labels.mid(n - (country ? 3 : 2)).join(u'.');
}

bool IsServiceSite(const QUrl& url, const QList<QUrl>& roots) {
  if (!IsWebScheme(url) || url.host().isEmpty()) return false;
  const QString domain = RegisteredDomain(url.host());
  for (const QUrl& root : roots)
    if (!root.host().isEmpty() && RegisteredDomain(root.host()) == domain) return true;
  return false;
}

}  // namespace web
