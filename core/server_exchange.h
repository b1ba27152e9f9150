#pragma once
// One request to the translation server at a time, run on a thread of its
// own so that neither a long answer nor its parsing holds up the window.
// Only the configured origin is ever spoken to: a redirect is followed by
// hand, within that origin only; one elsewhere ends the request before the
// body (and the key in it) goes out again. An answer past
// its size limit is cut off and refused, so an answer that never ends cannot
// fill the memory.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace core {

// What one request brought: the translation, or why there is none (Chinese,
// naming the server; it may still hold what the server echoed of the request).
struct ServerAnswer {
  QString translated;
  QString failure;
  // How long the server asked to be left alone (HTTP 429 or 503 with
  // Retry-After), in ms; -1 when it did not say.
  int retryAfterMs = -1;
};

// A Retry-After value (seconds or an HTTP date) in ms from `now`; -1 when it
// is neither. Capped at ten minutes: nothing waits longer on a server's word.
int RetryAfterMs(const QByteArray& value, const QDateTime& now);

// The largest answer taken for a request of `sentUnits` UTF-16 units: far
// above any translation of it, at least 1 MiB.
qint64 AnswerLimitBytes(qsizetype sentUnits);

// True when both addresses name the same scheme, host and port.
bool SameOrigin(const QUrl& a, const QUrl& b);

class ServerExchange : public QObject {
  Q_OBJECT
 public:
  explicit ServerExchange(QObject* parent = nullptr);

  // Both run on the exchange's thread. `id` comes back with the answer;
  // `secret` is taken out of every failure message.
  void post(quint64 id, const QUrl& url, const QByteArray& body, const QString& secret, int timeoutMs,
            qint64 limitBytes);
  // Ends request `id` if it is still in flight; its answer is not sent.
  void abort(quint64 id);

 signals:
  void answered(quint64 id, const QString& translated, const QString& failure, int retryAfterMs);

 private:
  void send(const QUrl& url);
  void finish();
  // Where a redirect answer points, empty for any other answer.
  QUrl redirectTarget(const QNetworkReply& reply) const;
  ServerAnswer answerOf(QNetworkReply& reply) const;

  static constexpr int kMostRedirects = 5;

  QNetworkAccessManager* network_ = nullptr;  // made on the exchange's thread
  QNetworkReply* reply_ = nullptr;
  quint64 id_ = 0;
  QUrl origin_;  // the configured server's address
  QUrl url_;     // where the request in flight went
  QByteArray body_;
  QString secret_;
  int redirectsLeft_ = 0;
  qint64 limitBytes_ = 0;
  QByteArray received_;
  int timeoutMs_ = 0;
  QUrl refusedRedirect_;  // a redirect to another origin, not followed
  bool tooLarge_ = false;
};

}  // namespace core
