/*
 * Moves a document's parts through queue, flight and outcome. sendMore takes parts from queue_
 * into inFlight_, and a reply takes its part out again by id. A success places the text in
 * alignment_, stores the paragraphs it completed and settles them in document order. A failure
 * waits on a timer and rejoins the queue; with its retries spent the part becomes a suspect, which
 * the next success or the end of the job marks failed, and which a pause or a stop puts back in
 * the queue.
 */
#include "core/document_job.h"

#include <QTimer>
#include <QtMath>
#include <algorithm>

#include "core/kept_segments.h"
#include "core/translation_memory.h"
#include "text/text.h"

namespace core {

QString JobStatusLine(int partsDone, int parts, int minutesLeft) {
  QString line = QStringLiteral("全文翻译 第 %1/%2 段").arg(partsDone).arg(parts);
  if (minutesLeft >= 0) line += QStringLiteral(" · 约剩 %1 分钟").arg(minutesLeft);
  return line;
}

QString JobEndMessage(int parts, int failedParts) {
  return QStringLiteral("全文翻译完成：%1 段，%2 段失败").arg(parts).arg(failedParts);
}

QString JobPausedMessage(const QString& cause) { return QStringLiteral("翻译服务连续失败，已暂停：%1").arg(cause); }

QString FailedParagraphLine(int part) { return QStringLiteral("[第 %1 段翻译失败]").arg(part); }

namespace {
constexpr int kFailuresBeforePause = 3;
}  // namespace

DocumentJob::DocumentJob(Provider& provider, TranslationMemory& memory, QList<Segment> segments,
                         Direction direction, const QString& documentPath, const QByteArray& documentHash,
                         QObject* parent)
    : QObject(parent),
      provider_(&provider),
      memory_(memory),
      alignment_(std::move(segments), provider.limit()),
      direction_(direction) {
  record_.documentHash = documentHash;
  record_.path = documentPath;
  record_.service = provider.key();
  record_.direction = direction;
  // An earlier run lends its row id and nothing else: progress is counted afresh below from what
  // the memory holds.
  if (const std::optional<JobRecord> earlier = FindJob(memory_, documentHash, record_.service, direction))
    record_.id = earlier->id;

  const QList<Segment>& all = alignment_.segments();
  topOf_.fill(-1, all.size());
  const QList<Part>& parts = alignment_.parts();
  for (int top = 0; top < parts.size(); ++top) {
    tops_.append({parts[top].paragraphs, false});
    for (const int paragraph : parts[top].paragraphs) topOf_[paragraph] = top;
  }
  // Needs topOf_ filled, and must run before the queue is built and partsDone is counted, since
  // both ask alignment_ what is translated already.
  fillFromMemory();
  // A part with one paragraph missing is queued whole, its known paragraphs included.
  for (int top = 0; top < parts.size(); ++top)
    if (!topDone(top)) queue_.append({parts[top], top, 0});
  record_.parts = partCount();
  record_.partsDone = partsDone();

  connect(&provider, &Provider::translated, this, &DocumentJob::onTranslated);
  connect(&provider, &Provider::failed, this, &DocumentJob::onFailed);
}

DocumentJob::~DocumentJob() {
  // provider_ is a QPointer, so it is null here if the provider was destroyed before the job.
  if (provider_)
    for (auto it = inFlight_.cbegin(); it != inFlight_.cend(); ++it) provider_->cancel(it.key());
}

// Looks up all non-blank paragraphs in one call. The keys that come back are positions in sources,
// not paragraph numbers: with paragraph 1 blank, key 1 means paragraph 2, and the paragraphs list
// maps it back.
void DocumentJob::fillFromMemory() {
  const QList<Segment>& all = alignment_.segments();
  QStringList sources;
  QList<int> paragraphs;
  for (int i = 0; i < all.size(); ++i) {
    if (topOf_[i] < 0) continue;
    sources.append(all[i].text);
    paragraphs.append(i);
  }
  const QHash<int, QString> known = memory_.lookupMany(record_.service, direction_, sources);
  for (auto it = known.cbegin(); it != known.cend(); ++it) alignment_.setTranslation(paragraphs[it.key()], it.value());
  // The returned list is dropped, because these paragraphs came from the memory and need no
  // storing.
  alignment_.takeFinished();
}

bool DocumentJob::topDone(int top) const {
  for (const int paragraph : tops_[top].paragraphs)
    if (!alignment_.isTranslated(paragraph)) return false;
  return true;
}

int DocumentJob::partsDone() const {
  int done = 0;
  for (int top = 0; top < tops_.size(); ++top) done += topDone(top) ? 1 : 0;
  return done;
}

// The failed flag alone is not enough: a top part marked failed stops counting once all its
// paragraphs are translated.
int DocumentJob::failedParts() const {
  int failed = 0;
  for (int top = 0; top < tops_.size(); ++top) failed += tops_[top].failed && !topDone(top) ? 1 : 0;
  return failed;
}

void DocumentJob::start() {
  if (state_ == State::Running || state_ == State::Finished) return;
  if (state_ == State::Ready) sinceStart_.start();
  state_ = State::Running;
  saveProgress(QStringLiteral("running"));
  // What the memory already had is handed on at once.
  settleInOrder();
  reportStatus();
  sendMore();
  // When the memory held everything, the queue is empty and the job finishes here without sending
  // a part.
  finishIfDone();
}

void DocumentJob::stop() {
  if (state_ != State::Running && state_ != State::Paused) return;
  QList<Pending> back;
  for (auto it = inFlight_.cbegin(); it != inFlight_.cend(); ++it) {
    if (provider_) provider_->cancel(it.key());
    back.append(it.value());
  }
  inFlight_.clear();
  back += takeSuspects();
  // QHash iterates in no useful order, so the parts are put back in document order before they go
  // ahead of the queue. Their attempts are kept, unlike after a pause.
  std::sort(back.begin(), back.end(), [](const Pending& a, const Pending& b) { return a.top < b.top; });
  queue_ = back + queue_;
  state_ = State::Stopped;
  saveProgress(QStringLiteral("stopped"));
}

void DocumentJob::retryFailed() {
  if (failed_.isEmpty()) return;
  for (Pending& pending : failed_) {
    tops_[pending.top].failed = false;
    pending.attempts = 0;
  }
  record_.failedParagraphs = 0;
  queue_ += std::exchange(failed_, {});
  // start returns at once in the Finished state, so a finished job has to leave it first.
  if (state_ == State::Finished) state_ = State::Stopped;
  start();
}

void DocumentJob::sendMore() {
  if (!provider_) return;
  // A provider that reports 0 still gets one part at a time, otherwise the job would never move.
  // With a limit of 4, two parts in flight and one waiting for its retry, one new part goes out.
  const int most = qMax(1, provider_->inFlight());
  // A part waiting for its retry keeps its place: a service that refuses
  // every connection gets no flood of new parts meanwhile.
  while (state_ == State::Running && inFlight_.size() + retriesWaiting_ < most && !queue_.isEmpty()) {
    const Pending pending = queue_.takeFirst();
    const quint64 id = nextId_++;
    // Registered before translate is called, so that a reply emitted from within the call would
    // find its id.
    inFlight_.insert(id, pending);
    provider_->translate(id, pending.part.text, direction_);
  }
}

void DocumentJob::onTranslated(quint64 id, const QString& translation) {
  // A reply whose id is no longer held, such as one arriving after stop or pause emptied
  // inFlight_, is ignored.
  if (!inFlight_.contains(id)) return;
  const Pending pending = inFlight_.take(id);
  // The service works: the parts whose retries were spent failed on their own.
  markSuspectsFailed();
  const QList<Part> halves = alignment_.accept(pending.part, translation);
  // Prepending from the last to the first keeps the order: for halves A and B, B goes in first and
  // then A in front of it. They belong to the same top part and start with fresh attempts.
  for (qsizetype i = halves.size(); i-- > 0;) queue_.prepend({halves[i], pending.top, 0});
  const QList<int> finished = alignment_.takeFinished();
  if (!finished.isEmpty()) {
    QList<TranslationMemory::Entry> entries;
    for (const int paragraph : finished)
      entries.append({alignment_.segments()[paragraph].text, alignment_.translation(paragraph)});
    record_.partsDone = partsDone();
    record_.state = QStringLiteral("running");
    // The paragraphs and the job's progress go in together, or neither.
    memory_.store(record_.service, direction_, entries, nullptr, [this] { return SaveJob(memory_, record_); });
    ++doneThisRun_;
    // Paragraphs handed on as failed before are handed on again.
    for (const int paragraph : finished)
      if (paragraph < nextToSettle_) emit paragraphsSettled(paragraph, {alignment_.translation(paragraph)});
  }
  settleInOrder();
  reportStatus();
  sendMore();
  finishIfDone();
}

void DocumentJob::onFailed(quint64 id, const QString& cause, int retryAfterMs) {
  if (!inFlight_.contains(id)) return;
  Pending pending = inFlight_.take(id);
  const QList<int> backOff = BackOffMs();
  if (pending.attempts < backOff.size()) {
    // The longer wait wins. With a retryAfterMs of 2500 the first retry waits 2500 ms and the
    // second 4000 ms; a third failure finds attempts at 2 and falls through to the suspects.
    const int wait = qMax(backOff[pending.attempts], retryAfterMs);
    ++pending.attempts;
    ++retriesWaiting_;
    // The job is the timer's context, so a destroyed job gets no call. After a stop or pause the
    // timer still fires and returns the part to the queue, where sendMore leaves it until the job
    // runs again.
    QTimer::singleShot(wait, this, [this, pending] {
      --retriesWaiting_;
      queue_.prepend(pending);
      sendMore();
      finishIfDone();
    });
    return;
  }
  // Its retries are spent, and only now does it count: parts in flight that
  // fail at once (a service refusing every connection) are each tried again
  // first. Whether the part or the service is at fault shows next: a success
  // marks it failed, three such parts in a row pause the job.
  suspects_.append(pending);
  if (suspects_.size() >= kFailuresBeforePause) {
    pause(cause);
    return;
  }
  sendMore();
  finishIfDone();
}

void DocumentJob::pause(const QString& cause) {
  // The service is down, not these parts: everything waits for the user.
  QList<Pending> back = takeSuspects();
  for (auto it = inFlight_.cbegin(); it != inFlight_.cend(); ++it) {
    if (provider_) provider_->cancel(it.key());
    back.append(it.value());
  }
  inFlight_.clear();
  // The retries were spent on a service that was down, so these parts get the full number again
  // after the user resumes.
  for (Pending& part : back) part.attempts = 0;
  queue_ = back + queue_;
  std::sort(queue_.begin(), queue_.end(), [](const Pending& a, const Pending& b) { return a.top < b.top; });
  state_ = State::Paused;
  saveProgress(QStringLiteral("paused"));
  emit paused(JobPausedMessage(cause));
}

QList<DocumentJob::Pending> DocumentJob::takeSuspects() { return std::exchange(suspects_, {}); }

// Turns suspects into failures. The flags must be set before settleInOrder, which can then pass
// the paragraphs it was held up at.
void DocumentJob::markSuspectsFailed() {
  if (suspects_.isEmpty()) return;
  for (const Pending& pending : takeSuspects()) {
    tops_[pending.top].failed = true;
    failed_.append(pending);
    record_.failedParagraphs += int(pending.part.paragraphs.size());
  }
  settleInOrder();
}

// Hands on the longest run of paragraphs that have an outcome, as one signal. If 0 is translated,
// 1 is blank, 2 is still open and 3 is translated, it emits 0 and 1 and stops; 3 waits until 2 is
// translated or failed.
void DocumentJob::settleInOrder() {
  const int first = nextToSettle_;
  QStringList settled;
  while (nextToSettle_ < topOf_.size()) {
    const int paragraph = nextToSettle_;
    const int top = topOf_[paragraph];
    if (top < 0 || alignment_.isTranslated(paragraph))
      settled.append(alignment_.translation(paragraph));
    else if (tops_[top].failed)
      settled.append(FailedParagraphLine(top + 1));
    else
      break;
    ++nextToSettle_;
  }
  if (!settled.isEmpty()) emit paragraphsSettled(first, settled);
}

// Covers the whole document, not just the settled paragraphs. The failure line stands in only
// where the translation is missing, so paragraphs that another half of a failed part delivered
// still show their text.
QString DocumentJob::resultText() const {
  QStringList lines;
  for (int paragraph = 0; paragraph < topOf_.size(); ++paragraph) {
    const int top = topOf_[paragraph];
    if (top >= 0 && !alignment_.isTranslated(paragraph) && tops_[top].failed)
      lines.append(FailedParagraphLine(top + 1));
    else
      lines.append(alignment_.translation(paragraph));
  }
  return lines.join(QStringLiteral("\r\n"));
}

std::optional<QString> DocumentJob::translationOf(int paragraph) const {
  if (paragraph < 0 || paragraph >= topOf_.size() || !alignment_.isTranslated(paragraph)) return std::nullopt;
  return alignment_.translation(paragraph);
}

void DocumentJob::saveProgress(const QString& state) {
  record_.state = state;
  record_.partsDone = partsDone();
  // The document's segments go in with the job's first record: the same
  // document again is taken from here instead of being read.
  const bool saved = memory_.inTransaction([this] {
    return SaveJob(memory_, record_) &&
           (segmentsKept_ || KeepDocumentSegments(memory_, record_.documentHash, alignment_.segments()));
  });
  // Set only after the transaction succeeded, so a refused save tries the segments again next
  // time.
  if (saved) segmentsKept_ = true;
}

void DocumentJob::reportStatus() {
  const int done = partsDone();
  int minutesLeft = -1;
  if (doneThisRun_ > 0) {
    // Wall time per part, parts in flight included.
    const double perPart = double(sinceStart_.elapsed()) / doneThisRun_;
    // Parts found in the memory count in done but not in doneThisRun_, so they do not make the
    // service look faster. For example, 90000 ms for 3 parts gives 30000 ms each; with 7 parts
    // left that is 3.5 minutes, shown as 4.
    minutesLeft = int(qCeil(perPart * (partCount() - done) / 60000.0));
  }
  emit statusChanged(JobStatusLine(done, partCount(), minutesLeft));
}

// A part in flight, queued or waiting for its retry keeps the job open. One or two suspects may
// remain here, too few for a pause; they are marked failed before the record is saved and finished
// is emitted, so both include them.
void DocumentJob::finishIfDone() {
  if (state_ != State::Running || !queue_.isEmpty() || !inFlight_.isEmpty() || retriesWaiting_ > 0) return;
  // Nothing is left to tell the service's fault from theirs: they failed.
  markSuspectsFailed();
  state_ = State::Finished;
  saveProgress(QStringLiteral("finished"));
  emit finished(JobEndMessage(partCount(), failedParts()));
}

}  // namespace core
