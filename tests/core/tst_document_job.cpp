// Whole-document jobs on the fake translation server with a real memory
// file: results in document order, a resume that sends only what is
// missing, a document already translated, a pause after three failures in
// a row, and the retry of failed parts.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "core/document_job.h"
#include "core/job_records.h"
#include "core/server_provider.h"
#include "core/translation_memory.h"
#include "fake_translation_server.h"

using core::Direction;
using core::DocumentJob;

namespace {

// "good book a" has 11 characters, so three joined by blank lines make 3 * 11 + 2 * 2 = 37, which
// fits; a fourth would make 50. Changing this limit or the sample texts changes the part counts
// expected below.
constexpr int kLimit = 40;

// Twelve paragraphs, three to a part: four parts.
QList<core::Segment> Document() {
  // The last letter makes each paragraph unique, so one sent twice can be told apart. Pages change
  // every four paragraphs but parts every three, so the second part (d, e, f) runs over a page
  // break.
  QList<core::Segment> segments;
  for (int i = 0; i < 12; ++i)
    segments.append({QStringLiteral("good book %1").arg(QChar(u'a' + i)), i / 4, std::nullopt});
  return segments;
}
QStringList Expected() {
  // The fake server puts words one by one and returns the letter in upper case: "good book a"
  // comes back as "好 书 A".
  QStringList translations;
  for (int i = 0; i < 12; ++i) translations.append(QStringLiteral("好 书 %1").arg(QChar(u'A' + i)));
  return translations;
}

// What the job has handed on, paragraph by paragraph, and in what order.
struct Collected {
  QStringList paragraphs;
  QList<int> firsts;
  // The connection captures this object's address, so a Collected must stay where it was made. The
  // job is the context object, which ends the connection when the job goes.
  explicit Collected(DocumentJob& job) {
    QObject::connect(&job, &DocumentJob::paragraphsSettled, &job, [this](int first, const QStringList& texts) {
      firsts.append(first);
      // Grows only as far as the texts reach: first 3 with three texts gives six entries.
      // Paragraphs settled again, as after a retry, overwrite the entry at the same index.
      if (paragraphs.size() < first + texts.size()) paragraphs.resize(first + texts.size());
      for (int i = 0; i < texts.size(); ++i) paragraphs[first + i] = texts[i];
    });
  }
};

// Splits each logged request back into its paragraphs at the blank lines that join them. Repeats
// are kept, so the number of times a paragraph appears is the number of times it was sent.
QStringList SentParagraphs(const QJsonArray& log) {
  QStringList sent;
  for (const QJsonValue& entry : log)
    sent += entry.toObject().value(QStringLiteral("q")).toString().split(QStringLiteral("\n\n"));
  return sent;
}

}  // namespace

class DocumentJobTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void translatesInDocumentOrder();
  void resumesWithWhatIsMissing();
  void translatedDocumentComesFromMemory();
  void pausesAfterThreeFailuresInARow();
  void failuresAtOncePauseAfterTheBackOff_data();
  void failuresAtOncePauseAfterTheBackOff();
  void failedPartsAreRetriedOnRequest();
  void messages();

 private:
  void control(const QString& key, const QString& value);
  core::ServerSettings settings(int inFlight) const;
  webtest::FakeTranslationServer server_;
  std::unique_ptr<QTemporaryDir> dir_;
  QString memoryPath_;
  QString documentPath_;
  QByteArray documentHash_;
};

// One server serves all the tests. If it does not start, Qt Test runs none of them.
void DocumentJobTest::initTestCase() { QVERIFY2(server_.start(), qPrintable(server_.error())); }

void DocumentJobTest::init() {
  // Clears the request log and the modes set by the test before. Later tests depend on this: some
  // set no mode and still expect normal answers after a test that asked for errors.
  server_.reset();
  // A new folder for each test, so no translation or job record carries over; replacing the
  // pointer removes the old folder.
  dir_ = std::make_unique<QTemporaryDir>();
  memoryPath_ = dir_->filePath(QStringLiteral("memory.sqlite"));
  documentPath_ = dir_->filePath(QStringLiteral("book.txt"));
  QFile document(documentPath_);
  QVERIFY(document.open(QIODevice::WriteOnly));
  // The jobs get their paragraphs from Document(), not from this file, which only supplies a path
  // and a hash to file the job under.
  document.write("good book\n");
  document.close();
  documentHash_ = core::DocumentHash(documentPath_);
  QCOMPARE(documentHash_.size(), 32);
}

void DocumentJobTest::control(const QString& key, const QString& value) {
  QUrlQuery query;
  query.addQueryItem(key, value);
  // A failed check here marks the test as failed but returns only from this helper; the calling
  // test goes on.
  QVERIFY(!server_.control(query).isEmpty());
}

core::ServerSettings DocumentJobTest::settings(int inFlight) const {
  core::ServerSettings s;
  s.url = server_.url();
  // The limit the job cuts its parts by. It is separate from the server's own "char_limit", and
  // one test sets the two apart on purpose.
  s.partLimit = kLimit;
  s.inFlight = inFlight;
  return s;
}

void DocumentJobTest::translatesInDocumentOrder() {
  // Slow answers keep two requests open together, so order has to be kept while parts overlap.
  control(QStringLiteral("mode"), QStringLiteral("slow"));
  control(QStringLiteral("delay"), QStringLiteral("200"));
  core::TranslationMemory memory(memoryPath_);
  core::ServerProvider provider(settings(2), 15000);
  DocumentJob job(provider, memory, Document(), Direction::EnglishToChinese, documentPath_, documentHash_);
  QCOMPARE(job.partCount(), 4);
  QCOMPARE(job.partsDone(), 0);
  Collected collected(job);
  QSignalSpy finished(&job, &DocumentJob::finished);
  QSignalSpy status(&job, &DocumentJob::statusChanged);
  job.start();
  QCOMPARE(job.state(), DocumentJob::State::Running);
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
  QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("全文翻译完成：4 段，0 段失败"));
  QCOMPARE(collected.paragraphs, Expected());
  // Handed on in order, each paragraph once.
  QVERIFY(std::is_sorted(collected.firsts.cbegin(), collected.firsts.cend()));
  // Sorted order alone would let the same start through twice in a row; equal sizes of set and
  // list rule that out.
  QCOMPARE(QSet<int>(collected.firsts.cbegin(), collected.firsts.cend()).size(), collected.firsts.size());
  QCOMPARE(job.resultText(), Expected().join(QStringLiteral("\r\n")));
  // Only the beginning is compared, since an estimate of the time left may follow.
  QVERIFY(status.last().at(0).toString().startsWith(QStringLiteral("全文翻译 第 4/4 段")));
  // Four requests, each paragraph sent once.
  QCOMPARE(server_.log().size(), 4);
  QCOMPARE(SentParagraphs(server_.log()).size(), 12);
  // Kept: the paragraphs and the job.
  QCOMPARE(memory.lookup(QStringLiteral("4"), Direction::EnglishToChinese, QStringLiteral("good book e")),
           std::optional<QString>(QStringLiteral("好 书 E")));
  const std::optional<core::JobRecord> record =
      core::FindJob(memory, documentHash_, QStringLiteral("4"), Direction::EnglishToChinese);
  QVERIFY(record);
  QCOMPARE(record->state, QStringLiteral("finished"));
  QCOMPARE(record->parts, 4);
  QCOMPARE(record->partsDone, 4);
  QCOMPARE(record->path, documentPath_);
}

void DocumentJobTest::resumesWithWhatIsMissing() {
  control(QStringLiteral("mode"), QStringLiteral("slow"));
  control(QStringLiteral("delay"), QStringLiteral("200"));
  {
    core::TranslationMemory memory(memoryPath_);
    // One request at a time, so when the job stops at two parts there is no third one under way
    // and exactly six paragraphs have gone out.
    core::ServerProvider provider(settings(1), 15000);
    DocumentJob job(provider, memory, Document(), Direction::EnglishToChinese, documentPath_, documentHash_);
    // Stopped as soon as two parts are done, as a close would.
    connect(&job, &DocumentJob::statusChanged, &job, [&job] {
      if (job.partsDone() == 2) job.stop();
    });
    job.start();
    // Leaving this block destroys job, provider and memory in that order, so the second run starts
    // from what is in the file.
    QTRY_COMPARE_WITH_TIMEOUT(job.state(), DocumentJob::State::Stopped, 30000);
  }
  QCOMPARE(SentParagraphs(server_.log()).size(), 6);
  // Copied before the reset, which empties the server's log.
  const QStringList sentBefore = SentParagraphs(server_.log());
  server_.reset();

  core::TranslationMemory memory(memoryPath_);
  const std::optional<core::JobRecord> record =
      core::FindJob(memory, documentHash_, QStringLiteral("4"), Direction::EnglishToChinese);
  QVERIFY(record);
  QCOMPARE(record->state, QStringLiteral("stopped"));
  QCOMPARE(core::ResumeOffer(*record), QStringLiteral("继续上次的全文翻译（已完成 2/4 段）"));

  core::ServerProvider provider(settings(2), 15000);
  DocumentJob job(provider, memory, Document(), Direction::EnglishToChinese, documentPath_, documentHash_);
  QCOMPARE(job.partCount(), 4);
  // The constructor already looks the paragraphs up, so the two finished parts count before
  // start() is called.
  QCOMPARE(job.partsDone(), 2);
  Collected collected(job);
  QSignalSpy finished(&job, &DocumentJob::finished);
  job.start();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
  // The second job also hands on the six paragraphs it took from the memory, so a receiver gets
  // the whole document.
  QCOMPARE(collected.paragraphs, Expected());
  // Only what was missing went out, and nothing twice over the two runs.
  const QStringList sentAfter = SentParagraphs(server_.log());
  QCOMPARE(sentAfter.size(), 6);
  QStringList all = sentBefore + sentAfter;
  all.removeDuplicates();
  // 6 + 6 paragraphs and still 12 after removing duplicates: the two runs have none in common.
  QCOMPARE(all.size(), 12);
}

void DocumentJobTest::translatedDocumentComesFromMemory() {
  {
    core::TranslationMemory memory(memoryPath_);
    QList<core::TranslationMemory::Entry> entries;
    // Only translations are stored, with no job record. The job finds them by service, direction
    // and source text, so a document never run before can be complete from the start.
    for (int i = 0; i < 12; ++i) entries.append({Document()[i].text, Expected()[i]});
    QVERIFY(memory.store(QStringLiteral("4"), Direction::EnglishToChinese, entries));
  }
  core::TranslationMemory memory(memoryPath_);
  core::ServerProvider provider(settings(2), 15000);
  DocumentJob job(provider, memory, Document(), Direction::EnglishToChinese, documentPath_, documentHash_);
  QCOMPARE(job.partsDone(), 4);
  Collected collected(job);
  QSignalSpy finished(&job, &DocumentJob::finished);
  job.start();
  // At once, in one piece, without asking the service.
  QCOMPARE(finished.count(), 1);
  // One signal from paragraph 0 carries all four parts together.
  QCOMPARE(collected.firsts, QList<int>{0});
  QCOMPARE(collected.paragraphs, Expected());
  QVERIFY(server_.log().isEmpty());
}

void DocumentJobTest::pausesAfterThreeFailuresInARow() {
  control(QStringLiteral("mode"), QStringLiteral("error"));
  core::TranslationMemory memory(memoryPath_);
  core::ServerProvider provider(settings(2), 15000);
  DocumentJob job(provider, memory, Document(), Direction::EnglishToChinese, documentPath_, documentHash_);
  Collected collected(job);
  QSignalSpy paused(&job, &DocumentJob::paused);
  QSignalSpy finished(&job, &DocumentJob::finished);
  job.start();
  QTRY_COMPARE_WITH_TIMEOUT(paused.count(), 1, 30000);
  const QString message = paused.at(0).at(0).toString();
  QVERIFY2(message.startsWith(QStringLiteral("翻译服务连续失败，已暂停：")), qPrintable(message));
  QVERIFY2(message.contains(QStringLiteral("HTTP 500")), qPrintable(message));
  QCOMPARE(job.state(), DocumentJob::State::Paused);
  // Nothing was marked failed, and nothing goes on by itself.
  QCOMPARE(job.failedParts(), 0);
  QVERIFY(collected.paragraphs.isEmpty());
  // Parts 1 and 2 had their three tries, then 3 and 4 went out; the pause
  // came with the third part's last try (the fourth's may have gone too).
  const qsizetype requests = server_.log().size();
  // Three tries each for parts 1 and 2 make 6, three for part 3 make 9, and the fourth part has
  // had two or three: 11 or 12. Only a part that has used up its tries counts towards the three in
  // a row.
  QVERIFY2(requests >= 11 && requests <= 12, qPrintable(QString::number(requests)));
  QTest::qWait(5000);  // past every back-off
  // An unchanged count after the wait shows that no retry timer was left running by the pause.
  QCOMPARE(server_.log().size(), requests);
  QCOMPARE(finished.count(), 0);
  QCOMPARE(core::FindJob(memory, documentHash_, QStringLiteral("4"), Direction::EnglishToChinese)->state,
           QStringLiteral("paused"));

  control(QStringLiteral("mode"), QStringLiteral("normal"));
  // start() also continues a paused job. The parts get new tries, and as none had been marked
  // failed, the end message counts none.
  job.start();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
  QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("全文翻译完成：4 段，0 段失败"));
  QCOMPARE(collected.paragraphs, Expected());
}

// Parts in flight that fail at once (a service that refuses every
// connection, or answers each with an error) do not pause the job before
// each had its retries with back-off.
void DocumentJobTest::failuresAtOncePauseAfterTheBackOff_data() {
  QTest::addColumn<bool>("refused");
  QTest::newRow("HTTP 500") << false;
  QTest::newRow("connection refused") << true;
}

void DocumentJobTest::failuresAtOncePauseAfterTheBackOff() {
  QFETCH(bool, refused);
  core::ServerSettings serverSettings = settings(3);
  if (refused) {
    // Listening for a moment finds a free port. The server object ends with this block, so nothing
    // listens there afterwards and connections are refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // The port has to be read while the server still listens.
    serverSettings.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
  } else {
    control(QStringLiteral("mode"), QStringLiteral("error"));
  }
  // Nine paragraphs make three parts, as many as may be in flight, so the three failures arrive
  // nearly together. Counting first tries would already pause the job here.
  const QList<core::Segment> document = Document().mid(0, 9);
  core::TranslationMemory memory(memoryPath_);
  core::ServerProvider provider(serverSettings, 15000);
  DocumentJob job(provider, memory, document, Direction::EnglishToChinese, documentPath_, documentHash_);
  QCOMPARE(job.partCount(), 3);  // all three in flight at once
  QSignalSpy failures(&provider, &core::Provider::failed);
  QSignalSpy paused(&job, &DocumentJob::paused);
  job.start();
  QTRY_COMPARE_WITH_TIMEOUT(paused.count(), 1, 30000);
  // Each part was tried three times: at once, after about 1 s, after 4 s more.
  QCOMPARE(failures.count(), 3 * (1 + int(DocumentJob::BackOffMs().size())));
  // Refused connections never reach the fake server, so only the other case has a log to check.
  if (!refused) {
    const QStringList sent = SentParagraphs(server_.log());
    for (const core::Segment& segment : document) QCOMPARE(sent.count(segment.text), 3);
  }
  QCOMPARE(job.state(), DocumentJob::State::Paused);
  QCOMPARE(job.failedParts(), 0);
}

void DocumentJobTest::failedPartsAreRetriedOnRequest() {
  // The second part is longer than the server takes; the others go through,
  // so the failures never come three in a row and the part is marked.
  QList<core::Segment> segments;
  QStringList expected;
  for (int i = 0; i < 3; ++i) {
    segments.append({QStringLiteral("good book %1").arg(i), 0, std::nullopt});
    expected.append(QStringLiteral("好 书 %1").arg(i));
  }
  // 38 characters: within the job's limit of 40, so it is sent, but too long to share a part with
  // a neighbour. It becomes part 2 alone.
  segments.append({QStringLiteral("hello world hello world hello world x."), 0, std::nullopt});
  expected.append(QStringLiteral("你好 世界 你好 世界 你好 世界 X."));
  for (int i = 3; i < 6; ++i) {
    segments.append({QStringLiteral("good book %1").arg(i), 0, std::nullopt});
    expected.append(QStringLiteral("好 书 %1").arg(i));
  }
  // The other two parts are exactly 37 characters long and pass; only the one of 38 is refused.
  control(QStringLiteral("char_limit"), QStringLiteral("37"));
  core::TranslationMemory memory(memoryPath_);
  core::ServerProvider provider(settings(1), 15000);
  DocumentJob job(provider, memory, segments, Direction::EnglishToChinese, documentPath_, documentHash_);
  QCOMPARE(job.partCount(), 3);
  Collected collected(job);
  QSignalSpy finished(&job, &DocumentJob::finished);
  job.start();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
  QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("全文翻译完成：3 段，1 段失败"));
  QCOMPARE(job.failedParts(), 1);
  QStringList withFailure = expected;
  // The placeholder names the part, counted from 1, while its place is the paragraph's index,
  // counted from 0: part 2 stands at index 3.
  withFailure[3] = QStringLiteral("[第 2 段翻译失败]");
  QCOMPARE(collected.paragraphs, withFailure);
  // Tried three times, not forever.
  int triesOfTheLongOne = 0;
  for (const QString& sent : SentParagraphs(server_.log())) triesOfTheLongOne += sent.startsWith(u"hello") ? 1 : 0;
  QCOMPARE(triesOfTheLongOne, 3);

  control(QStringLiteral("char_limit"), QStringLiteral("5000"));
  // Empties the log, so what is found in it below comes from the retry alone.
  server_.reset();
  job.retryFailed();
  QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 30000);
  QCOMPARE(finished.at(1).at(0).toString(), QStringLiteral("全文翻译完成：3 段，0 段失败"));
  // The retry settles paragraph 3 again, and its translation replaces the placeholder there.
  QCOMPARE(collected.paragraphs, expected);
  // Only the failed paragraph went out again.
  QCOMPARE(SentParagraphs(server_.log()), QStringList{segments[3].text});
}

void DocumentJobTest::messages() {
  QCOMPARE(core::JobStatusLine(3, 52, 7), QStringLiteral("全文翻译 第 3/52 段 · 约剩 7 分钟"));
  // A negative number of minutes means no estimate, and the part after the dot is left out.
  QCOMPARE(core::JobStatusLine(0, 52, -1), QStringLiteral("全文翻译 第 0/52 段"));
  QCOMPARE(core::JobEndMessage(52, 2), QStringLiteral("全文翻译完成：52 段，2 段失败"));
  QCOMPARE(core::JobPausedMessage(QStringLiteral("原因")), QStringLiteral("翻译服务连续失败，已暂停：原因"));
}

QTEST_GUILESS_MAIN(DocumentJobTest)
#include "tst_document_job.moc"
