#pragma once
// Translator 4: a translation server with LibreTranslate's JSON interface
// (POST /translate with q, source, target, format and api_key; the answer's
// translatedText; errors as {"error": ...}). Long texts go in parts and come
// back joined in order. The wait for an answer runs a nested event loop, as
// the page waits do, with the page time limit; the certificate is verified
// and the key is never part of a message.

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include "web/page_error.h"
#include "web/server_settings.h"
#include "web/translator_definition.h"

class QEventLoop;

namespace web {

// Why the server gave no translation, in Chinese, without the key.
class ServerError : public PageError {
 public:
  using PageError::PageError;
};

class ServerTranslator : public QObject {
  Q_OBJECT
 public:
  ServerTranslator(const ServerSettings& settings, int timeoutMs, QObject* parent = nullptr);

  // The whole translation; throws ServerError, or Cancelled after shutdown().
  QString Translate(const QString& text, Direction direction);
  // Ends a wait at once; later requests fail at once.
  void shutdown();

 private:
  QString translatePart(const QString& part, const QString& source, const QString& target);

  ServerSettings settings_;
  int timeoutMs_;
  QNetworkAccessManager network_;
  QPointer<QEventLoop> wait_;
  bool shutDown_ = false;
};

}  // namespace web
