#pragma once
// The fake LibreTranslate-style server (tests/fake_services/fake_libretranslate.py)
// as a child process for the length of a test, with its control endpoints and log.

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

namespace webtest {

class FakeTranslationServer {
 public:
  FakeTranslationServer() = default;
  ~FakeTranslationServer();

  // `tls`: serve HTTPS with this certificate and key (PEM files).
  bool start(const QString& tlsCertificate = {}, const QString& tlsKey = {});
  QString error() const { return error_; }
  QUrl url() const;
  // mode=normal|error|malformed|no-field|slow, api_key=K, char_limit=N, delay=MS;
  // answers the server's state (empty when it could not be reached).
  QJsonObject control(const QUrlQuery& query);
  void reset();
  // One object per request: q, source, target, format, api_key.
  QJsonArray log();

 private:
  QByteArray get(const QString& pathAndQuery);

  QProcess process_;
  QNetworkAccessManager network_;
  int port_ = 0;
  bool tls_ = false;
  QString error_;
};

// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
int UnusedPort();

// Writes a self-signed certificate for 127.0.0.1 and its key into `folder`
// with the openssl tool; false when it cannot.
bool MakeSelfSignedCertificate(const QString& folder, QString* certificate, QString* key);

}  // namespace webtest
