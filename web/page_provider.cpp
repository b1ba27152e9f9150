/*
 * Spreads translation requests over a fixed set of pages that work side by side. A request waits
 * in arrival order until startNext finds an idle page, one whose part() is 0, and pageDone turns
 * that page's result into translated or failed. Blank and overlong texts take no page and are
 * answered from the event loop.
 */
#include "web/page_provider.h"

#include <QTimer>

#include "text/text.h"
#include "web/provider_page.h"

namespace web {

PageProvider::PageProvider(int service, const TranslatorDefinition& definition, int inFlight, int timeoutMs,
                           const QList<QUrl>& serviceSites, QObject* parent)
    : Provider(parent), service_(service),
      limit_(definition.limit > 0 ? definition.limit : kPartLimitWithoutDefinitionLimit) {
  // An inFlight of 0 or less still gives one page.
  for (int i = 0; i < qMax(1, inFlight); ++i) {
    auto* page = new ProviderPage(definition, timeoutMs, serviceSites, this);
    connect(page, &ProviderPage::done, this, &PageProvider::pageDone);
    pages_.append(page);
  }
}

PageProvider::~PageProvider() = default;

QString PageProvider::name() const { return QStringLiteral("翻译%1").arg(service_); }

void PageProvider::translate(quint64 id, const QString& text, core::Direction direction) {
  if (text::IsBlank(text)) return later(id, [this, id] { emit translated(id, QString()); });
  const qsizetype length = text::CodePointCount(text);
  // With a limit of 5000, 5000 code points pass and 5001 fail.
  if (length > limit_) return later(id, [this, id, length] { emit failed(id, core::TooLongCause(length, limit_), -1); });
  waiting_.append({id, text, direction});
  startNext();
}

// Reports after translate has returned. The id in answeredLater_ is the permission to report:
// cancel removes it, and the timer then stays silent.
void PageProvider::later(quint64 id, const std::function<void()>& report) {
  answeredLater_.insert(id);
  QTimer::singleShot(0, this, [this, id, report] {
    if (answeredLater_.remove(id)) report();
  });
}

void PageProvider::startNext() {
  for (ProviderPage* page : pages_) {
    if (waiting_.isEmpty()) return;
    if (page->part() != 0) continue;
    const Request request = waiting_.takeFirst();
    page->start(request.id, request.text, request.direction);
  }
}

void PageProvider::cancel(quint64 id) {
  if (answeredLater_.remove(id)) return;
  for (qsizetype i = 0; i < waiting_.size(); ++i)
    if (waiting_[i].id == id) return void(waiting_.removeAt(i));
  for (ProviderPage* page : pages_) {
    // An idle page's part() is 0, so an id of 0 must not match it.
    if (page->part() != id || id == 0) continue;
    page->cancel();
    startNext();
    return;
  }
}

void PageProvider::pageDone(quint64 id, const QString& translation, const QString& failure) {
  // Queued requests go out before the report, so they do not wait for what its receivers do.
  startNext();
  if (!failure.isEmpty())
    emit failed(id, QStringLiteral("%1：%2").arg(name(), failure), -1);
  else if (text::IsBlank(translation))
    emit failed(id, core::EmptyResultCause(name()), -1);
  else
    emit translated(id, translation);
}

}  // namespace web
