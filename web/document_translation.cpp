#include "web/document_translation.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <algorithm>
#include <optional>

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

qsizetype PartResultLimit(qsizetype partUnits) {
  // A translation is a few times its source at most.
  return 16 * partUnits + 65536;
}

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
  const qsizetype limit = PartResultLimit(part.size());
  // What the page shows before the part goes in (the previous part's result,
  // kept on show by some services) is not this part's result.
  QString before;
  try {
    before = driver_.ReadText(BySelectors(page_.result), limit);
  } catch (const Cancelled&) {
    throw;
  } catch (const PageError&) {
    // No result element yet, or a text too long to be anyone's result:
    // nothing this part's result could be mistaken for.
  }
  driver_.WriteText(BySelectors(page_.input), part, PutText::Auto);
  driver_.WaitForPage();
  driver_.Click(BySelectors(page_.submit));
  driver_.WaitForPage();
  return settledResult(before, limit);
}

QString DocumentTranslation::settledResult(const QString& before, qsizetype limit) {
  const ElementTarget target = BySelectors(page_.result);
  // Looks that find nothing changed cost next to nothing, so they can come
  // often; the settle time decides, not the number of looks.
  const int pollMs = std::clamp(tickMs_, 50, 250);
  const QDeadlineTimer firstDeadline(driver_.timeoutMs());
  std::optional<QDeadlineTimer> growingDeadline;
  QElapsedTimer sinceChange;
  sinceChange.start();
  QString current = before;
  for (;;) {
    driver_.Pause(pollMs);
    const std::optional<QString> now = driver_.ReadTextIfChanged(target, limit);
    if (now && *now != current) {
      current = *now;
      sinceChange.restart();
    }
    if (!text::IsBlank(current) && current != before) {
      if (sinceChange.hasExpired(page_.settleMs)) return current;
      // A result may grow for as long as one may wait for it to appear.
      if (!growingDeadline) growingDeadline.emplace(driver_.timeoutMs());
      if (growingDeadline->hasExpired())
        throw PageError(QStringLiteral("译文在 %1 秒内一直在变").arg(driver_.timeoutMs() / 1000));
    } else if (firstDeadline.hasExpired()) {
      throw PageError(QStringLiteral("等待译文超时（%1 秒）").arg(driver_.timeoutMs() / 1000));
    }
  }
}

}  // namespace web
