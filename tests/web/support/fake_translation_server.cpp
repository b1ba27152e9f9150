/*
 * Runs one fake translation server as a Python child process, over HTTP or HTTPS, and queries it
 * with blocking GET requests. start() settles the scheme and port that url() joins, so it comes
 * before control(), reset() and log(), which all pass through get(). Two free functions help with
 * the setup: one finds a port without a listener, the other makes the certificate and key files
 * that start() takes for HTTPS.
 */
#include "fake_translation_server.h"

#include "python_fake.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>

namespace webtest {

FakeTranslationServer::~FakeTranslationServer() { StopPythonFake(process_); }

bool FakeTranslationServer::start(const QString& tlsCertificate, const QString& tlsKey) {
  QStringList arguments;
  // The certificate path alone decides on HTTPS; the key path is passed on as given.
  tls_ = !tlsCertificate.isEmpty();
  if (tls_) arguments << QStringLiteral("--tls-cert") << tlsCertificate << QStringLiteral("--tls-key") << tlsKey;
  const std::optional<QJsonObject> ports =
      StartPythonFake(process_, QStringLiteral(FAKE_TRANSLATION_SERVER_SCRIPT), arguments, &error_);
  if (!ports) return false;
  port_ = ports->value(QStringLiteral("port")).toInt();
  return port_ > 0;
}

QUrl FakeTranslationServer::url() const {
  return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_));
}

QByteArray FakeTranslationServer::get(const QString& pathAndQuery) {
  QNetworkReply* reply = network_.get(QNetworkRequest(url().resolved(QUrl(pathAndQuery))));
  // The test's own requests to a server with a self-made certificate.
  if (tls_) QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  // A reply still unfinished after 10 seconds gives an empty body, from which control() makes an
  // empty object and log() an empty array.
  const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
  reply->deleteLater();
  return body;
}

QJsonObject FakeTranslationServer::control(const QUrlQuery& query) {
  return QJsonDocument::fromJson(get(QStringLiteral("/control?") + query.toString(QUrl::FullyEncoded))).object();
}

void FakeTranslationServer::reset() { get(QStringLiteral("/reset")); }

QJsonArray FakeTranslationServer::log() { return QJsonDocument::fromJson(get(QStringLiteral("/log"))).array(); }

int UnusedPort() {
  QTcpServer probe;
  // Port 0 lets the system pick a free port. The number is read before close(), since a closed
  // server reports 0, the value that means failure here.
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  const int port = probe.serverPort();
  probe.close();
  return port;
}


bool MakeSelfSignedCertificate(const QString& folder, QString* certificate, QString* key) {
  *certificate = folder + QStringLiteral("/cert.pem");
  *key = folder + QStringLiteral("/key.pem");
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                 QStringLiteral("-keyout"), *key, QStringLiteral("-out"), *certificate});
  // The wait also fails when openssl cannot be started, and the exit code has a meaning only after
  // a normal exit, hence this order.
  return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

}  // namespace webtest
