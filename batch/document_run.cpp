/*
 * Takes one document from its file to the written translation in steps that signals drive: start()
 * gets the segments from the memory or from a reading, read() settles direction and service and
 * starts the job, jobEnded() puts the text together and saves it, and end() reports the outcome
 * through `finished`. A step that fails goes straight to end(), which lets only the first outcome
 * out. segments_, settled_ and the job's translations share one index, so position i is the same
 * paragraph in each.
 */
#include "batch/document_run.h"

#include <QDir>

#include "batch/direction_choice.h"
#include "batch/progress_output.h"
#include "batch/provider_shelf.h"
#include "bilingual/bilingual.h"
#include "core/document_job.h"
#include "core/job_records.h"
#include "core/kept_segments.h"
#include "core/translation_memory.h"
#include "reading/document_segments.h"
#include "text/text.h"

namespace batch {

int ExitCodeOf(DocumentOutcome outcome) {
  switch (outcome) {
    case DocumentOutcome::Translated:
      return 0;
    case DocumentOutcome::PartsFailed:
    case DocumentOutcome::NotWritten:
      return 1;
    case DocumentOutcome::Unreadable:
    case DocumentOutcome::NoService:
      return 2;
  }
  // The switch has no default, so a compiler can warn when an outcome is added; this line only
  // serves a value outside the enumerators.
  return 2;
}

QString UntranslatedParagraphLine() { return QStringLiteral("[未翻译]"); }

namespace {

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

DocumentRun::DocumentRun(DocumentTask task, ProviderShelf& providers, core::TranslationMemory& memory,
                         ProgressOutput& progress, QObject* parent)
    : QObject(parent), task_(std::move(task)), providers_(providers), memory_(memory), progress_(progress) {}

DocumentRun::~DocumentRun() {
  // The pointer is a QPointer and turns null once the reading is deleted, so cancel() reaches only
  // a reading that still exists.
  if (reading_) reading_->cancel();
}

void DocumentRun::start() {
  // A document translated before (wholly or in part) is not read again:
  // its segments are kept in the memory under the file's hash.
  hash_ = core::DocumentHash(task_.input);
  // Without a hash there is no key to look up, so the document goes to the reader, whose failure
  // message then tells the reason.
  if (!hash_.isEmpty()) {
    if (std::optional<QList<core::Segment>> kept = core::KeptDocumentSegments(memory_, hash_)) {
      // After start() returns, as a reading's result would come.
      QMetaObject::invokeMethod(
          this, [this, segments = std::move(*kept)] { read(segments); }, Qt::QueuedConnection);
      return;
    }
  }
  reading_ = new reading::DocumentSegmentsReading(task_.input, this);
  connect(reading_, &reading::DocumentSegmentsReading::progress, this,
          [this](const QString& step) { progress_.step(step); });
  connect(reading_, &reading::DocumentSegmentsReading::failed, this, [this](const QString& why) {
    // Deleted later and not at once, because the reading is still in the middle of emitting the
    // signal handled here.
    reading_->deleteLater();
    // The reader's message names the file itself.
    progress_.line(why);
    end(DocumentOutcome::Unreadable, QString());
  });
  connect(reading_, &reading::DocumentSegmentsReading::finished, this, [this](const QList<core::Segment>& segments) {
    reading_->deleteLater();
    read(segments);
  });
  reading_->start();
}

void DocumentRun::read(const QList<core::Segment>& segments) {
  segments_ = segments;
  bool anyText = false;
  // One segment with text is enough; an empty list leaves anyText false and ends the same way as a
  // document of blanks.
  for (const core::Segment& segment : segments_) anyText = anyText || !text::IsBlank(segment.text);
  if (!anyText) {
    end(DocumentOutcome::Unreadable, QStringLiteral("文档中没有可翻译的文字"));
    return;
  }
  // The direction has to be settled first, since the default service depends on it. value_or
  // evaluates its argument in either case, so the text is examined even when the task names a
  // direction, and the result is then dropped.
  direction_ = task_.direction.value_or(ChooseDirection(segments_));
  const int service = task_.service.value_or(DefaultService(direction_));
  QString why;
  core::Provider* provider = providers_.provider(service, &why);
  if (!provider) {
    end(DocumentOutcome::NoService, why);
    return;
  }
  service_ = provider->key();
  // The hash of the file as it was read (it may have changed meanwhile).
  const QByteArray hash = hash_.isEmpty() ? core::DocumentHash(task_.input) : hash_;
  if (hash.isEmpty()) {
    end(DocumentOutcome::Unreadable, QStringLiteral("无法读取文件"));
    return;
  }
  // This only announces that work will be resumed; the job below is built the same way with or
  // without an earlier one.
  if (const auto earlier = core::FindJob(memory_, hash, service_, direction_);
      earlier && earlier->state != u"finished" && earlier->partsDone > 0)
    progress_.line(core::ResumeOffer(*earlier));

  // Must be sized before the job starts: the handler below drops lines whose index is not under
  // settled_.size().
  settled_.fill(std::nullopt, segments_.size());
  auto* job = new core::DocumentJob(*provider, memory_, segments_, direction_, task_.input, hash, this);
  job_ = job;
  connect(job, &core::DocumentJob::paragraphsSettled, this, [this](int first, const QStringList& lines) {
    // `first` is the paragraph of lines[0]: with first = 4 and three lines, entries 4, 5 and 6 are
    // set.
    for (qsizetype i = 0; i < lines.size() && first + i < settled_.size(); ++i) settled_[first + i] = lines[i];
  });
  connect(job, &core::DocumentJob::statusChanged, this,
          [this](const QString& status) { progress_.progress(job_->partsDone(), job_->partCount(), status); });
  // A pause is final here: the job is stopped and what has been translated so far is written out.
  connect(job, &core::DocumentJob::paused, this, [this](const QString& message) {
    progress_.line(message);
    job_->stop();
    jobEnded(true);
  });
  connect(job, &core::DocumentJob::finished, this, [this](const QString& message) {
    progress_.line(message);
    jobEnded(false);
  });
  job->start();
}

void DocumentRun::jobEnded(bool paused) {
  // Keeps a second ending from writing the files again after the outcome has been reported.
  if (ended_) return;
  // Each paragraph's translation as the job holds it (from the memory or
  // from this run); as the editor shows it otherwise: the failed-part line
  // the job handed on, or the mark of a paragraph never sent.
  QList<std::optional<QString>> translations;
  QStringList lines;
  bool complete = !paused;
  // With three paragraphs, one translated, one failed with a line handed on and one never sent,
  // the text gets the translation, that line and the mark; `complete` turns false and the outcome
  // is PartsFailed.
  for (int i = 0; i < segments_.size(); ++i) {
    translations.append(job_->translationOf(i));
    complete = complete && translations.last().has_value();
    if (translations.last())
      lines.append(*translations.last());
    else if (settled_[i])
      lines.append(*settled_[i]);
    else
      lines.append(UntranslatedParagraphLine());
  }
  QString error;
  if (!text::SaveTextWithCrLf(task_.textOutput, lines.join(QStringLiteral("\r\n")), &error)) {
    end(DocumentOutcome::NotWritten, error);
    return;
  }
  // A path is added only after its file is saved, so if the bilingual PDF fails next, the outcome
  // is NotWritten but the text file is still reported.
  written_.append(task_.textOutput);
  if (!task_.bilingualOutput.isEmpty() && !writeBilingual(translations, &error)) {
    end(DocumentOutcome::NotWritten, error);
    return;
  }
  end(complete ? DocumentOutcome::Translated : DocumentOutcome::PartsFailed,
      complete ? QString() : QStringLiteral("有段落没有翻译，再次运行同一命令只翻译缺少的段落"));
}

bool DocumentRun::writeBilingual(const QList<std::optional<QString>>& translations, QString* error) {
  bilingual::BilingualRequest request;
  request.sourcePath = task_.input;
  request.outputPath = task_.bilingualOutput;
  for (int i = 0; i < segments_.size(); ++i) {
    const core::Segment& segment = segments_[i];
    // A paragraph without a page or a box has no place in the PDF, and a negative page would be an
    // invalid index below.
    if (segment.page < 0 || !segment.box || text::IsBlank(segment.text)) continue;
    // The list index is the page number from 0: a paragraph on page 4 when there are two entries
    // grows the list to five and leaves pages 2 and 3 empty.
    if (request.pages.size() <= segment.page) request.pages.resize(segment.page + 1);
    bilingual::Paragraph paragraph;
    paragraph.box = *segment.box;
    paragraph.source = segment.text;
    if (segment.heading) paragraph.kind = bilingual::ParagraphKind::Heading;
    // An untranslated paragraph is passed on with no value, not with the failed-part line or the
    // mark that the text file shows.
    paragraph.translation = translations[i];
    request.pages[segment.page].append(paragraph);
  }
  progress_.step(QStringLiteral("正在写双语PDF"));
  const bilingual::BilingualResult result = bilingual::ExportBilingualPdf(request);
  // Printed before the result is checked, so the notes appear for a failed export too.
  for (const QString& note : result.notes) progress_.line(note);
  if (!result.ok) {
    *error = result.error;
    return false;
  }
  written_.append(task_.bilingualOutput);
  return true;
}

void DocumentRun::end(DocumentOutcome outcome, const QString& reason) {
  if (ended_) return;
  // Set before the signal is emitted, so that a slot leading back here finds the run already
  // ended.
  ended_ = true;
  if (!reason.isEmpty()) progress_.line(QStringLiteral("%1：%2").arg(Native(task_.input), reason));
  emit finished(outcome, written_);
}

}  // namespace batch
