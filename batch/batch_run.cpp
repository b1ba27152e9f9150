/*
 * Plans the documents of a batch and translates them one after another. PlanTasks turns the
 * arguments into tasks or an error, and BatchRun works through them, with each finished document
 * starting the next. The exit code gathers the worst outcome along the way.
 */
#include "batch/batch_run.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "batch/input_files.h"
#include "batch/output_paths.h"
#include "batch/progress_output.h"
#include "batch/provider_shelf.h"
#include "text/text.h"

namespace batch {

// One unreadable input stops the whole plan: the list comes back empty and nothing is translated
// in part. *error is written only on failure, so the caller passes in an empty string.
QList<DocumentTask> PlanTasks(const TranslateArguments& arguments, QString* error) {
  const InputFiles inputs = CollectInputFiles(arguments.inputs);
  if (!inputs.problems.isEmpty()) {
    *error = inputs.problems.join(u'\n');
    return {};
  }
  const OutputPaths outputs = PlanOutputPaths(inputs.files, arguments.output);
  if (!outputs.error.isEmpty()) {
    *error = outputs.error;
    return {};
  }
  QList<DocumentTask> tasks;
  // The output lists run parallel to the input files, so index i has to mean the same document in
  // each.
  for (qsizetype i = 0; i < inputs.files.size(); ++i) {
    DocumentTask task;
    task.input = inputs.files[i].path;
    task.textOutput = outputs.texts[i];
    if (arguments.bilingualPdf && text::HasPdfExtension(task.input))
      task.bilingualOutput = outputs.bilingual[i];
    else
      task.bilingualNotPdf = arguments.bilingualPdf;
    task.direction = arguments.direction;
    task.service = arguments.service;
    tasks.append(task);
  }
  return tasks;
}

BatchRun::BatchRun(QList<DocumentTask> tasks, core::TranslationMemory& memory, ProgressOutput& progress,
                   QObject* parent)
    : QObject(parent),
      tasks_(std::move(tasks)),
      memory_(memory),
      progress_(progress),
      providers_(new ProviderShelf(this)) {}

void BatchRun::start() { next(); }

// current_ starts at -1, so the first call takes task 0. With two tasks, the third call reaches 2
// and emits finished instead.
void BatchRun::next() {
  if (++current_ >= tasks_.size()) {
    emit finished(exitCode_);
    return;
  }
  const DocumentTask& task = tasks_[current_];
  progress_.documentStarted(task.input, current_ + 1, int(tasks_.size()));
  if (task.bilingualNotPdf)
    progress_.line(QStringLiteral("不是 PDF，不写双语PDF：%1").arg(QDir::toNativeSeparators(task.input)));
  // Each document makes its folder when it is written: --output DIR need not exist.
  for (const QString& output : {task.textOutput, task.bilingualOutput})
    if (!output.isEmpty()) QDir().mkpath(QFileInfo(output).absolutePath());
  auto* run = new DocumentRun(task, *providers_, memory_, progress_, this);
  connect(run, &DocumentRun::finished, this, [this, run](DocumentOutcome outcome, const QStringList& written) {
    for (const QString& path : written) {
      std::fputs(QDir::toNativeSeparators(path).toUtf8().constData(), stdout);
      std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    // Codes never go down: outcomes of 0, 2 and 1 leave 2.
    exitCode_ = qMax(exitCode_, ExitCodeOf(outcome));
    // The run is still emitting its signal here, so it is deleted later from the event loop rather
    // than at once.
    run->deleteLater();
    next();
  });
  run->start();
}

}  // namespace batch
