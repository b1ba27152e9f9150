#pragma once
// Translator 4: a self-hosted translation server with a LibreTranslate-style
// JSON interface, configured only in the user's translator file.

#include <QString>
#include <QUrl>

namespace core {

struct ServerSettings {
  QUrl url;        // the server's base address; "/translate" is added
  QString apiKey;  // sent with each request, never shown or logged
  int partLimit = 5000;  // the most characters the server takes in one request
  bool useForDrops = false;  // dropped and opened documents go here instead of translator 1
  QString english = QStringLiteral("en");
  QString chinese = QStringLiteral("zh");
  int inFlight = 4;  // requests at once in a whole-document translation
};

}  // namespace core
