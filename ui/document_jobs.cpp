/*
 * Runs one whole-document translation through three stages: hashing the file, getting its segments
 * (kept ones from the memory, or a fresh reading), and translating them in a job. The hash comes
 * first because both kept segments and job records are looked up by it. From the second stage on,
 * the state lives in current_, which stays after the job ends so that its text can still be shown,
 * retried or translated anew. Offers use a separate hashing slot, so looking at another document
 * does not disturb a start that is under way.
 */
#include "ui/document_jobs.h"

#include <QDir>
#include <QFileInfo>

#include "core/document_job.h"
#include "core/kept_segments.h"
#include "core/provider.h"
#include "core/translation_memory.h"
#include "reading/document_segments.h"
#include "ui/document_hashing.h"

namespace ui {

QString JobReadingLine(const QString& progress) {
  return progress.isEmpty() ? QStringLiteral("全文翻译：正在读取文档…") : QStringLiteral("全文翻译：%1").arg(progress);
}

QString JobStoppedLine(int partsDone, int parts) {
  return QStringLiteral("全文翻译已停止：已完成 %1/%2 段").arg(partsDone).arg(parts);
}

// A finished job with failed paragraphs still gets the resume offer: only a finished one with none
// failed is offered for showing.
QString OfferText(const core::JobRecord& record) {
  if (record.state == QStringLiteral("finished") && record.failedParagraphs == 0)
    return QStringLiteral("上次的全文翻译已完成（%1 段），显示译文？").arg(record.parts);
  return core::ResumeOffer(record);
}

int WholeDocumentService(core::Direction direction, bool serverTakesDocuments) {
  if (serverTakesDocuments) return 4;
  return direction == core::Direction::EnglishToChinese ? 1 : 2;
}

// At most one of reading and job is set at a time. The pointers do not own their objects, so
// resetting this struct deletes none of them; discardCurrent or the destructor must see to that
// first.
struct DocumentJobs::Current {
  Request request;
  QByteArray hash;
  reading::DocumentSegmentsReading* reading = nullptr;  // a child, while the document is read
  core::Provider* provider = nullptr;                   // a child, with the job
  core::DocumentJob* job = nullptr;                     // a child
  // What has been handed on, per paragraph in order.
  QStringList sources;
  // Grows in step with sources, and the index in both is the paragraph's number in the document.
  QStringList lines;
};

DocumentJobs::DocumentJobs(ProviderFactory makeProvider, QString memoryPath, QObject* parent)
    : QObject(parent), makeProvider_(std::move(makeProvider)), memoryPath_(std::move(memoryPath)) {}

DocumentJobs::~DocumentJobs() {
  // Joined while the members still exist, since the hashing callbacks write to the slots and the
  // cache.
  giveUp(offerHashing_);
  giveUp(startHashing_);
  // The job goes before its provider and the memory it writes to.
  if (current_) {
    // Deleted by hand because the QObject base deletes its children only after the members, the
    // memory among them, are gone.
    delete current_->reading;
    delete current_->job;
    delete current_->provider;
    current_.reset();
  }
}

// Opened on first use, so merely creating this object touches no memory file.
core::TranslationMemory& DocumentJobs::memory() {
  if (!memory_) {
    memory_ = std::make_unique<core::TranslationMemory>(memoryPath_.isEmpty() ? core::DefaultMemoryPath()
                                                                              : memoryPath_);
    // A damaged file was moved aside: said once.
    if (!memory_->notice().isEmpty()) emit notice(memory_->notice());
  }
  return *memory_;
}

// The callback may run before this returns. A caller tells the two cases apart by the slot: null
// afterwards means the callback has already run.
void DocumentJobs::hashThen(DocumentHashing*& slot, const QString& path,
                            std::function<void(const QByteArray&)> then) {
  giveUp(slot);
  const QFileInfo info(path);
  if (!info.isFile()) {
    then({});
    return;
  }
  const qint64 modified = info.lastModified().toMSecsSinceEpoch();
  const QString absolute = info.absoluteFilePath();
  if (hashCache_.path == absolute && hashCache_.size == info.size() && hashCache_.modified == modified) {
    then(hashCache_.hash);
    return;
  }
  DocumentHashing* hashing = new DocumentHashing(absolute, this);
  slot = hashing;
  // Size and time are taken before the reading begins, so a file that changes meanwhile no longer
  // matches this key at the next request.
  const HashCache key{absolute, info.size(), modified, {}};
  // The slot is captured by reference and must therefore be a member, not a local. It is cleared
  // before the callback runs, so that the callback sees the hashing as over.
  connect(hashing, &DocumentHashing::finished, this,
          [this, &slot, hashing, key, then = std::move(then)](const QByteArray& hash) {
            slot = nullptr;
            hashing->deleteLater();
            hashCache_ = key;
            hashCache_.hash = hash;
            then(hash);
          });
  hashing->start();
}

void DocumentJobs::giveUp(DocumentHashing*& slot) {
  // Its thread is joined here; what it found is not wanted any more.
  delete slot;
  slot = nullptr;
}

bool DocumentJobs::isRunning() const { return startHashing_ || jobRunning(); }

// A paused job counts as running here, though start lets a new job replace it.
bool DocumentJobs::jobRunning() const {
  if (!current_) return false;
  if (current_->reading) return true;
  return current_->job && (current_->job->state() == core::DocumentJob::State::Running ||
                           current_->job->state() == core::DocumentJob::State::Paused);
}

// A paused job qualifies even with no failed parts, as retrying is also what resumes it.
bool DocumentJobs::canRetryFailed() const {
  if (!current_ || !current_->job) return false;
  return current_->job->state() == core::DocumentJob::State::Paused || current_->job->failedParts() > 0;
}

QString DocumentJobs::documentPath() const { return current_ ? current_->request.path : QString(); }

QList<core::Segment> DocumentJobs::segments() const {
  return current_ && current_->job ? current_->job->segments() : QList<core::Segment>();
}

QList<std::optional<QString>> DocumentJobs::translations() const {
  QList<std::optional<QString>> all;
  if (!current_ || !current_->job) return all;
  const qsizetype count = current_->job->segments().size();
  all.reserve(count);
  // Paragraphs without a translation get an empty entry, so indexes match those of segments().
  for (int paragraph = 0; paragraph < count; ++paragraph) all.append(current_->job->translationOf(paragraph));
  return all;
}

QString DocumentJobs::shownText(bool withSource) const {
  QString text;
  if (!current_) return text;
  // With sources, each paragraph gives its source, its line and an empty line; without them, just
  // its line.
  for (qsizetype i = 0; i < current_->lines.size(); ++i) {
    if (withSource) text += current_->sources[i] + QStringLiteral("\r\n");
    text += current_->lines[i] + QStringLiteral("\r\n");
    if (withSource) text += QStringLiteral("\r\n");
  }
  return text;
}

void DocumentJobs::start(const Request& request) {
  if (startHashing_ || (current_ && (current_->reading || (current_->job && current_->job->state() ==
                                                                                  core::DocumentJob::State::Running)))) {
    // During hashing current_ may still hold the previous job, so the name must come from
    // startingPath_.
    const QString running = startHashing_ ? startingPath_ : current_->request.path;
    emit notice(QStringLiteral("全文翻译正在进行（%1），请先停止全文翻译。").arg(QFileInfo(running).fileName()));
    return;
  }
  // Tells the callback whether it was delayed. With a cached hash it runs inside hashThen and
  // reads false; otherwise the flag turns true below, before the thread's result can be delivered
  // through the event loop.
  auto waited = std::make_shared<bool>(false);
  hashThen(startHashing_, request.path,
           [this, request, waited](const QByteArray& hash) { startHashed(request, hash, *waited); });
  if (!startHashing_) return;
  // The document is being read for its hash: the job is under way.
  *waited = true;
  startingPath_ = request.path;
  emit statusChanged(JobReadingLine({}));
  emit stateChanged();
}

void DocumentJobs::startHashed(const Request& request, const QByteArray& hash, bool waited) {
  startingPath_.clear();
  // The previous job is still in place here, so an unreadable file does not cost the user its
  // text. The status line is cleared only if the wait had put a reading line there.
  if (hash.isEmpty()) {
    if (waited) {
      emit statusChanged(QString());
      emit stateChanged();
    }
    emit notice(QStringLiteral("无法读取文档“%1”，全文翻译没有开始。").arg(QDir::toNativeSeparators(request.path)));
    return;
  }
  memory();
  discardCurrent();
  current_ = std::make_unique<Current>();
  current_->request = request;
  current_->hash = hash;
  // A document translated before (wholly or in part) is not read again:
  // its job kept its segments in the memory, and goes on with them. Only a
  // new translation of a document kept under older rules reads it again, to
  // today's paragraphs.
  if (request.retranslate) {
    const std::optional<int> rules = core::KeptSegmentation(memory(), hash);
    if (rules && *rules != core::kSegmentationRules) core::ForgetDocumentSegments(memory(), hash);
  }
  if (std::optional<QList<core::Segment>> kept = core::KeptDocumentSegments(memory(), hash)) {
    startJob(*kept);
    return;
  }
  current_->reading = new reading::DocumentSegmentsReading(request.path, this);
  if (!readerProgram_.isEmpty()) current_->reading->setReaderProgram(readerProgram_);
  connect(current_->reading, &reading::DocumentSegmentsReading::progress, this,
          [this](const QString& progress) { emit statusChanged(JobReadingLine(progress)); });
  connect(current_->reading, &reading::DocumentSegmentsReading::finished, this, &DocumentJobs::onRead);
  connect(current_->reading, &reading::DocumentSegmentsReading::failed, this, &DocumentJobs::onReadingFailed);
  emit statusChanged(JobReadingLine({}));
  emit stateChanged();
  // Started last, once the signals are connected and the reading line is out, so that an early
  // result is neither missed nor overwritten.
  current_->reading->start();
}

void DocumentJobs::onReadingFailed(const QString& message) {
  // The reading is still emitting its signal at this point, which works because discardCurrent
  // deletes it later rather than at once.
  discardCurrent();
  emit statusChanged(QString());
  emit stateChanged();
  emit notice(message);
}

void DocumentJobs::onRead(const QList<core::Segment>& segments) {
  if (!current_ || !current_->reading) return;
  current_->reading->disconnect(this);
  current_->reading->deleteLater();
  // Left set, this pointer would make jobRunning report true even after the job had ended.
  current_->reading = nullptr;
  startJob(segments);
}

void DocumentJobs::startJob(const QList<core::Segment>& segments) {
  QString error;
  current_->provider = makeProvider_(current_->request.service, this, &error);
  if (!current_->provider) {
    const int service = current_->request.service;
    // Nothing leaks by a plain reset: the reading is already released, and neither provider nor
    // job exists.
    current_.reset();
    emit statusChanged(QString());
    emit stateChanged();
    emit notice(error.isEmpty() ? QStringLiteral("翻译服务 %1 无法使用").arg(service) : error);
    return;
  }
  // Must come before the job starts, or it could take the old translations from the memory. Only
  // entries under this provider's key and this direction are named.
  if (current_->request.retranslate) {
    QStringList sources;
    for (const core::Segment& segment : segments) sources.append(segment.text);
    memory().forget(current_->provider->key(), current_->request.direction, sources);
  }
  current_->job = new core::DocumentJob(*current_->provider, memory(), segments, current_->request.direction,
                                        current_->request.path, current_->hash, this);
  // current_->job is already set when the job starts, because onSettled drops whatever arrives
  // while it is null.
  core::DocumentJob* job = current_->job;
  connect(job, &core::DocumentJob::paragraphsSettled, this, &DocumentJobs::onSettled);
  connect(job, &core::DocumentJob::statusChanged, this, &DocumentJobs::statusChanged);
  connect(job, &core::DocumentJob::paused, this, [this](const QString& message) {
    emit statusChanged(message);
    emit stateChanged();
  });
  connect(job, &core::DocumentJob::finished, this, [this](const QString& message) {
    emit statusChanged(message);
    emit stateChanged();
    emit ended(message);
  });
  // Announced before the start, so that listeners can clear the old output before the first
  // paragraphs arrive.
  emit outputStarted();
  job->start();
  emit stateChanged();
}

// Takes a run of paragraphs that may overlap those already shown. With 5 lines held, first = 3 and
// four translations, paragraphs 3 and 4 are replaced while 5 and 6 are appended and announced from
// 5. A run must not begin beyond the lines held, since appending takes no account of the paragraph
// number.
void DocumentJobs::onSettled(int first, const QStringList& translations) {
  if (!current_ || !current_->job) return;
  const QList<core::Segment>& all = current_->job->segments();
  bool changed = false;
  QStringList newSources;
  QStringList newLines;
  // Taken before the loop, which makes the list longer.
  const int firstNew = int(current_->lines.size());
  for (qsizetype i = 0; i < translations.size(); ++i) {
    const qsizetype paragraph = first + i;
    if (paragraph < current_->lines.size()) {
      // Handed on before (as failed): it has its translation now.
      changed = changed || current_->lines[paragraph] != translations[i];
      current_->lines[paragraph] = translations[i];
    } else {
      const QString source = paragraph < all.size() ? all[paragraph].text : QString();
      current_->sources.append(source);
      current_->lines.append(translations[i]);
      newSources.append(source);
      newLines.append(translations[i]);
    }
  }
  if (changed) emit shownChanged();
  if (!newLines.isEmpty()) emit paragraphsShown(firstNew, newSources, newLines);
  if (changed) emit stateChanged();
}

// Acts on whichever stage is under way. Stopping during hashing leaves the previous job current,
// and stopping during reading leaves none.
void DocumentJobs::stop() {
  if (startHashing_) {
    giveUp(startHashing_);
    startingPath_.clear();
    emit statusChanged(QStringLiteral("全文翻译已停止：文档没有读完"));
    emit stateChanged();
    return;
  }
  if (!current_) return;
  if (current_->reading) {
    discardCurrent();
    emit statusChanged(QStringLiteral("全文翻译已停止：文档没有读完"));
    emit stateChanged();
    return;
  }
  core::DocumentJob* job = current_->job;
  if (!job || (job->state() != core::DocumentJob::State::Running &&
               job->state() != core::DocumentJob::State::Paused))
    return;
  // The stopped job stays in current_, so its finished paragraphs can still be shown and exported.
  job->stop();
  emit statusChanged(JobStoppedLine(job->partsDone(), job->partCount()));
  emit stateChanged();
}

void DocumentJobs::retryFailed() {
  if (!canRetryFailed()) return;
  core::DocumentJob* job = current_->job;
  // Resumed first, so that the failed parts are sent by a job that is running again.
  if (job->state() == core::DocumentJob::State::Paused) job->start();
  job->retryFailed();
  emit stateChanged();
}

void DocumentJobs::retranslate() {
  if (!current_) return;
  // A copy, because discardCurrent destroys the original before start uses it.
  Request request = current_->request;
  request.retranslate = true;
  // The discarded job lives on until the event loop deletes it, so it is stopped explicitly.
  if (current_->job) current_->job->stop();
  discardCurrent();
  start(request);
}

void DocumentJobs::discardCurrent() {
  if (!current_) return;
  // Nothing of the old job reaches the new one's output.
  for (QObject* part : std::initializer_list<QObject*>{current_->reading, current_->job, current_->provider}) {
    if (!part) continue;
    // Disconnected before anything else, so that cancelling the reading below cannot call back
    // into this object.
    part->disconnect(this);
    // Deferred, since a part's own signal may have led here. Deferred deletions run in the order
    // they were posted, so the job goes before its provider.
    part->deleteLater();
  }
  if (current_->reading) current_->reading->cancel();
  current_.reset();
}

void DocumentJobs::offerFor(const QString& path, const QList<Request>& choices,
                            std::function<void(const Offer&)> offered) {
  // The window has moved on: an offer for the document before is not made.
  giveUp(offerHashing_);
  // Without a memory file there is nothing to offer, and a drop makes none.
  if (!memory_ && !QFileInfo::exists(memoryPath_.isEmpty() ? core::DefaultMemoryPath() : memoryPath_)) return;
  // When no offer is found the callback is simply not called; the caller gets no word of it.
  hashThen(offerHashing_, path, [this, path, choices, offered = std::move(offered)](const QByteArray& hash) {
    if (const std::optional<Offer> offer = offerOf(path, hash, choices)) offered(*offer);
  });
}

// Picks the first unfinished job among the choices, or else the first finished one. With finished,
// finished, unfinished the third wins; with two finished ones, the first.
std::optional<DocumentJobs::Offer> DocumentJobs::offerOf(const QString& path, const QByteArray& hash,
                                                         const QList<Request>& choices) {
  if (hash.isEmpty()) return std::nullopt;
  // jobRunning is true only when current_ exists, so the hash can be read without another check.
  if (jobRunning() && current_->hash == hash) return std::nullopt;
  std::optional<Offer> best;
  for (const Request& choice : choices) {
    const std::optional<core::JobRecord> record =
        core::FindJob(memory(), hash, QString::number(choice.service), choice.direction);
    if (!record || record->parts <= 0) continue;
    Request request = choice;
    request.path = path;
    // A job that ended with failed paragraphs counts as unfinished, because they can still be sent
    // again.
    const bool unfinished = record->state != QStringLiteral("finished") || record->failedParagraphs > 0;
    if (!best || unfinished) best = Offer{request, *record};
    if (unfinished) break;
  }
  return best;
}

}  // namespace ui
