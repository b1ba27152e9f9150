#pragma once
// The translation server as a provider: up to its in-flight count of
// requests at once, each on an exchange of its own, all on one thread of
// their own so that neither a long answer nor its parsing holds up the
// window. The server's Retry-After is passed on with a failure.

#include <QHash>
#include <QList>
#include <QThread>

#include "core/provider.h"
#include "core/server_settings.h"

namespace core {

class ServerExchange;

class ServerProvider : public Provider {
  Q_OBJECT
 public:
  ServerProvider(const ServerSettings& settings, int timeoutMs, QObject* parent = nullptr);
  ~ServerProvider() override;

  QString key() const override { return QStringLiteral("4"); }
  QString name() const override;
  qsizetype limit() const override { return settings_.partLimit; }
  int inFlight() const override { return settings_.inFlight; }

  void translate(quint64 id, const QString& text, Direction direction) override;
  void cancel(quint64 id) override;

 private:
  struct Request {
    quint64 id;
    QString text;
    Direction direction;
  };
  void startNext();
  void post(int exchange, const Request& request);
  void answered(int exchange, quint64 id, const QString& translated, const QString& failure, int retryAfterMs);

  ServerSettings settings_;
  int timeoutMs_;
  QThread thread_;
  QList<ServerExchange*> exchanges_;  // live on thread_, deleted when it ends
  QList<quint64> busy_;               // per exchange, the id it works on (0: free)
  QList<Request> waiting_;            // beyond the in-flight count
};

}  // namespace core
