#pragma once
// Which translation services work: opens each translator's page for each
// direction with the current definitions, tells which selector found each
// role's element, and translates a test word. One line per translator and
// direction.

#include <QObject>
#include <QString>
#include <QWebEngineLoadingInfo>
#include <optional>

#include "web/service_settings.h"

class QWebEnginePage;

namespace web {

class PageDriver;
class ServerTranslator;

class ServiceCheck : public QObject {
  Q_OBJECT
 public:
  // `server` may be null: translator 4 is then not checked.
  ServiceCheck(PageDriver& driver, QWebEnginePage* page, const ServiceSettings& settings, ServerTranslator* server,
               QObject* parent = nullptr);

  // Checks every service; true when each works. Cancelled (the window
  // closing) goes on up; every other failure is part of a line.
  bool run();
  int failures() const { return failures_; }

  // The test word and what the check sends in each direction.
  static QString TestWord(Direction direction);

 signals:
  void lineReady(const QString& line);
  // "翻译1 英文-中文 (1/6)": which check runs now.
  void checking(const QString& what);

 private:
  QString checkPage(const TranslatorDefinition& d, Direction direction, bool& works);
  QString checkServer(Direction direction, bool& works);

  PageDriver& driver_;
  QWebEnginePage* page_;
  ServiceSettings settings_;
  ServerTranslator* server_;
  std::optional<QWebEngineLoadingInfo> lastFailedLoad_;
  int failures_ = 0;
};

// "英文-中文" or "中文-英文".
QString DirectionCaption(Direction direction);

}  // namespace web
