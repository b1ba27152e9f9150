// The providers' contract run against the translation server's provider on
// the fake server; and what only the server has: requests in flight at once
// and the server's Retry-After.
#include <QSignalSpy>
#include <QtTest>

#include "core/server_provider.h"
#include "fake_translation_server.h"
#include "provider_contract.h"
#include "tests/support/waits.h"

// Lets a Case travel in a QVariant, as addColumn and QFETCH need. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(contract::Case)

namespace {

// Given both to the server as char_limit and to the provider as partLimit, so the two agree on
// what is too long.
constexpr qsizetype kLimit = 100;
constexpr int kSlowMs = 1500;

// The switch has no default, so a compiler can warn when a new Behaviour lacks a mode; the return
// after it serves values outside the enum.
QString ModeOf(contract::Behaviour behaviour) {
  switch (behaviour) {
    case contract::Behaviour::Normal: return QStringLiteral("normal");
    case contract::Behaviour::Failing: return QStringLiteral("error");
    case contract::Behaviour::EmptyResult: return QStringLiteral("empty");
    case contract::Behaviour::Slow: return QStringLiteral("slow");
  }
  return {};
}

}  // namespace

// One fake server serves the whole run, and each test builds its own provider against it. A test
// first sets the server's mode through control(), then watches the provider's signals and the
// server's log of requests.
class ProviderContractTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void contract_data();
  void contract();
  void partsInFlight();
  void retryAfterIsPassedOn();

 private:
  core::ServerSettings settings(int inFlight) const;
  webtest::FakeTranslationServer server_;
};

// If the server does not start, the failure here makes QtTest skip the tests.
void ProviderContractTest::initTestCase() {
  QVERIFY2(server_.start(), qPrintable(server_.error()));
}

// Runs before every test and every data row, because the mode and log of the one before would
// otherwise carry over. The reset comes first so that it cannot undo the limit and delay set after
// it.
void ProviderContractTest::init() {
  server_.reset();
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("char_limit"), QString::number(kLimit));
  query.addQueryItem(QStringLiteral("delay"), QString::number(kSlowMs));
  QVERIFY(!server_.control(query).isEmpty());
}

core::ServerSettings ProviderContractTest::settings(int inFlight) const {
  core::ServerSettings s;
  s.url = server_.url();
  s.partLimit = int(kLimit);
  s.inFlight = inFlight;
  return s;
}

void ProviderContractTest::contract_data() {
  QTest::addColumn<contract::Case>("c");
  for (const contract::Case& c : contract::Cases(kLimit)) QTest::newRow(c.name) << c;
}

void ProviderContractTest::contract() {
  QFETCH(contract::Case, c);
  QUrlQuery mode;
  mode.addQueryItem(QStringLiteral("mode"), ModeOf(c.behaviour));
  QVERIFY(!server_.control(mode).isEmpty());

  core::ServerProvider provider(settings(2), 15000);
  QCOMPARE(provider.limit(), kLimit);
  // Both spies are in place before translate(), so even a signal sent too early would be counted.
  QSignalSpy translated(&provider, &core::Provider::translated);
  QSignalSpy failed(&provider, &core::Provider::failed);
  provider.translate(7, c.text, c.direction);
  // Never inside translate().
  QCOMPARE(translated.count() + failed.count(), 0);
  if (c.cancel) {
    // Waits until the server has logged the request, so the cancel meets one already under way and
    // not one still unsent.
    QTRY_COMPARE_WITH_TIMEOUT(server_.log().size(), 1, kWaitMs);
    provider.cancel(7);
    // Well past the slow answer's time: nothing may come for it.
    QTest::qWait(kSlowMs + 1000);
  } else {
    QTRY_COMPARE_WITH_TIMEOUT(translated.count() + failed.count(), 1, kWaitMs);
  }
  contract::CheckOutcome(c, translated, failed, 7, false);
  // A failed check inside CheckOutcome returns only from that function; without this line the test
  // would run on.
  if (QTest::currentTestFailed()) return;
  QCOMPARE(server_.log().isEmpty(), c.sendsNothing);
  // The paragraph must reach the server unchanged, as the "q" of the first request.
  if (!c.sendsNothing) QCOMPARE(server_.log().at(0).toObject().value(QStringLiteral("q")).toString(), c.text);

  // The provider goes on working after any of these.
  QUrlQuery normal;
  normal.addQueryItem(QStringLiteral("mode"), QStringLiteral("normal"));
  server_.control(normal);
  provider.translate(8, QStringLiteral("good book"), core::Direction::EnglishToChinese);
  // The spies still hold the first request's signal: the total to wait for is 2, or 1 when the
  // case expects no outcome.
  QTRY_COMPARE_WITH_TIMEOUT(translated.count() + failed.count(),
                            (c.outcome == contract::Outcome::Nothing ? 0 : 1) + 1, kWaitMs);
  // Id 8 shows that the answer belongs to the second request and is not a late one for 7.
  QCOMPARE(translated.last().at(0).toULongLong(), quint64(8));
  QCOMPARE(translated.last().at(1).toString(), QStringLiteral("好 书"));
}

void ProviderContractTest::partsInFlight() {
  QUrlQuery slow;
  slow.addQueryItem(QStringLiteral("mode"), QStringLiteral("slow"));
  server_.control(slow);
  core::ServerProvider provider(settings(2), 15000);
  QCOMPARE(provider.inFlight(), 2);
  QSignalSpy translated(&provider, &core::Provider::translated);
  provider.translate(1, QStringLiteral("hello"), core::Direction::EnglishToChinese);
  provider.translate(2, QStringLiteral("world"), core::Direction::EnglishToChinese);
  provider.translate(3, QStringLiteral("book"), core::Direction::EnglishToChinese);
  // Two requests reach the server before either is answered; the third
  // waits for a free one.
  QTRY_COMPARE_WITH_TIMEOUT(server_.log().size(), 2, kWaitMs);
  // Holds because the slow mode keeps back each answer for kSlowMs, which leaves time to look at
  // the log first.
  QCOMPARE(translated.count(), 0);
  QTRY_COMPARE_WITH_TIMEOUT(translated.count(), 3, kWaitMs);
  QCOMPARE(server_.log().size(), 3);
  QStringList results;
  for (const QList<QVariant>& signal : translated)
    results.append(signal.at(0).toString() + u'=' + signal.at(1).toString());
  // Answers may arrive in any order, so each is written as id=text and sorted before comparing.
  results.sort();
  QCOMPARE(results, (QStringList{QStringLiteral("1=你好"), QStringLiteral("2=世界"), QStringLiteral("3=书")}));
}

void ProviderContractTest::retryAfterIsPassedOn() {
  QUrlQuery busy;
  busy.addQueryItem(QStringLiteral("mode"), QStringLiteral("busy"));
  busy.addQueryItem(QStringLiteral("retry_after"), QStringLiteral("7"));
  server_.control(busy);
  core::ServerProvider provider(settings(1), 15000);
  QSignalSpy failed(&provider, &core::Provider::failed);
  provider.translate(1, QStringLiteral("hello"), core::Direction::EnglishToChinese);
  QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWaitMs);
  QVERIFY2(failed.at(0).at(1).toString().contains(QStringLiteral("429")), qPrintable(failed.at(0).at(1).toString()));
  // The server's 7 seconds arrive as 7000 milliseconds in the signal's third argument.
  QCOMPARE(failed.at(0).at(2).toInt(), 7000);

  // Failures that say nothing about waiting say so.
  QUrlQuery error;
  error.addQueryItem(QStringLiteral("mode"), QStringLiteral("error"));
  server_.control(error);
  provider.translate(2, QStringLiteral("hello"), core::Direction::EnglishToChinese);
  QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, kWaitMs);
  QCOMPARE(failed.at(1).at(2).toInt(), -1);
}

QTEST_GUILESS_MAIN(ProviderContractTest)
#include "tst_provider_contract.moc"
