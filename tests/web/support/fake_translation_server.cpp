#include "fake_translation_server.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>

namespace webtest {

FakeTranslationServer::~FakeTranslationServer() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(5000);
  }
}

bool FakeTranslationServer::start(const QString& tlsCertificate, const QString& tlsKey) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) {
    error_ = QStringLiteral("python3 not found");
    return false;
  }
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList arguments{QStringLiteral(FAKE_TRANSLATION_SERVER_SCRIPT), QStringLiteral("--exit-on-stdin-eof")};
  tls_ = !tlsCertificate.isEmpty();
  if (tls_) arguments << QStringLiteral("--tls-cert") << tlsCertificate << QStringLiteral("--tls-key") << tlsKey;
  process_.start(python, arguments);
  if (!process_.waitForStarted(10000)) {
    error_ = process_.errorString();
    return false;
  }
  while (!process_.canReadLine()) {
    if (!process_.waitForReadyRead(10000)) {
      error_ = QStringLiteral("no port line from the fake translation server");
      return false;
    }
  }
  port_ = QJsonDocument::fromJson(process_.readLine()).object().value(QStringLiteral("port")).toInt();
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
  return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

}  // namespace webtest
