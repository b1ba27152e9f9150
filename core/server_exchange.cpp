/*
 * Posts a JSON body to a translation server and turns the reply into one answered signal, carrying
 * a translation or a failure text in Chinese. post() stores the request's state and send() starts
 * a network attempt; finish() then either follows a redirect through send() again or lets
 * answerOf() judge the reply. The members describe a single request, so a new post() drops the one
 * still running. The secret is kept here to mask it in failure texts; the caller's body is sent as
 * given.
 */
#include "core/server_exchange.h"

#include <QJsonDocument>
#include <algorithm>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <utility>

#include "core/secret_text.h"

namespace core {
namespace {

// The server's own words from an error answer, when it sent any.
QString ServerMessage(const QByteArray& body) {
  const QJsonObject answer = QJsonDocument::fromJson(body).object();
  const QJsonValue error = answer.value(QStringLiteral("error"));
  return error.isString() ? error.toString() : QString();
}

QString Origin(const QUrl& url) {
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toString();
}

QString Megabytes(qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'g', 3); }

}  // namespace

// The floor of 1 MiB covers up to 16384 sent units; 100000 units allow 6400000 bytes.
qint64 AnswerLimitBytes(qsizetype sentUnits) {
  // A translation is a few times its source at most, and JSON spells a
  // character in six bytes at most.
  return std::max<qint64>(qint64(1024) * 1024, qint64(sentUnits) * 64);
}

// Takes seconds or a date and gives 0 to 600000 ms, or -1 for a negative number or unreadable
// text: "120" gives 120000, "9999" gives 600000, and a date already past gives 0.
int RetryAfterMs(const QByteArray& value, const QDateTime& now) {
  constexpr qint64 kMostMs = 10 * 60 * 1000;
  const QByteArray trimmed = value.trimmed();
  bool number = false;
  const qint64 seconds = trimmed.toLongLong(&number);
  qint64 ms = -1;
  if (number) {
    // Capped in seconds, before the multiplication, so that a huge number cannot overflow.
    ms = seconds < 0 ? -1 : std::min(seconds, kMostMs / 1000) * 1000;
  } else {
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(trimmed), Qt::RFC2822Date);
    if (when.isValid()) ms = std::max<qint64>(0, now.msecsTo(when));
  }
  return ms < 0 ? -1 : int(std::min(ms, kMostMs));
}

// A missing port counts as the scheme's default, so https without a port matches https on 443. The
// same host under http and https does not match.
bool SameOrigin(const QUrl& a, const QUrl& b) {
  const int defaultPort = a.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80;
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort) == b.port(defaultPort);
}

ServerExchange::ServerExchange(QObject* parent) : QObject(parent) {}

void ServerExchange::post(quint64 id, const QUrl& url, const QByteArray& body, const QString& secret,
                          int timeoutMs, qint64 limitBytes) {
  if (!network_) {
    network_ = new QNetworkAccessManager(this);
    // Redirects are looked at here, one by one; the certificate check stays
    // Qt's default.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  }
  // Must run before id_ is overwritten, since abort() compares with it. The request dropped here
  // gets no answered signal.
  abort(id_);
  id_ = id;
  origin_ = url;
  body_ = body;
  secret_ = secret;
  limitBytes_ = limitBytes;
  timeoutMs_ = timeoutMs;
  redirectsLeft_ = kMostRedirects;
  refusedRedirect_.clear();
  send(url);
}

// Runs once per hop: the same body is posted again and the timeout starts afresh, while the
// redirect count set in post() carries on.
void ServerExchange::send(const QUrl& url) {
  url_ = url;
  tooLarge_ = false;
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setTransferTimeout(timeoutMs_);
  reply_ = network_->post(request, body_);
  QNetworkReply* reply = reply_;
  received_.clear();
  // The answer is taken as it comes, so that the transfer never waits on an
  // unread buffer, and its size is what was taken.
  const auto tooLargeCheck = [this, reply] {
    // At most one byte past the limit is kept, enough to tell an answer over the limit from one
    // that just fills it.
    received_ += reply->read(limitBytes_ + 1 - received_.size());
    const qint64 promised = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (promised > limitBytes_ || received_.size() > limitBytes_) {
      // Set before abort(), which emits finished and so runs finish() during the call.
      tooLarge_ = true;
      reply->abort();
    }
  };
  connect(reply, &QNetworkReply::metaDataChanged, this, tooLargeCheck);
  connect(reply, &QNetworkReply::readyRead, this, tooLargeCheck);
  connect(reply, &QNetworkReply::finished, this, &ServerExchange::finish);
}

void ServerExchange::abort(quint64 id) {
  if (!reply_ || id != id_) return;
  // Cleared and disconnected before reply->abort(), whose finished signal would otherwise reach
  // finish() and emit an answer for a cancelled id.
  QNetworkReply* reply = std::exchange(reply_, nullptr);
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

void ServerExchange::finish() {
  QNetworkReply* reply = std::exchange(reply_, nullptr);
  if (!reply) return;
  reply->disconnect(this);
  reply->deleteLater();
  const QUrl target = redirectTarget(*reply);
  if (!target.isEmpty()) {
    // The comparison is with the address given to post(), not the previous hop. Once the allowed
    // redirects are used up, control falls through and answerOf() reports the 3xx status.
    if (!SameOrigin(target, origin_)) {
      // The request and its key would go to whoever the answer names.
      refusedRedirect_ = target;
    } else if (redirectsLeft_-- > 0) {
      send(target);
      return;
    }
  }
  const ServerAnswer answer = answerOf(*reply);
  emit answered(id_, answer.translated, WithoutSecret(answer.failure, secret_), answer.retryAfterMs);
}

QUrl ServerExchange::redirectTarget(const QNetworkReply& reply) const {
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QUrl location = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
  if (status < 300 || status >= 400 || location.isEmpty()) return {};
  // A relative target is resolved against the hop that sent it.
  return url_.resolved(location);
}

ServerAnswer ServerExchange::answerOf(QNetworkReply& reply) const {
  const QString server = Origin(origin_);
  if (!refusedRedirect_.isEmpty())
    return {{}, QStringLiteral("翻译服务器 %1 要把请求转到另一个网站 %2；为了不把密钥交给别人，没有转过去")
                    .arg(server, Origin(refusedRedirect_))};
  // Tested before the timeout below, because stopping an oversized answer also ends in
  // OperationCanceledError. Requests cancelled through abort() do not get here.
  if (tooLarge_)
    return {{}, QStringLiteral("翻译服务器 %1 的应答超过 %2 MB，远大于任何译文，已停止接收")
                    .arg(server, Megabytes(limitBytes_))};
  if (reply.error() == QNetworkReply::OperationCanceledError || reply.error() == QNetworkReply::TimeoutError)
    return {{}, QStringLiteral("翻译服务器 %1 在 %2 秒内没有应答")
                    .arg(server, QString::number(timeoutMs_ / 1000.0, 'g', 4))};
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray body = received_ + reply.readAll();
  if (status >= 300 && status < 400)
    return {{}, QStringLiteral("翻译服务器 %1 转向的次数太多（HTTP %2）").arg(server).arg(status)};
  // Status 0 means that no HTTP status came. This goes before the range test, which 0 would also
  // meet.
  if (status == 0 && reply.error() != QNetworkReply::NoError)
    return {{}, QStringLiteral("无法连接翻译服务器 %1：%2").arg(server, reply.errorString())};
  if (status < 200 || status >= 300) {
    // The key goes before the cut, so that no piece of it is left.
    const QString said = WithoutSecret(ServerMessage(body), secret_).left(300);
    const int retryAfter = status == 429 || status == 503
                               ? RetryAfterMs(reply.rawHeader("Retry-After"), QDateTime::currentDateTimeUtc())
                               : -1;
    // The server's words are filled in last, so a "%1" inside them stays as it is.
    return {{},
            QStringLiteral("翻译服务器 %1 返回 HTTP %2%3")
                .arg(server)
                .arg(status)
                .arg(said.isEmpty() ? QString() : QStringLiteral("：") + said),
            retryAfter};
  }
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
  const QJsonValue translated = document.object().value(QStringLiteral("translatedText"));
  if (parse.error != QJsonParseError::NoError || !translated.isString())
    return {{}, QStringLiteral("翻译服务器 %1 的应答无法识别（没有 translatedText）").arg(server)};
  // An empty translatedText is still a string and passes here as an empty translation with no
  // failure text.
  return {translated.toString(), {}, -1};
}

}  // namespace core
