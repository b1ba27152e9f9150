#pragma once
// Translator 4: a translation server with LibreTranslate's JSON interface
// (POST /translate with q, source, target, format and api_key; the answer's
// translatedText; errors as {"error": ...}). Long texts go in parts and come
// back joined in order. The requests run on a thread of their own
// (ServerExchange); the wait for an answer runs a nested event loop, as the
// page waits do, with the page time limit. The certificate is verified, the
// key goes to the configured origin only and is never part of a message.

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>

#include "web/page_error.h"
#include "web/server_settings.h"
#include "web/translator_definition.h"

class QEventLoop;

namespace core {
class ServerExchange;
}

namespace web {

using core::ServerExchange;


// Why the server gave no translation, in Chinese, without the key.
class ServerError : public PageError {
 public:
  using PageError::PageError;
};

class ServerTranslator : public QObject {
  Q_OBJECT
 public:
  ServerTranslator(const ServerSettings& settings, int timeoutMs, QObject* parent = nullptr);
  ~ServerTranslator() override;

  // Each part's translation as it arrives, with the blanks that follow it.
  using PartArrived = std::function<void(const QString& translated)>;

  // The whole translation; throws ServerError, or Cancelled after shutdown().
  QString Translate(const QString& text, Direction direction);
  // The same, handing each part on as it arrives instead of joining them.
  void Translate(const QString& text, Direction direction, const PartArrived& partArrived);
  // Ends a wait at once; later requests fail at once.
  void shutdown();

 private:
  QString translatePart(const QString& part, const QString& source, const QString& target);

  ServerSettings settings_;
  int timeoutMs_;
  QThread thread_;
  ServerExchange* exchange_;  // lives on thread_, deleted when it ends
  quint64 lastRequest_ = 0;
  QPointer<QEventLoop> wait_;
  bool shutDown_ = false;
};

}  // namespace web
