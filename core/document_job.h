#pragma once
// One document's whole-document translation, bound to that document: its
// paragraphs go out in parts to one provider, up to the provider's count in
// flight, and come back placed on their paragraphs, handed on in document
// order. Everything runs on signals and timers; nothing waits in a nested
// event loop, so a message box or a menu that is open holds nothing up.
//
// What the memory knows is never sent again; each finished part is kept in
// one transaction together with the job's progress, so a job resumes after
// a close or a crash. A failed part is tried again after about 1 s, then
// 4 s (longer when the service says so with Retry-After), and only then
// counts as failed; three such parts in a row pause the job instead of
// failing every part that is left. A part waiting for its retry keeps its
// place among those in flight.
//
// A provider serves one job at a time: the ids of its parts are the job's own.

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

#include "core/job_records.h"
#include "core/parts.h"
#include "core/provider.h"

namespace core {

class TranslationMemory;

// The status line while a job runs: "全文翻译 第 N/M 段 · 约剩 X 分钟"
// (without the time left while it is not yet known).
QString JobStatusLine(int partsDone, int parts, int minutesLeft);
// "全文翻译完成：M 段，K 段失败"
QString JobEndMessage(int parts, int failedParts);
// "翻译服务连续失败，已暂停：<cause>"
QString JobPausedMessage(const QString& cause);
// What stands in the result for a paragraph whose part failed.
QString FailedParagraphLine(int part);

class DocumentJob : public QObject {
  Q_OBJECT
 public:
  enum class State { Ready, Running, Paused, Stopped, Finished };

  // `documentPath` and `documentHash` name the document the segments come
  // from; the job keeps its record under them.
  DocumentJob(Provider& provider, TranslationMemory& memory, QList<Segment> segments, Direction direction,
              const QString& documentPath, const QByteArray& documentHash, QObject* parent = nullptr);
  ~DocumentJob() override;

  // Known before the first part is sent.
  int partCount() const { return int(tops_.size()); }
  int partsDone() const;
  int failedParts() const;
  State state() const { return state_; }
  const JobRecord& record() const { return record_; }

  // Starts (or, after a pause or a stop, goes on with) the parts not done.
  void start();
  // Cancels what is in flight; what is done stays done.
  void stop();
  // Sends the parts that failed once more.
  void retryFailed();
  // The whole result so far, paragraph after paragraph, one per line.
  QString resultText() const;
  // The paragraphs the job translates, and each one's translation once
  // whole (none while it is missing or its part failed).
  const QList<Segment>& segments() const { return alignment_.segments(); }
  std::optional<QString> translationOf(int paragraph) const;
  // How many retries to wait between, in ms (tests shorten nothing: the
  // default is the one users get).
  static QList<int> BackOffMs() { return {1000, 4000}; }

 signals:
  // Paragraphs [first, first + translations.size()) are settled, in
  // document order: their translations, or the failed-part line.
  void paragraphsSettled(int first, const QStringList& translations);
  void statusChanged(const QString& status);
  void paused(const QString& message);
  void finished(const QString& message);

 private:
  struct TopPart {
    QList<int> paragraphs;  // all of them, whatever halves they went out in
    bool failed = false;
  };
  struct Pending {
    Part part;
    int top = 0;
    int attempts = 0;
  };
  void fillFromMemory();
  void sendMore();
  void onTranslated(quint64 id, const QString& translation);
  void onFailed(quint64 id, const QString& cause, int retryAfterMs);
  void pause(const QString& cause);
  QList<Pending> takeSuspects();
  void markSuspectsFailed();
  void settleInOrder();
  bool topDone(int top) const;
  void saveProgress(const QString& state);
  void reportStatus();
  void finishIfDone();

  QPointer<Provider> provider_;
  TranslationMemory& memory_;
  Alignment alignment_;
  Direction direction_;
  JobRecord record_;
  QList<TopPart> tops_;
  QList<int> topOf_;  // per paragraph, its top part (-1 for blank ones)
  QList<Pending> queue_;
  QHash<quint64, Pending> inFlight_;
  QList<Pending> failed_;
  quint64 nextId_ = 1;
  // Parts whose retries are spent since the last success, not yet marked
  // failed: three of them pause the job.
  QList<Pending> suspects_;
  int nextToSettle_ = 0;
  int doneThisRun_ = 0;
  int retriesWaiting_ = 0;
  bool segmentsKept_ = false;  // the document's segments are in the memory
  QElapsedTimer sinceStart_;
  State state_ = State::Ready;
};

}  // namespace core
