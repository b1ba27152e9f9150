#include "web/server_translator.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTimer>

#include "web/page_driver.h"
#include "web/request_parts.h"

namespace web {
namespace {

enum LoopEnd { kAnswered = 0, kTimedOut = 1, kShutDown = 2 };

// The server's own words from an error answer, when it sent any.
QString ServerMessage(const QByteArray& body) {
  const QJsonObject answer = QJsonDocument::fromJson(body).object();
  const QJsonValue error = answer.value(QStringLiteral("error"));
  return error.isString() ? error.toString().left(300) : QString();
}

}  // namespace

ServerTranslator::ServerTranslator(const ServerSettings& settings, int timeoutMs, QObject* parent)
    : QObject(parent), settings_(settings), timeoutMs_(timeoutMs) {
  // The certificate check is Qt's default and is never turned off.
  network_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QString ServerTranslator::Translate(const QString& text, Direction direction) {
  const bool toChinese = direction == Direction::EnglishToChinese;
  const QString source = toChinese ? settings_.english : settings_.chinese;
  const QString target = toChinese ? settings_.chinese : settings_.english;
  QString joined;
  for (const RequestPart& part : SplitIntoRequests(text, settings_.partLimit)) {
    if (!part.text.isEmpty()) joined += translatePart(part.text, source, target);
    joined += part.separator;
  }
  return joined;
}

QString ServerTranslator::translatePart(const QString& part, const QString& source, const QString& target) {
  if (shutDown_) throw Cancelled();
  QUrl url = settings_.url;
  url.setPath(url.path().endsWith(u'/') ? url.path() + QStringLiteral("translate")
                                        : url.path() + QStringLiteral("/translate"));
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setTransferTimeout(timeoutMs_);
  QJsonObject body{{QStringLiteral("q"), part},
                   {QStringLiteral("source"), source},
                   {QStringLiteral("target"), target},
                   {QStringLiteral("format"), QStringLiteral("text")}};
  if (!settings_.apiKey.isEmpty()) body.insert(QStringLiteral("api_key"), settings_.apiKey);

  QNetworkReply* reply = network_.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
  reply->setParent(this);
  QEventLoop loop;
  wait_ = &loop;
  connect(reply, &QNetworkReply::finished, &loop, [&loop] { loop.exit(kAnswered); });
  QTimer limit;
  limit.setSingleShot(true);
  connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(kTimedOut); });
  limit.start(timeoutMs_);
  const int end = reply->isFinished() ? kAnswered : loop.exec();
  wait_.clear();
  const auto finish = qScopeGuard([reply] {
    reply->abort();
    reply->deleteLater();
  });

  if (shutDown_ || end == kShutDown) throw Cancelled();
  const QString server = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath).toString();
  if (end == kTimedOut || reply->error() == QNetworkReply::OperationCanceledError ||
      reply->error() == QNetworkReply::TimeoutError)
    throw ServerError(QStringLiteral("翻译服务器 %1 在 %2 秒内没有应答")
                          .arg(server, QString::number(timeoutMs_ / 1000.0, 'g', 4)));
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray answer = reply->readAll();
  if (status == 0 && reply->error() != QNetworkReply::NoError)
    throw ServerError(QStringLiteral("无法连接翻译服务器 %1：%2").arg(server, reply->errorString()));
  if (status < 200 || status >= 300) {
    const QString said = ServerMessage(answer);
    throw ServerError(QStringLiteral("翻译服务器 %1 返回 HTTP %2%3")
                          .arg(server)
                          .arg(status)
                          .arg(said.isEmpty() ? QString() : QStringLiteral("：") + said));
  }
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(answer, &parse);
  const QJsonValue translated = document.object().value(QStringLiteral("translatedText"));
  if (parse.error != QJsonParseError::NoError || !translated.isString())
    throw ServerError(QStringLiteral("翻译服务器 %1 的应答无法识别（没有 translatedText）").arg(server));
  return translated.toString();
}

void ServerTranslator::shutdown() {
  shutDown_ = true;
  if (wait_) wait_->exit(kShutDown);
}

}  // namespace web
