#include "web/document_translation.h"

#include <QDeadlineTimer>

#include "text/document_parts.h"
#include "text/text.h"
#include "web/page_driver.h"
#include "web/translation_host.h"

namespace web {

namespace {

QString WithoutTrailingBreaks(QString text) {
  while (!text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r')) text.chop(1);
  return text;
}

}  // namespace

QString FailedPartLine(int part) { return QStringLiteral("[第 %1 段翻译失败]").arg(part); }

DocumentTranslation::DocumentTranslation(TranslationHost& host, PageDriver& driver, PartPage page,
                                         int tickMs)
    : host_(host), driver_(driver), page_(std::move(page)), tickMs_(tickMs) {}

int DocumentTranslation::run(text::DocumentParts& parts, bool withSource, const Progress& progress,
                             const StopAsked& stopAsked) {
  QString part;
  int done = 0;
  while (!stopAsked() && parts.next(&part)) {
    const int number = parts.taken();
    progress(number, parts.estimatedTotal());
    QString translated;
    for (int attempt = 0; attempt < 2 && translated.isNull(); ++attempt) {
      try {
        translated = translatePart(part);
      } catch (const Cancelled&) {
        throw;
      } catch (const PageError&) {
        // Tried once more on a freshly loaded page; then marked.
      }
    }
    if (translated.isNull()) translated = FailedPartLine(number);
    QString entry = withSource ? WithoutTrailingBreaks(part) + QStringLiteral("\r\n") : QString();
    entry += WithoutTrailingBreaks(translated) + QStringLiteral("\r\n");
    if (withSource) entry += QStringLiteral("\r\n");
    host_.appendResult(entry);
    ++done;
  }
  return done;
}

QString DocumentTranslation::translatePart(const QString& part) {
  driver_.NavigateAndWait(page_.address);
  driver_.WriteText(BySelectors(page_.input), part, PutText::Auto);
  driver_.WaitForPage();
  driver_.Click(BySelectors(page_.submit));
  driver_.WaitForPage();
  return settledResult();
}

QString DocumentTranslation::settledResult() {
  // A result is complete once it has stopped changing for one tick.
  const QDeadlineTimer deadline(driver_.timeoutMs());
  QString previous;
  while (!deadline.hasExpired()) {
    driver_.Pause(tickMs_);
    const QString now = driver_.ReadText(BySelectors(page_.result));
    if (!text::IsBlank(now) && now == previous) return now;
    previous = now;
  }
  throw PageError(QStringLiteral("等待译文超时（%1 秒）").arg(driver_.timeoutMs() / 1000));
}

}  // namespace web
