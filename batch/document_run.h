#pragma once
// One document of a `quorvel translate` run: its paragraphs read (or taken
// from the memory, when a job of the same file kept them), the
// direction and service chosen, a whole-document job run over the memory
// (so that what an earlier run finished is not sent again), and the
// translation written; for a PDF, on request, the bilingual PDF too.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

#include "core/direction.h"
#include "core/segments.h"

namespace core {
class DocumentJob;
class TranslationMemory;
}  // namespace core
namespace reading {
class DocumentSegmentsReading;
}

namespace batch {

class ProgressOutput;
class ProviderShelf;

struct DocumentTask {
  QString input;
  QString textOutput;
  QString bilingualOutput;  // empty: none
  bool bilingualNotPdf = false;  // a bilingual PDF was asked for, but this is no PDF
  std::optional<core::Direction> direction;
  std::optional<int> service;
};

enum class DocumentOutcome {
  Translated,     // every paragraph translated and the output written
  PartsFailed,    // written, but some paragraphs are not translated
  NotWritten,     // an output could not be written
  Unreadable,     // the document could not be read, or holds no text
  NoService,      // the service asked for cannot be used
};

// What the process's exit code makes of a document's outcome: 0, 1 or 2.
int ExitCodeOf(DocumentOutcome outcome);

// What stands in the written translation for a paragraph that was never sent
// (the service failed too often in a row and the job was paused).
QString UntranslatedParagraphLine();

class DocumentRun : public QObject {
  Q_OBJECT
 public:
  DocumentRun(DocumentTask task, ProviderShelf& providers, core::TranslationMemory& memory,
              ProgressOutput& progress, QObject* parent = nullptr);
  ~DocumentRun() override;

  void start();

 signals:
  // Once; `written` are the files written, in order.
  void finished(batch::DocumentOutcome outcome, const QStringList& written);

 private:
  void read(const QList<core::Segment>& segments);
  void end(DocumentOutcome outcome, const QString& reason);
  void jobEnded(bool paused);
  bool writeBilingual(const QList<std::optional<QString>>& translations, QString* error);

  DocumentTask task_;
  ProviderShelf& providers_;
  core::TranslationMemory& memory_;
  ProgressOutput& progress_;
  QPointer<reading::DocumentSegmentsReading> reading_;
  QPointer<core::DocumentJob> job_;
  QByteArray hash_;  // of the file when the run started; empty when it could not be read
  QList<core::Segment> segments_;
  core::Direction direction_ = core::Direction::EnglishToChinese;
  QString service_;
  QList<std::optional<QString>> settled_;  // what the job handed on per paragraph
  QStringList written_;
  bool ended_ = false;
};

}  // namespace batch
