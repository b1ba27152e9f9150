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

bool FakeTranslationServer::start() {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) {
    error_ = QStringLiteral("python3 not found");
    return false;
  }
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(python, {QStringLiteral(FAKE_TRANSLATION_SERVER_SCRIPT), QStringLiteral("--exit-on-stdin-eof")});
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

QUrl FakeTranslationServer::url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

QByteArray FakeTranslationServer::get(const QString& pathAndQuery) {
  QNetworkReply* reply = network_.get(QNetworkRequest(url().resolved(QUrl(pathAndQuery))));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
  reply->deleteLater();
  return body;
}

void FakeTranslationServer::control(const QUrlQuery& query) {
  get(QStringLiteral("/control?") + query.toString(QUrl::FullyEncoded));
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

}  // namespace webtest
