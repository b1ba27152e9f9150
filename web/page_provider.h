#pragma once
// A translator's hidden pages as a provider, for any definition (built-in
// or from the user's file): up to its in-flight count of pages of its own,
// each taking one part at a time; parts beyond them wait their turn. The
// part limit is the definition's own.

#include <QList>
#include <QSet>
#include <functional>

#include "core/provider.h"
#include "web/translator_definition.h"

namespace web {

class ProviderPage;

// The part limit of a definition without a limit of its own: the size the
// whole-document road has always sent.
inline constexpr qsizetype kPartLimitWithoutDefinitionLimit = 18000;

class PageProvider : public core::Provider {
  Q_OBJECT
 public:
  // `service`: the translator's number (1 to 3); `serviceSites`: where its
  // pages may move the browser.
  PageProvider(int service, const TranslatorDefinition& definition, int inFlight, int timeoutMs,
               const QList<QUrl>& serviceSites, QObject* parent = nullptr);
  ~PageProvider() override;

  QString key() const override { return QString::number(service_); }
  QString name() const override;
  qsizetype limit() const override { return limit_; }
  int inFlight() const override { return int(pages_.size()); }

  void translate(quint64 id, const QString& text, core::Direction direction) override;
  void cancel(quint64 id) override;

 private:
  struct Request {
    quint64 id;
    QString text;
    core::Direction direction;
  };
  void startNext();
  void pageDone(quint64 id, const QString& translation, const QString& failure);
  // Reports later, unless the id is cancelled first.
  void later(quint64 id, const std::function<void()>& report);

  int service_;
  qsizetype limit_;
  QList<ProviderPage*> pages_;  // children
  QList<Request> waiting_;
  QSet<quint64> answeredLater_;  // answered without a page, not yet reported
};

}  // namespace web
