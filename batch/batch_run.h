#pragma once
// A whole `quorvel translate` run: the inputs checked and gathered, each
// document translated in turn, and the exit code: 0 when every document is
// translated whole, 1 when paragraphs failed or an output could not be
// written, 2 for arguments that cannot be followed or an input that cannot
// be read (the worst of them all).

#include <QList>
#include <QObject>

#include "batch/document_run.h"
#include "batch/translate_arguments.h"

namespace core {
class TranslationMemory;
}

namespace batch {

class ProgressOutput;
class ProviderShelf;

// The documents to translate, with their outputs; *error (Chinese, one
// reason a line) when the arguments cannot be followed or inputs cannot be
// read, in which case nothing should be translated.
QList<DocumentTask> PlanTasks(const TranslateArguments& arguments, QString* error);

class BatchRun : public QObject {
  Q_OBJECT
 public:
  BatchRun(QList<DocumentTask> tasks, core::TranslationMemory& memory, ProgressOutput& progress,
           QObject* parent = nullptr);

  void start();
  int exitCode() const { return exitCode_; }

 signals:
  void finished(int exitCode);

 private:
  void next();

  QList<DocumentTask> tasks_;
  core::TranslationMemory& memory_;
  ProgressOutput& progress_;
  ProviderShelf* providers_;
  int current_ = -1;
  int exitCode_ = 0;
};

}  // namespace batch
