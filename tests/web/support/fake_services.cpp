/*
 * Runs three fake translators in one Python child process and talks to them over HTTP on
 * 127.0.0.1. start() fills in the ports that root() and url() turn into addresses, so it has to
 * succeed before any request. control(), reset() and log() go through the blocking get(), and
 * events() and clicks() filter what log() fetches.
 */
#include "fake_services.h"

#include "python_fake.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

namespace webtest {

FakeServices::~FakeServices() { StopPythonFake(process_); }

bool FakeServices::start() {
  const std::optional<QJsonObject> ports =
      StartPythonFake(process_, QStringLiteral(FAKE_SERVICES_SCRIPT), {}, &error_);
  if (!ports) return false;
  // The keys count from 1 and the array from 0, so "translator1" lands in ports_[0]. A missing key
  // reads as 0, which the return below turns into failure.
  for (int i = 0; i < 3; ++i)
    ports_[i] = ports->value(QStringLiteral("translator%1").arg(i + 1)).toInt();
  return ports_[0] > 0 && ports_[1] > 0 && ports_[2] > 0;
}

// `translator` must be 1, 2 or 3: 2 reads ports_[1].
QUrl FakeServices::root(int translator) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(ports_[translator - 1]));
}

void FakeServices::exportRoots() const {
  for (int n = 1; n <= 3; ++n)
    qputenv(QStringLiteral("QUORVEL_TRANSLATOR%1_URL").arg(n).toUtf8(), root(n).toString().toUtf8());
}

QUrl FakeServices::url(int translator, const QString& pathAndQuery) const {
  return root(translator).resolved(QUrl(pathAndQuery));
}

QByteArray FakeServices::get(const QUrl& url) {
  QNetworkRequest request(url);
  QNetworkReply* reply = network_.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // Ends the wait after 10 seconds; an unfinished reply then gives an empty body, which log()
  // parses into an empty array.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  // Only the reply ends this loop: web pages must not run inside it.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
  reply->deleteLater();
  return body;
}

void FakeServices::control(int translator, const QUrlQuery& query) {
  QUrl u = url(translator, QStringLiteral("/control"));
  u.setQuery(query);
  get(u);
}

void FakeServices::reset() {
  for (int t = 1; t <= 3; ++t) get(url(t, QStringLiteral("/reset")));
}

QJsonArray FakeServices::log(int translator) {
  return QJsonDocument::fromJson(get(url(translator, QStringLiteral("/log")))).array();
}

QList<QJsonObject> FakeServices::events(int translator, const QString& event, const QString& id) {
  QList<QJsonObject> found;
  for (const QJsonValue& v : log(translator)) {
    const QJsonObject entry = v.toObject();
    if (entry.value(QStringLiteral("event")).toString() != event) continue;
    // An empty id matches every entry of the event.
    if (!id.isEmpty() && entry.value(QStringLiteral("id")).toString() != id) continue;
    found.append(entry);
  }
  return found;
}

QStringList FakeServices::clicks(int translator) {
  QStringList order;
  for (const QJsonObject& e : events(translator, QStringLiteral("click")))
    order.append(QStringLiteral("click:") + e.value(QStringLiteral("id")).toString());
  return order;
}

}  // namespace webtest
