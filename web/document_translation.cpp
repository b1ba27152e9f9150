#include "web/document_translation.h"

#include <algorithm>
#include <optional>

#include "text/document_parts.h"
#include "text/text.h"
#include "web/page_driver.h"
#include "web/result_settling.h"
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
  ResultSettling settling(before, page_.settleMs, driver_.timeoutMs());
  for (;;) {
    driver_.Pause(pollMs);
    switch (settling.look(driver_.ReadTextIfChanged(target, limit))) {
      case ResultSettling::Verdict::Settled: return settling.result();
      case ResultSettling::Verdict::Failed: throw PageError(settling.failure());
      case ResultSettling::Verdict::Waiting: break;
    }
  }
}

}  // namespace web
