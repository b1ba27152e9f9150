#include "ui/document_jobs.h"

#include <QDir>
#include <QFileInfo>

#include "core/document_job.h"
#include "core/provider.h"
#include "core/translation_memory.h"
#include "reading/document_segments.h"

namespace ui {

QString JobReadingLine(const QString& progress) {
  return progress.isEmpty() ? QStringLiteral("全文翻译：正在读取文档…") : QStringLiteral("全文翻译：%1").arg(progress);
}

QString JobStoppedLine(int partsDone, int parts) {
  return QStringLiteral("全文翻译已停止：已完成 %1/%2 段").arg(partsDone).arg(parts);
}

QString OfferText(const core::JobRecord& record) {
  if (record.state == QStringLiteral("finished") && record.failedParagraphs == 0)
    return QStringLiteral("上次的全文翻译已完成（%1 段），显示译文？").arg(record.parts);
  return core::ResumeOffer(record);
}

int WholeDocumentService(core::Direction direction, bool serverTakesDocuments) {
  if (serverTakesDocuments) return 4;
  return direction == core::Direction::EnglishToChinese ? 1 : 2;
}

struct DocumentJobs::Current {
  Request request;
  QByteArray hash;
  reading::DocumentSegmentsReading* reading = nullptr;  // a child, while the document is read
  core::Provider* provider = nullptr;                   // a child, with the job
  core::DocumentJob* job = nullptr;                     // a child
  // What has been handed on, per paragraph in order.
  QStringList sources;
  QStringList lines;
};

DocumentJobs::DocumentJobs(ProviderFactory makeProvider, QString memoryPath, QObject* parent)
    : QObject(parent), makeProvider_(std::move(makeProvider)), memoryPath_(std::move(memoryPath)) {}

DocumentJobs::~DocumentJobs() {
  // The job goes before its provider and the memory it writes to.
  if (current_) {
    delete current_->reading;
    delete current_->job;
    delete current_->provider;
    current_.reset();
  }
}

core::TranslationMemory& DocumentJobs::memory() {
  if (!memory_) {
    memory_ = std::make_unique<core::TranslationMemory>(memoryPath_.isEmpty() ? core::DefaultMemoryPath()
                                                                              : memoryPath_);
    // A damaged file was moved aside: said once.
    if (!memory_->notice().isEmpty()) emit notice(memory_->notice());
  }
  return *memory_;
}

QByteArray DocumentJobs::hashOf(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return {};
  const qint64 modified = info.lastModified().toMSecsSinceEpoch();
  const QString absolute = info.absoluteFilePath();
  if (hashCache_.path != absolute || hashCache_.size != info.size() || hashCache_.modified != modified) {
    hashCache_ = {absolute, info.size(), modified, core::DocumentHash(absolute)};
  }
  return hashCache_.hash;
}

bool DocumentJobs::isRunning() const {
  if (!current_) return false;
  if (current_->reading) return true;
  return current_->job && (current_->job->state() == core::DocumentJob::State::Running ||
                           current_->job->state() == core::DocumentJob::State::Paused);
}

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
  for (int paragraph = 0; paragraph < count; ++paragraph) all.append(current_->job->translationOf(paragraph));
  return all;
}

QString DocumentJobs::shownText(bool withSource) const {
  QString text;
  if (!current_) return text;
  for (qsizetype i = 0; i < current_->lines.size(); ++i) {
    if (withSource) text += current_->sources[i] + QStringLiteral("\r\n");
    text += current_->lines[i] + QStringLiteral("\r\n");
    if (withSource) text += QStringLiteral("\r\n");
  }
  return text;
}

void DocumentJobs::start(const Request& request) {
  if (current_ && (current_->reading ||
                   (current_->job && current_->job->state() == core::DocumentJob::State::Running))) {
    emit notice(QStringLiteral("全文翻译正在进行（%1），请先停止全文翻译。")
                    .arg(QFileInfo(current_->request.path).fileName()));
    return;
  }
  const QByteArray hash = hashOf(request.path);
  if (hash.isEmpty()) {
    emit notice(QStringLiteral("无法读取文档“%1”，全文翻译没有开始。").arg(QDir::toNativeSeparators(request.path)));
    return;
  }
  memory();
  discardCurrent();
  current_ = std::make_unique<Current>();
  current_->request = request;
  current_->hash = hash;
  current_->reading = new reading::DocumentSegmentsReading(request.path, this);
  connect(current_->reading, &reading::DocumentSegmentsReading::progress, this,
          [this](const QString& progress) { emit statusChanged(JobReadingLine(progress)); });
  connect(current_->reading, &reading::DocumentSegmentsReading::finished, this, &DocumentJobs::onRead);
  connect(current_->reading, &reading::DocumentSegmentsReading::failed, this, &DocumentJobs::onReadingFailed);
  emit statusChanged(JobReadingLine({}));
  emit stateChanged();
  current_->reading->start();
}

void DocumentJobs::onReadingFailed(const QString& message) {
  discardCurrent();
  emit statusChanged(QString());
  emit stateChanged();
  emit notice(message);
}

void DocumentJobs::onRead(const QList<core::Segment>& segments) {
  if (!current_ || !current_->reading) return;
  current_->reading->disconnect(this);
  current_->reading->deleteLater();
  current_->reading = nullptr;

  QString error;
  current_->provider = makeProvider_(current_->request.service, this, &error);
  if (!current_->provider) {
    const int service = current_->request.service;
    current_.reset();
    emit statusChanged(QString());
    emit stateChanged();
    emit notice(error.isEmpty() ? QStringLiteral("翻译服务 %1 无法使用").arg(service) : error);
    return;
  }
  if (current_->request.retranslate) {
    QStringList sources;
    for (const core::Segment& segment : segments) sources.append(segment.text);
    memory().forget(current_->provider->key(), current_->request.direction, sources);
  }
  current_->job = new core::DocumentJob(*current_->provider, memory(), segments, current_->request.direction,
                                        current_->request.path, current_->hash, this);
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
  emit outputStarted();
  job->start();
  emit stateChanged();
}

void DocumentJobs::onSettled(int first, const QStringList& translations) {
  if (!current_ || !current_->job) return;
  const QList<core::Segment>& all = current_->job->segments();
  bool changed = false;
  QStringList newSources;
  QStringList newLines;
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

void DocumentJobs::stop() {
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
  job->stop();
  emit statusChanged(JobStoppedLine(job->partsDone(), job->partCount()));
  emit stateChanged();
}

void DocumentJobs::retryFailed() {
  if (!canRetryFailed()) return;
  core::DocumentJob* job = current_->job;
  if (job->state() == core::DocumentJob::State::Paused) job->start();
  job->retryFailed();
  emit stateChanged();
}

void DocumentJobs::retranslate() {
  if (!current_) return;
  Request request = current_->request;
  request.retranslate = true;
  if (current_->job) current_->job->stop();
  discardCurrent();
  start(request);
}

void DocumentJobs::discardCurrent() {
  if (!current_) return;
  // Nothing of the old job reaches the new one's output.
  for (QObject* part : std::initializer_list<QObject*>{current_->reading, current_->job, current_->provider}) {
    if (!part) continue;
    part->disconnect(this);
    part->deleteLater();
  }
  if (current_->reading) current_->reading->cancel();
  current_.reset();
}

std::optional<DocumentJobs::Offer> DocumentJobs::offerFor(const QString& path, const QList<Request>& choices) {
  // Without a memory file there is nothing to offer, and a drop makes none.
  if (!memory_ && !QFileInfo::exists(memoryPath_.isEmpty() ? core::DefaultMemoryPath() : memoryPath_))
    return std::nullopt;
  const QByteArray hash = hashOf(path);
  if (hash.isEmpty()) return std::nullopt;
  if (isRunning() && current_->hash == hash) return std::nullopt;
  std::optional<Offer> best;
  for (const Request& choice : choices) {
    const std::optional<core::JobRecord> record =
        core::FindJob(memory(), hash, QString::number(choice.service), choice.direction);
    if (!record || record->parts <= 0) continue;
    Request request = choice;
    request.path = path;
    const bool unfinished = record->state != QStringLiteral("finished") || record->failedParagraphs > 0;
    if (!best || unfinished) best = Offer{request, *record};
    if (unfinished) break;
  }
  return best;
}

}  // namespace ui
