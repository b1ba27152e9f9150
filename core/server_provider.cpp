/*
 * Sends each text as a JSON request through one of several exchanges that share a worker thread. A
 * request waits in a queue until a slot is free, crosses to the worker as a queued call, and its
 * answer returns as a queued signal that frees the slot and starts the next request. Queue and
 * slots have no lock, so translate and cancel must be called on this object's own thread.
 */
#include "core/server_provider.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "core/secret_text.h"
#include "core/server_exchange.h"
#include "text/text.h"

namespace core {

ServerProvider::ServerProvider(const ServerSettings& settings, int timeoutMs, QObject* parent)
    : Provider(parent), settings_(settings), timeoutMs_(timeoutMs) {
  // With no exchange at all, nothing would ever leave the waiting queue.
  settings_.inFlight = qMax(1, settings_.inFlight);
  thread_.setObjectName(QStringLiteral("translation server"));
  for (int i = 0; i < settings_.inFlight; ++i) {
    // Made without a parent, because Qt does not move an object that has one to another thread.
    auto* exchange = new ServerExchange;
    exchange->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, exchange, &QObject::deleteLater);
    // Answers come back to this object's thread, queued.
    connect(exchange, &ServerExchange::answered, this,
            [this, i](quint64 id, const QString& translated, const QString& failure, int retryAfterMs) {
              answered(i, id, translated, failure, retryAfterMs);
            });
    exchanges_.append(exchange);
    busy_.append(0);
  }
  thread_.start();
}

ServerProvider::~ServerProvider() {
  // A QThread must not be destroyed while it runs, so the destructor blocks until the event loop
  // has ended.
  thread_.quit();
  thread_.wait();
}

QString ServerProvider::name() const {
  return QStringLiteral("翻译服务器 %1")
      .arg(settings_.url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery).toString());
}

void ServerProvider::translate(quint64 id, const QString& text, Direction direction) {
  if (text::IsBlank(text)) {
    // Reported from the event loop, so the caller never gets the signal while still inside
    // translate.
    QTimer::singleShot(0, this, [this, id] { emit translated(id, QString()); });
    return;
  }
  const qsizetype length = text::CodePointCount(text);
  if (length > limit()) {
    QTimer::singleShot(0, this, [this, id, length] { emit failed(id, TooLongCause(length, limit()), -1); });
    return;
  }
  waiting_.append({id, text, direction});
  startNext();
}

// Hands the oldest waiting requests to free slots. With four slots and six requests, four go out
// and two wait; when slot 2 is answered, the fifth goes there.
void ServerProvider::startNext() {
  for (int i = 0; i < busy_.size() && !waiting_.isEmpty(); ++i)
    if (busy_[i] == 0) post(i, waiting_.takeFirst());
}

void ServerProvider::post(int exchange, const Request& request) {
  const bool toChinese = request.direction == Direction::EnglishToChinese;
  QJsonObject body{{QStringLiteral("q"), request.text},
                   {QStringLiteral("source"), toChinese ? settings_.english : settings_.chinese},
                   {QStringLiteral("target"), toChinese ? settings_.chinese : settings_.english},
                   {QStringLiteral("format"), QStringLiteral("text")}};
  if (!settings_.apiKey.isEmpty()) body.insert(QStringLiteral("api_key"), settings_.apiKey);
  QUrl url = settings_.url;
  // A base path of "/api" or "/api/" gives "/api/translate" either way.
  url.setPath(url.path().endsWith(u'/') ? url.path() + QStringLiteral("translate")
                                        : url.path() + QStringLiteral("/translate"));
  // 0 marks a free slot, so a request's id must never be 0.
  busy_[exchange] = request.id;
  QMetaObject::invokeMethod(exchanges_[exchange],
                            [target = exchanges_[exchange], id = request.id, url,
                             bytes = QJsonDocument(body).toJson(QJsonDocument::Compact), key = settings_.apiKey,
                             timeout = timeoutMs_, answerLimit = AnswerLimitBytes(request.text.size())] {
                              target->post(id, url, bytes, key, timeout, answerLimit);
                            });
}

void ServerProvider::cancel(quint64 id) {
  for (qsizetype i = 0; i < waiting_.size(); ++i)
    if (waiting_[i].id == id) {
      waiting_.removeAt(i);
      return;
    }
  for (int i = 0; i < busy_.size(); ++i) {
    if (busy_[i] != id) continue;
    // The slot can be refilled at once: the abort is queued ahead of the next post to the same
    // exchange, which handles them in that order.
    busy_[i] = 0;
    QMetaObject::invokeMethod(exchanges_[i], [target = exchanges_[i], id] { target->abort(id); });
    startNext();
    return;
  }
}

void ServerProvider::answered(int exchange, quint64 id, const QString& translation, const QString& failure,
                              int retryAfterMs) {
  // An answer to a request cancelled meanwhile (the exchange may already
  // work on another) goes nowhere.
  if (busy_.value(exchange) != id || id == 0) return;
  // Freed and refilled before the signals go out, so a handler that calls translate or cancel
  // finds the slots up to date.
  busy_[exchange] = 0;
  startNext();
  if (!failure.isEmpty())
    emit failed(id, WithoutSecret(failure, settings_.apiKey), retryAfterMs);
  else if (text::IsBlank(translation))
    emit failed(id, EmptyResultCause(name()), -1);
  else
    emit translated(id, translation);
}

}  // namespace core
