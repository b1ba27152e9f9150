#pragma once
// Which sites the hidden browser's top window may go to by a page's own doing:
// the services' hosts and the hosts under the same registered domain (a
// service's consent or login page, say). The program's own loads are not
// asked.

#include <QList>
#include <QUrl>

namespace web {

// The registered domain of a host: its last two labels, or three under a
// country's second-level domain ("example.co.uk", "youdao.com.cn"). An IP
// address, or a host of one or two labels, is its own.
QString RegisteredDomain(const QString& host);

// True when `url` is on the site of one of the `roots` (http or https only).
bool IsServiceSite(const QUrl& url, const QList<QUrl>& roots);

}  // namespace web
