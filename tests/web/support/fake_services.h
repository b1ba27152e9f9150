#pragma once
// The fake translation services (tests/fake_services) run as a child process
// for the length of a test; requests to their control endpoints and their log.

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

namespace webtest {

class FakeServices {
 public:
  FakeServices() = default;
  ~FakeServices();

  // Starts the services; false (with the reason in error()) when they do not come up.
  bool start();
  QString error() const { return error_; }

  // Service root "http://127.0.0.1:port" of translator 1, 2 or 3.
  QUrl root(int translator) const;
  // Points QUORVEL_TRANSLATOR{1,2,3}_URL at the services, for a window built next.
  void exportRoots() const;
  QUrl url(int translator, const QString& pathAndQuery) const;

  // delay=<ms>, mode=normal|missing|never|stall|chunked, result=<text>, chunk_ms=<ms>.
  void control(int translator, const QUrlQuery& query);
  void reset();
  QJsonArray log(int translator);
  // The log entries with this "event" (and, when given, this "id").
  QList<QJsonObject> events(int translator, const QString& event, const QString& id = {});
  // "click:<id>" for each click in order.
  QStringList clicks(int translator);

 private:
  QByteArray get(const QUrl& url);

  QProcess process_;
  QNetworkAccessManager network_;
  int ports_[3] = {0, 0, 0};
  QString error_;
};

}  // namespace webtest
