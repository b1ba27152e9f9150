#pragma once
// The cases every translation provider is held to, run against each on the
// fake services. Both fakes translate with the same word list (hello 你好,
// world 世界, book 书; other ASCII words upper-cased, other words reversed
// by code point), so one table of expectations serves them all.

#include <QList>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QString>
#include <QTest>

#include "core/direction.h"

namespace contract {

// What the fake service is set to do for a case.
enum class Behaviour { Normal, Failing, EmptyResult, Slow };
// What the provider must report.
enum class Outcome { Translated, Failed, Nothing };

struct Case {
  const char* name;
  QString text;
  core::Direction direction;
  Behaviour behaviour;
  bool cancel;  // cancelled right after it is sent
  Outcome outcome;
  QString translation;  // for Translated
  bool sendsNothing;    // the service is never asked
};

// A text of exactly `codePoints` code points, half of them outside the
// basic plane, and its translation (one word, reversed).
inline QString AtLimitText(qsizetype codePoints) {
  QString text;
  for (qsizetype i = 0; i < codePoints; ++i) text += i % 2 ? QString::fromUtf16(u"\U00020000") : QStringLiteral("书");
  return text;
}
inline QString Reversed(const QString& text) {
  const QList<uint> points = text.toUcs4();
  QList<uint> back(points.rbegin(), points.rend());
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(back.constData()), back.size());
}

inline QList<Case> Cases(qsizetype limit) {
  using core::Direction;
  const QString nul = QStringLiteral("hello") + QChar(0) + QStringLiteral("x");
  return {
      {"a short text", QStringLiteral("hello world"), Direction::EnglishToChinese, Behaviour::Normal, false,
       Outcome::Translated, QStringLiteral("你好 世界"), false},
      {"chinese to english", QStringLiteral("你好 世界"), Direction::ChineseToEnglish, Behaviour::Normal, false,
       Outcome::Translated, QStringLiteral("hello world"), false},
      {"a text at the limit, counted in code points", AtLimitText(limit), Direction::ChineseToEnglish,
       Behaviour::Normal, false, Outcome::Translated, Reversed(AtLimitText(limit)), false},
      {"a text over the limit is refused", AtLimitText(limit + 1), Direction::ChineseToEnglish, Behaviour::Normal,
       false, Outcome::Failed, QString(), true},
      {"a NUL goes through", nul, Direction::EnglishToChinese, Behaviour::Normal, false, Outcome::Translated,
       nul.toUpper(), false},
      {"a blank text is not sent", QStringLiteral(" \r\n "), Direction::EnglishToChinese, Behaviour::Normal, false,
       Outcome::Translated, QString(), true},
      {"an empty result fails", QStringLiteral("hello"), Direction::EnglishToChinese, Behaviour::EmptyResult, false,
       Outcome::Failed, QString(), false},
      {"a failing service", QStringLiteral("hello"), Direction::EnglishToChinese, Behaviour::Failing, false,
       Outcome::Failed, QString(), false},
      {"a cancelled part reports nothing", QStringLiteral("hello"), Direction::EnglishToChinese, Behaviour::Slow, true,
       Outcome::Nothing, QString(), false},
  };
}

// Checks what the provider reported for `part` (its `translated` and
// `failed` signals as recorded) against the case; a failure's message must
// be there, and in Chinese when `chineseMessage`. The caller returns when
// QTest::currentTestFailed().
inline void CheckOutcome(const Case& c, const QSignalSpy& translated, const QSignalSpy& failed, quint64 part,
                         bool chineseMessage) {
  switch (c.outcome) {
    case Outcome::Translated:
      QCOMPARE(failed.count(), 0);
      QCOMPARE(translated.at(0).at(0).toULongLong(), part);
      QCOMPARE(translated.at(0).at(1).toString(), c.translation);
      break;
    case Outcome::Failed: {
      QCOMPARE(translated.count(), 0);
      QCOMPARE(failed.at(0).at(0).toULongLong(), part);
      const QString message = failed.at(0).at(1).toString();
      QVERIFY(!message.isEmpty());
      if (chineseMessage)
        QVERIFY2(message.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), qPrintable(message));
      break;
    }
    case Outcome::Nothing:
      QCOMPARE(translated.count() + failed.count(), 0);
      break;
  }
}

}  // namespace contract
