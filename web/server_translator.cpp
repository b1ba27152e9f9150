/*
 * Sends text to a translation server piece by piece, one request at a time, through an exchange
 * object living on a worker thread. For each request the caller waits in a nested event loop,
 * which ends with an answer, a time limit or a shutdown; the loop's exit code then decides between
 * a returned translation, ServerError and Cancelled. shutdown() sets a flag as well as ending the
 * current wait, so a request begun later throws before it posts anything.
 */
#include "web/server_translator.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "web/page_driver.h"
#include "web/request_parts.h"
#include "core/secret_text.h"
#include "core/server_exchange.h"

namespace web {

using core::AnswerLimitBytes;
using core::WithoutSecret;

namespace {

enum LoopEnd { kAnswered = 0, kTimedOut = 1, kShutDown = 2 };

}  // namespace

ServerTranslator::ServerTranslator(const ServerSettings& settings, int timeoutMs, QObject* parent)
    : QObject(parent), settings_(settings), timeoutMs_(timeoutMs), exchange_(new ServerExchange) {
  thread_.setObjectName(QStringLiteral("translation server"));
  // The exchange has no parent, since Qt refuses to move an object that has one to another thread.
  exchange_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, exchange_, &QObject::deleteLater);
  thread_.start();
}

ServerTranslator::~ServerTranslator() {
  shutdown();
  thread_.quit();
  thread_.wait();
}

QString ServerTranslator::Translate(const QString& text, Direction direction) {
  QString joined;
  Translate(text, direction, [&joined](const QString& translated) { joined += translated; });
  return joined;
}

void ServerTranslator::Translate(const QString& text, Direction direction, const PartArrived& partArrived) {
  const bool toChinese = direction == Direction::EnglishToChinese;
  const QString source = toChinese ? settings_.english : settings_.chinese;
  const QString target = toChinese ? settings_.chinese : settings_.english;
  for (const RequestPart& part : SplitIntoRequests(text, settings_.partLimit)) {
    // An empty part costs no request, but its separator is still handed on, so blanks keep their
    // place.
    const QString translated = part.text.isEmpty() ? QString() : translatePart(part.text, source, target);
    partArrived(translated + part.separator);
  }
}

QString ServerTranslator::translatePart(const QString& part, const QString& source, const QString& target) {
  if (shutDown_) throw Cancelled();
  QUrl url = settings_.url;
  // A base path of "/api" or "/api/" becomes "/api/translate"; an empty one becomes "/translate".
  url.setPath(url.path().endsWith(u'/') ? url.path() + QStringLiteral("translate")
                                        : url.path() + QStringLiteral("/translate"));
  QJsonObject body{{QStringLiteral("q"), part},
                   {QStringLiteral("source"), source},
                   {QStringLiteral("target"), target},
                   {QStringLiteral("format"), QStringLiteral("text")}};
  if (!settings_.apiKey.isEmpty()) body.insert(QStringLiteral("api_key"), settings_.apiKey);
  const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);

  const quint64 id = ++lastRequest_;
  QEventLoop loop;
  QString translated;
  QString failure;
  // With the loop as context, the slot runs on the loop's thread and is disconnected when this
  // call ends.
  connect(exchange_, &ServerExchange::answered, &loop,
          [&, id](quint64 answeredId, const QString& text, const QString& why) {
            // A late answer to an earlier request can arrive during this wait; its number differs
            // and it is dropped.
            if (answeredId != id) return;
            translated = text;
            failure = why;
            loop.exit(kAnswered);
          });
  QTimer limit;
  limit.setSingleShot(true);
  connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(kTimedOut); });
  limit.start(timeoutMs_);
  // The call is queued onto the exchange's thread, so it captures copies, not references to these
  // locals.
  QMetaObject::invokeMethod(exchange_, [exchange = exchange_, id, url, bytes, key = settings_.apiKey,
                                        timeout = timeoutMs_, answerLimit = AnswerLimitBytes(part.size())] {
    exchange->post(id, url, bytes, key, timeout, answerLimit);
  });
  wait_ = &loop;
  const int end = loop.exec();
  wait_.clear();
  if (end != kAnswered)
    QMetaObject::invokeMethod(exchange_, [exchange = exchange_, id] { exchange->abort(id); });

  // The flag is tested too, because an answer handled in the same round of events can overwrite
  // the shutdown's exit code.
  if (shutDown_ || end == kShutDown) throw Cancelled();
  if (end == kTimedOut) {
    const QString server = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery).toString();
    throw ServerError(QStringLiteral("翻译服务器 %1 在 %2 秒内没有应答")
                          .arg(server, QString::number(timeoutMs_ / 1000.0, 'g', 4)));
  }
  if (!failure.isEmpty()) throw ServerError(WithoutSecret(failure, settings_.apiKey));
  return translated;
}

void ServerTranslator::shutdown() {
  shutDown_ = true;
  if (wait_) wait_->exit(kShutDown);
}

}  // namespace web
