#pragma once
// The fake LibreTranslate-style server (tests/fake_services/fake_libretranslate.py)
// as a child process for the length of a test, with its control endpoints and log.

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

namespace webtest {

class FakeTranslationServer {
 public:
  FakeTranslationServer() = default;
  ~FakeTranslationServer();

  bool start();
  QString error() const { return error_; }
  QUrl url() const;
  // mode=normal|error|malformed|no-field|slow, api_key=K, char_limit=N, delay=MS.
  void control(const QUrlQuery& query);
  void reset();
  // One object per request: q, source, target, format, api_key.
  QJsonArray log();

 private:
  QByteArray get(const QString& pathAndQuery);

  QProcess process_;
  QNetworkAccessManager network_;
  int port_ = 0;
  QString error_;
};

// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
int UnusedPort();

}  // namespace webtest
