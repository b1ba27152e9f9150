// The providers' contract, one table of cases run against every provider on
// the fakes: the translation server and the hidden pages of translators 1, 2
// and 3 (a real web engine). Then what only the pages have: pages of their
// own in flight, the definition's way of putting text, a result that
// belongs to its part on pages that behave as real services do, a result
// far too long for its part, and the user's selectors on a page whose
// layout changed.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "core/document_job.h"
#include "core/job_records.h"
#include "core/server_provider.h"
#include "core/translation_memory.h"
#include "fake_services.h"
#include "fake_translation_server.h"
#include "provider_contract.h"
#include "web/page_provider.h"
#include "web/provider_page.h"
#include "web/user_definitions.h"
#include "tests/support/waits.h"

Q_DECLARE_METATYPE(contract::Case)

namespace {

constexpr qsizetype kLimit = 100;
constexpr int kSlowMs = 1500;
// A page gives no sign of an empty result but its silence: it fails when
// its wait runs out. Long enough for a new hidden page to load under the
// sanitizers on a loaded machine (4 s was not).
constexpr int kPageTimeoutMs = 10000;
constexpr int kSettleMs = 300;
constexpr int kServer = 0;

const char* ServiceName(int service) {
  static const char* names[] = {"server", "translator 1", "translator 2", "translator 3"};
  return names[service];
}

// The input element's id on each fake page.
QString InputId(int translator) {
  static const char* ids[] = {"", "inputText", "source", "source-text"};
  return QString::fromLatin1(ids[translator]);
}

}  // namespace

class ProviderContractTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void contract_data();
  void contract();
  void pagesOfTheirOwnInFlight();
  void putAsTheDefinitionSays();
  void resultBelongsToItsPart_data();
  void resultBelongsToItsPart();
  void aJobRunsOnPagesAsOnTheServer();
  void aPageStuckInAScriptIsReplaced();
  void oversizedResultFailsThePart();
  void userSelectorsOnAChangedLayout_data();
  void userSelectorsOnAChangedLayout();

 private:
  std::unique_ptr<core::Provider> provider(int service, int inFlight = 2) const;
  web::TranslatorDefinition definition(int translator) const;
  void behave(int service, contract::Behaviour behaviour);
  void pageControl(int translator, const QList<std::pair<QString, QString>>& items);
  // The texts that reached the service, in order.
  QStringList sent(int service);

  webtest::FakeServices pages_;
  webtest::FakeTranslationServer server_;
};

void ProviderContractTest::initTestCase() {
  QVERIFY2(pages_.start(), qPrintable(pages_.error()));
  QVERIFY2(server_.start(), qPrintable(server_.error()));
}

void ProviderContractTest::init() {
  pages_.reset();
  server_.reset();
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("char_limit"), QString::number(kLimit));
  query.addQueryItem(QStringLiteral("delay"), QString::number(kSlowMs));
  QVERIFY(!server_.control(query).isEmpty());
}

web::TranslatorDefinition ProviderContractTest::definition(int translator) const {
  web::TranslatorDefinition d = web::BuiltInDefinitions(pages_.root(1), pages_.root(2), pages_.root(3))[translator - 1];
  d.limit = kLimit;
  d.kept = kLimit;
  d.settleMs = kSettleMs;
  return d;
}

std::unique_ptr<core::Provider> ProviderContractTest::provider(int service, int inFlight) const {
  if (service == kServer) {
    core::ServerSettings s;
    s.url = server_.url();
    s.partLimit = int(kLimit);
    s.inFlight = inFlight;
    return std::make_unique<core::ServerProvider>(s, 15000);
  }
  return std::make_unique<web::PageProvider>(service, definition(service), inFlight, kPageTimeoutMs,
                                             QList<QUrl>{pages_.root(1), pages_.root(2), pages_.root(3)});
}

void ProviderContractTest::pageControl(int translator, const QList<std::pair<QString, QString>>& items) {
  QUrlQuery query;
  for (const auto& [key, value] : items) query.addQueryItem(key, value);
  pages_.control(translator, query);
}

void ProviderContractTest::behave(int service, contract::Behaviour behaviour) {
  using contract::Behaviour;
  if (service == kServer) {
    static const QHash<Behaviour, QString> modes{{Behaviour::Normal, QStringLiteral("normal")},
                                                 {Behaviour::Failing, QStringLiteral("error")},
                                                 {Behaviour::EmptyResult, QStringLiteral("empty")},
                                                 {Behaviour::Slow, QStringLiteral("slow")}};
    QUrlQuery mode;
    mode.addQueryItem(QStringLiteral("mode"), modes.value(behaviour));
    server_.control(mode);
    return;
  }
  switch (behaviour) {
    case Behaviour::Normal: return pageControl(service, {{"mode", "normal"}, {"fail_times", "0"}, {"delay", "300"}});
    // A page that lost its elements.
    case Behaviour::Failing: return pageControl(service, {{"mode", "missing"}});
    case Behaviour::EmptyResult: return pageControl(service, {{"fail_marker", "hello"}, {"fail_times", "100"}});
    case Behaviour::Slow: return pageControl(service, {{"delay", QString::number(kSlowMs)}});
  }
}

QStringList ProviderContractTest::sent(int service) {
  QStringList texts;
  if (service == kServer) {
    for (const QJsonValue& request : server_.log()) texts.append(request.toObject().value(QStringLiteral("q")).toString());
    return texts;
  }
  // What the page's translate button was pressed with.
  for (const QJsonObject& click : pages_.events(service, QStringLiteral("click")))
    texts.append(click.value(QStringLiteral("text")).toString());
  return texts;
}

void ProviderContractTest::contract_data() {
  QTest::addColumn<int>("service");
  QTest::addColumn<contract::Case>("c");
  for (int service : {kServer, 1, 2, 3})
    for (const contract::Case& c : contract::Cases(kLimit))
      QTest::addRow("%s: %s", ServiceName(service), c.name) << service << c;
}

void ProviderContractTest::contract() {
  QFETCH(int, service);
  QFETCH(contract::Case, c);
  behave(service, c.behaviour);

  const std::unique_ptr<core::Provider> p = provider(service);
  QCOMPARE(p->limit(), kLimit);
  QCOMPARE(p->key(), QString::number(service == kServer ? 4 : service));
  QSignalSpy translated(p.get(), &core::Provider::translated);
  QSignalSpy failed(p.get(), &core::Provider::failed);
  p->translate(7, c.text, c.direction);
  // Never inside translate().
  QCOMPARE(translated.count() + failed.count(), 0);
  if (c.cancel) {
    QTRY_COMPARE_WITH_TIMEOUT(sent(service).size(), 1, kWaitMs);
    p->cancel(7);
    // Well past the slow answer's time: nothing may come for it.
    QTest::qWait(kSlowMs + kSettleMs + 1000);
  } else {
    QTRY_COMPARE_WITH_TIMEOUT(translated.count() + failed.count(), 1, kWaitMs);
  }
  // Told in Chinese when it fails.
  contract::CheckOutcome(c, translated, failed, 7, true);
  if (QTest::currentTestFailed()) return;
  const QStringList texts = sent(service);
  if (c.sendsNothing || c.behaviour == contract::Behaviour::Failing && service != kServer) {
    QVERIFY2(texts.isEmpty(), qPrintable(texts.join(u'|')));
  } else {
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.at(0), c.text);
  }

  // The provider goes on working after any of these.
  behave(service, contract::Behaviour::Normal);
  p->translate(8, QStringLiteral("good book"), core::Direction::EnglishToChinese);
  QTRY_COMPARE_WITH_TIMEOUT(translated.count() + failed.count(),
                            (c.outcome == contract::Outcome::Nothing ? 0 : 1) + 1, kWaitMs);
  QCOMPARE(translated.last().at(0).toULongLong(), quint64(8));
  QCOMPARE(translated.last().at(1).toString(), QStringLiteral("好 书"));
}

void ProviderContractTest::pagesOfTheirOwnInFlight() {
  behave(1, contract::Behaviour::Slow);
  const std::unique_ptr<core::Provider> p = provider(1, 2);
  QCOMPARE(p->inFlight(), 2);
  QSignalSpy translated(p.get(), &core::Provider::translated);
  p->translate(1, QStringLiteral("hello"), core::Direction::EnglishToChinese);
  p->translate(2, QStringLiteral("world"), core::Direction::EnglishToChinese);
  p->translate(3, QStringLiteral("book"), core::Direction::EnglishToChinese);
  // Two pages press translate before either result is written; the third
  // part waits for a free page.
  QTRY_COMPARE_WITH_TIMEOUT(sent(1).size(), 2, kWaitMs);
  QCOMPARE(translated.count(), 0);
  QTRY_COMPARE_WITH_TIMEOUT(translated.count(), 3, kWaitMs);
  QCOMPARE(sent(1).size(), 3);
  QStringList results;
  for (const QList<QVariant>& signal : translated)
    results.append(signal.at(0).toString() + u'=' + signal.at(1).toString());
  results.sort();
  QCOMPARE(results, (QStringList{QStringLiteral("1=你好"), QStringLiteral("2=世界"), QStringLiteral("3=书")}));
}

void ProviderContractTest::putAsTheDefinitionSays() {
  // Translator 3's input is not a text field: put as a value, the page sees
  // no text (its script reads the rendered text), put as text it does.
  for (const web::PutText put : {web::PutText::Value, web::PutText::Text}) {
    pages_.reset();
    web::TranslatorDefinition d = definition(3);
    d.put = put;
    web::PageProvider p(3, d, 1, kPageTimeoutMs, {pages_.root(3)});
    QSignalSpy translated(&p, &core::Provider::translated);
    QSignalSpy failed(&p, &core::Provider::failed);
    p.translate(1, QStringLiteral("hello"), core::Direction::EnglishToChinese);
    QTRY_COMPARE_WITH_TIMEOUT(translated.count() + failed.count(), 1, kWaitMs);
    const auto inputs = pages_.events(3, QStringLiteral("input"), InputId(3));
    QCOMPARE(inputs.size(), 1);
    QCOMPARE(inputs.at(0).value(QStringLiteral("text")).toString(),
             put == web::PutText::Text ? QStringLiteral("hello") : QString());
    QCOMPARE(translated.count(), put == web::PutText::Text ? 1 : 0);
  }
}

void ProviderContractTest::resultBelongsToItsPart_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<int>("settleMs");
  // The previous part's result stays on show until the new one is written.
  QTest::newRow("keep-previous") << QStringLiteral("keep-previous") << kSettleMs;
  // A waiting text is shown first, for less than the definition's settle time.
  QTest::newRow("placeholder") << QStringLiteral("placeholder") << web::kDefaultSettleMs;
  // The result grows in fifteen pieces with pauses shorter than the settle time.
  QTest::newRow("steps") << QStringLiteral("steps") << 1200;
}

void ProviderContractTest::resultBelongsToItsPart() {
  QFETCH(QString, mode);
  QFETCH(int, settleMs);
  pageControl(1, {{"mode", mode}, {"delay", "1200"}, {"chunk_ms", "60"}, {"pause_ms", "600"}});
  web::TranslatorDefinition d = definition(1);
  d.settleMs = settleMs;
  // One page: each part follows the previous one on it.
  web::PageProvider p(1, d, 1, 20000, {pages_.root(1)});
  QSignalSpy translated(&p, &core::Provider::translated);
  QSignalSpy failed(&p, &core::Provider::failed);
  const QStringList parts{QStringLiteral("hello world good morning"), QStringLiteral("thank you for the book"),
                          QStringLiteral("one more translation here")};
  const QStringList expected{QStringLiteral("你好 世界 好 早上"), QStringLiteral("谢谢 你 FOR THE 书"),
                             QStringLiteral("ONE MORE 翻译 HERE")};
  for (int i = 0; i < parts.size(); ++i) p.translate(quint64(i + 1), parts[i], core::Direction::EnglishToChinese);
  QTRY_COMPARE_WITH_TIMEOUT(translated.count() + failed.count(), 3, 60000);
  QCOMPARE(failed.count(), 0);
  for (int i = 0; i < parts.size(); ++i) {
    QCOMPARE(translated.at(i).at(0).toULongLong(), quint64(i + 1));
    QCOMPARE(translated.at(i).at(1).toString(), expected[i]);
  }
}

void ProviderContractTest::aJobRunsOnPagesAsOnTheServer() {
  // Twelve short paragraphs in parts of at most 40 code points, on two pages
  // of translator 2, Chinese to English.
  QList<core::Segment> segments;
  QStringList expected;
  for (int i = 0; i < 12; ++i) {
    segments.append({QStringLiteral("你好 世界 %1").arg(QChar(u'a' + i)), i / 4, std::nullopt});
    expected.append(QStringLiteral("hello world %1").arg(QChar(u'A' + i)));
  }
  QTemporaryDir folder;
  const QString documentPath = folder.filePath(QStringLiteral("book.txt"));
  QFile document(documentPath);
  QVERIFY(document.open(QIODevice::WriteOnly));
  document.write("book\n");
  document.close();
  core::TranslationMemory memory(folder.filePath(QStringLiteral("memory.sqlite")));
  web::TranslatorDefinition d = definition(2);
  d.limit = 40;
  d.kept = 40;
  web::PageProvider pages(2, d, 2, 20000, {pages_.root(2)});
  core::DocumentJob job(pages, memory, segments, core::Direction::ChineseToEnglish, documentPath,
                        core::DocumentHash(documentPath));
  const int parts = job.partCount();
  QVERIFY(parts >= 3);
  QSignalSpy finished(&job, &core::DocumentJob::finished);
  job.start();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
  QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("全文翻译完成：%1 段，0 段失败").arg(parts));
  QCOMPARE(job.resultText(), expected.join(QStringLiteral("\r\n")));
  // Each part put once.
  QCOMPARE(sent(2).size(), parts);
  QCOMPARE(memory.lookup(QStringLiteral("2"), core::Direction::ChineseToEnglish, segments[5].text),
           std::optional<QString>(expected[5]));
}

void ProviderContractTest::aPageStuckInAScriptIsReplaced() {
  // The translate button starts a script that never returns.
  pageControl(1, {{"mode", "hang-click"}});
  web::PageProvider p(1, definition(1), 1, kPageTimeoutMs, {pages_.root(1)});
  QSignalSpy translated(&p, &core::Provider::translated);
  QSignalSpy failed(&p, &core::Provider::failed);
  p.translate(1, QStringLiteral("hello"), core::Direction::EnglishToChinese);
  QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWaitMs);
  QVERIFY2(failed.at(0).at(1).toString().contains(QStringLiteral("超时")), qPrintable(failed.at(0).at(1).toString()));
  // The one page takes the next part as if nothing had happened.
  pageControl(1, {{"mode", "normal"}});
  p.translate(2, QStringLiteral("good book"), core::Direction::EnglishToChinese);
  QTRY_COMPARE_WITH_TIMEOUT(translated.count() + failed.count(), 2, kWaitMs);
  QCOMPARE(translated.count(), 1);
  QCOMPARE(translated.at(0).at(1).toString(), QStringLiteral("好 书"));
}

// A result three times the longest taken for a part of a few words: the
// part fails, and none of it is taken as its translation.
void ProviderContractTest::oversizedResultFailsThePart() {
  const QString part = QStringLiteral("hello world");
  pageControl(1, {{"mode", "huge"}, {"huge_chars", QString::number(3 * web::PartResultLimit(part.size()))}});
  web::PageProvider p(1, definition(1), 1, 15000, {pages_.root(1)});
  QSignalSpy translated(&p, &core::Provider::translated);
  QSignalSpy failed(&p, &core::Provider::failed);
  p.translate(1, part, core::Direction::EnglishToChinese);
  QTRY_COMPARE_WITH_TIMEOUT(translated.count() + failed.count(), 1, 60000);
  QCOMPARE(translated.count(), 0);
  const QString cause = failed.at(0).at(1).toString();
  QVERIFY2(cause.contains(QStringLiteral("超过上限 %1").arg(web::PartResultLimit(part.size()))), qPrintable(cause));
}

// A page whose elements were renamed: the built-in selectors find nothing,
// those the user's file adds do.
void ProviderContractTest::userSelectorsOnAChangedLayout_data() {
  QTest::addColumn<bool>("withUserFile");
  QTest::newRow("built-in selectors") << false;
  QTest::newRow("selectors added by the user's file") << true;
}

void ProviderContractTest::userSelectorsOnAChangedLayout() {
  QFETCH(bool, withUserFile);
  QList<web::TranslatorDefinition> definitions =
      web::BuiltInDefinitions(pages_.root(1), pages_.root(2), pages_.root(3));
  if (withUserFile) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("translators.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"translators": {"translator1": {
      "input": {"addSelectors": ["#src-v2-1", "textarea[data-role=source]"]},
      "translate": {"addSelectors": ["button.go-v2"]},
      "result": {"addSelectors": ["#out-v2-1"]}}}})");
    file.close();
    const web::UserFileResult applied = web::ApplyUserFile(file.fileName(), definitions);
    QVERIFY2(applied.problem.isEmpty(), qPrintable(applied.problem));
  }
  web::TranslatorDefinition d = definitions[0];
  d.settleMs = kSettleMs;
  pageControl(1, {{"mode", "changed-layout"}});
  web::PageProvider p(1, d, 1, kPageTimeoutMs, {pages_.root(1)});
  QSignalSpy translated(&p, &core::Provider::translated);
  QSignalSpy failed(&p, &core::Provider::failed);
  p.translate(1, QStringLiteral("hello world"), core::Direction::EnglishToChinese);
  QTRY_COMPARE_WITH_TIMEOUT(translated.count() + failed.count(), 1, 30000);
  QCOMPARE(translated.count(), withUserFile ? 1 : 0);
  if (withUserFile) QCOMPARE(translated.at(0).at(1).toString(), QStringLiteral("你好 世界"));
}

QTEST_MAIN(ProviderContractTest)
#include "tst_provider_contract.moc"
