/*
 * Checks three page translators, and the server if there is one, in both directions and turns each
 * check into a report line plus a pass or fail. A page check loads the address, looks for each
 * role's element and, when all are found, submits a test word and polls the result until it
 * changes. Failures of a service become text and are counted, while Cancelled leaves run() at
 * once. The page checks run one after another because they share one driver and the record of the
 * last failed load.
 */
#include "web/service_check.h"

#include <QElapsedTimer>
#include <QWebEnginePage>

#include "web/page_driver.h"
#include "web/page_steps.h"
#include "web/server_translator.h"

namespace web {
namespace {

QString Seconds(const QElapsedTimer& clock) { return QString::number(clock.elapsed() / 1000.0, 'f', 2); }

// Results shown in a line are cut short and kept on it.
QString Shown(const QString& text) {
  // Line breaks become single spaces; a text of 41 units is cut to 40 plus the ellipsis.
  QString one = text.simplified();
  if (one.size() > 40) one = one.left(40) + QStringLiteral("…");
  return one;
}

}  // namespace

QString DirectionCaption(Direction direction) {
  return direction == Direction::EnglishToChinese ? QStringLiteral("英文-中文") : QStringLiteral("中文-英文");
}

QString ServiceCheck::TestWord(Direction direction) {
  return direction == Direction::EnglishToChinese ? QStringLiteral("hello") : QStringLiteral("你好");
}

ServiceCheck::ServiceCheck(PageDriver& driver, QWebEnginePage* page, const ServiceSettings& settings,
                           ServerTranslator* server, QObject* parent)
    : QObject(parent), driver_(driver), page_(page), settings_(settings), server_(server) {
  connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) lastFailedLoad_ = info;
  });
}

bool ServiceCheck::run() {
  failures_ = 0;
  const Direction directions[] = {Direction::EnglishToChinese, Direction::ChineseToEnglish};
  // Three pages in two directions make 6 checks and a server adds 2, so the last caption then
  // shows (8/8).
  const int total = 3 * 2 + (server_ ? 2 : 0);
  int done = 0;
  for (int i = 0; i < 3; ++i) {
    const TranslatorDefinition d = settings_.definition(i);
    for (Direction direction : directions) {
      emit checking(QStringLiteral("翻译%1 %2 (%3/%4)").arg(i + 1).arg(DirectionCaption(direction)).arg(++done).arg(total));
      bool works = false;
      // works stays false unless the check sets it, so each early return counts as a fault.
      const QString line = checkPage(d, direction, works);
      if (!works) ++failures_;
      emit lineReady((works ? QStringLiteral("正常 ") : QStringLiteral("故障 ")) + line);
    }
  }
  if (server_) {
    for (Direction direction : directions) {
      emit checking(QStringLiteral("翻译4 (服务器) %1 (%2/%3)").arg(DirectionCaption(direction)).arg(++done).arg(total));
      bool works = false;
      const QString line = checkServer(direction, works);
      if (!works) ++failures_;
      emit lineReady((works ? QStringLiteral("正常 ") : QStringLiteral("故障 ")) + line);
    }
  }
  return failures_ == 0;
}

QString ServiceCheck::checkPage(const TranslatorDefinition& d, Direction direction, bool& works) {
  const QUrl address = d.address(direction);
  QString line = QStringLiteral("翻译%1 %2 %3：")
                     .arg(d.key.right(1), DirectionCaption(direction), address.toDisplayString(QUrl::RemoveUserInfo));
  QElapsedTimer clock;
  try {
    // A fresh load each time, so that no earlier result is taken for this one.
    driver_.NavigateAndWait(QUrl(QStringLiteral("about:blank")));
    // Cleared after the blank page, so that just a failure of the real address counts; the clock
    // starts here for the same reason.
    lastFailedLoad_.reset();
    clock.start();
    driver_.NavigateAndWait(address);
  } catch (const Cancelled&) {
    throw;
  } catch (const PageError& e) {
    return line + QStringLiteral("无法访问（%1），用时 %2 秒").arg(e.message(), Seconds(clock));
  }
  // Covers a load that failed although the wait returned without throwing.
  if (lastFailedLoad_) {
    const QString error = lastFailedLoad_->errorString().isEmpty() ? QStringLiteral("加载失败")
                                                                   : lastFailedLoad_->errorString();
    return line + QStringLiteral("无法访问（网络错误 %1：%2），用时 %3 秒")
                      .arg(lastFailedLoad_->errorCode())
                      .arg(error, Seconds(clock));
  }
  line += QStringLiteral("可以访问，加载 %1 秒").arg(Seconds(clock));

  struct NamedRole {
    QString caption;
    const Role* role;
  };
  QList<NamedRole> roles{{QStringLiteral("输入框"), &d.input},
                         {QStringLiteral("翻译按钮"), &d.translate},
                         {QStringLiteral("译文"), &d.result}};
  if (!d.compare.selectors.isEmpty()) roles.append({QStringLiteral("对照"), &d.compare});
  bool allFound = true;
  for (const NamedRole& r : roles) {
    // Stays -1 when the search throws PageError, so the remaining roles are still looked for and
    // reported.
    int matched = -1;
    try {
      matched = driver_.Find(BySelectors(r.role->selectors));
    } catch (const Cancelled&) {
      throw;
    } catch (const PageError&) {
    }
    if (matched >= 0) {
      line += QStringLiteral("；%1 %2").arg(r.caption, r.role->selectors[matched]);
    } else {
      allFound = false;
      line += QStringLiteral("；%1 未找到（试过 %2）").arg(r.caption, r.role->selectors.join(QStringLiteral("、")));
    }
  }
  // The test translation needs every role, so the check ends here with works still false.
  if (!allFound) return line + QStringLiteral("；未试译");

  const QString word = TestWord(direction);
  const ElementTarget result = BySelectors(d.result.selectors);
  QElapsedTimer translating;
  translating.start();
  try {
    // Read before the steps run, so that text already in the result element is not taken for the
    // translation.
    const QString before = driver_.ReadText(result);
    RunPageSteps(driver_, d, word, {});
    // Started after the steps, so the time they took is not taken off the wait for a result.
    QDeadlineTimer deadline(driver_.timeoutMs());
    while (true) {
      const QString now = driver_.ReadText(result);
      // Blank or unchanged text keeps the loop going: with "" before, "你好" ends it, while a single
      // space does not.
      if (!now.trimmed().isEmpty() && now != before) {
        works = true;
        return line + QStringLiteral("；试译“%1”得到“%2”，用时 %3 秒").arg(word, Shown(now), Seconds(translating));
      }
      // Tested after the read, so the text is looked at at least once even with no time left.
      if (deadline.hasExpired()) break;
      driver_.Pause(100);
    }
  } catch (const Cancelled&) {
    throw;
  } catch (const PageError& e) {
    return line + QStringLiteral("；试译“%1”失败：%2，用时 %3 秒").arg(word, e.message(), Seconds(translating));
  }
  return line + QStringLiteral("；试译“%1”在 %2 秒内没有得到译文").arg(word, Seconds(translating));
}

QString ServiceCheck::checkServer(Direction direction, bool& works) {
  const QString word = TestWord(direction);
  // Needs settings_.server to be filled; run() gets here just when server_ is set.
  QString line = QStringLiteral("翻译4 (服务器) %1 %2：")
                     .arg(DirectionCaption(direction),
                          settings_.server->url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
  QElapsedTimer clock;
  clock.start();
  try {
    const QString translated = server_->Translate(word, direction);
    if (translated.trimmed().isEmpty())
      return line + QStringLiteral("试译“%1”得到空的译文，用时 %2 秒").arg(word, Seconds(clock));
    works = true;
    return line + QStringLiteral("试译“%1”得到“%2”，用时 %3 秒").arg(word, Shown(translated), Seconds(clock));
  } catch (const ServerError& e) {
    // Cancelled is not caught here and so ends the whole run instead of becoming a line.
    return line + QStringLiteral("%1，用时 %2 秒").arg(e.message(), Seconds(clock));
  }
}

}  // namespace web
