// The main window's whole-document jobs: their entries, their output in the
// result editor, the offer of a kept job, and the bilingual export.

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>

#include "text/text.h"
#include "ui/bilingual_export_run.h"
#include "ui/document_jobs.h"
#include "ui/job_offer.h"
#include "ui/result_editor.h"
#include "ui/tfrmmain.h"
#include "ui/work_status.h"
#include "web/page_driver.h"
#include "web/web.h"
#include "web/whole_document_providers.h"

namespace ui {

namespace {
// Ties whole-document translation jobs and the bilingual export to the main window. Paragraphs
// from jobs_ reach the result editor only while editorShowsJob_ is set: takeEditorForJob sets it
// when output starts and releaseEditorFromJob clears it. Status lines go to workStatus_, which
// must exist before buildDocumentJobs connects to it. updateJobEntries derives the menu entries
// and the collector's state from the job and that flag, so it has to run after either changes. The
// menu actions and the translation object must be in place by its first call.
constexpr int kStatusMessageMs = 30000;

// An empty path matches nothing, not even another empty one, so having no job and no document
// never counts as the same file. A relative path matches its absolute form.
bool SameFile(const QString& a, const QString& b) {
  return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}
}  // namespace

void Tfrmmain::buildDocumentJobs(const web::ServiceSettings& settings) {
  serverTakesDocuments_ = settings.server && settings.server->useForDrops;
  // The provider factory holds its own copy of the settings, because it is called for jobs started
  // long after this reference parameter is gone.
  jobs_ = new DocumentJobs(
      [settings](int service, QObject* parent, QString* error) {
        return web::MakeWholeDocumentProvider(service, settings, parent, error);
      },
      QString(), this);
  connect(jobs_, &DocumentJobs::outputStarted, this, &Tfrmmain::takeEditorForJob);
  connect(jobs_, &DocumentJobs::paragraphsShown, this,
          [this](int, const QStringList& sources, const QStringList& lines) {
            if (!editorShowsJob_) return;
            QString entries;
            for (qsizetype i = 0; i < lines.size(); ++i) {
              // Needs one source for each line. With source, "Hello" and "你好" give
              // "Hello\r\n你好\r\n\r\n", the empty line parting the pairs; without it, just
              // "你好\r\n".
              if (jobWithSource_) entries += sources[i] + QStringLiteral("\r\n");
              entries += lines[i] + QStringLiteral("\r\n");
              if (jobWithSource_) entries += QStringLiteral("\r\n");
            }
            syndtr1->appendText(entries);
          });
  connect(jobs_, &DocumentJobs::shownChanged, this, [this] {
    if (editorShowsJob_) syndtr1->replaceAll(jobs_->shownText(jobWithSource_));
  });
  connect(jobs_, &DocumentJobs::statusChanged, workStatus_, &WorkStatus::setJobStatus);
  connect(jobs_, &DocumentJobs::ended, this,
          [this](const QString& message) { statusBar()->showMessage(message, kStatusMessageMs); });
  // Queued, so the notice comes up from the event loop after the emitting job code has returned,
  // not in the middle of it.
  connect(jobs_, &DocumentJobs::notice, this, &Tfrmmain::showNotice, Qt::QueuedConnection);
  connect(jobs_, &DocumentJobs::stateChanged, this, &Tfrmmain::updateJobEntries);
  bilingualExport_ = new BilingualExportRun(this);
  connect(bilingualExport_, &BilingualExportRun::done, this, [this](const bilingual::BilingualResult& result) {
    updateJobEntries();
    if (!result.ok) {
      // The status line said the export was being written until now.
      workStatus_->setJobStatus(QStringLiteral("导出双语PDF失败"));
      showNotice(QStringLiteral("导出双语PDF失败：%1").arg(result.error));
      return;
    }
    QString message = QStringLiteral("已导出双语PDF（%1 页）").arg(result.outputPages);
    if (!result.notes.isEmpty()) message += QStringLiteral("：") + result.notes.join(QStringLiteral("；"));
    workStatus_->setJobStatus(message);
    statusBar()->showMessage(message, kStatusMessageMs);
  });
}

void Tfrmmain::takeEditorForJob() {
  if (offer_) offer_->close();
  // A new result as commands have it: one undo brings back what was there.
  syndtr1->clearForNewResult();
  editorShowsJob_ = true;
  updateJobEntries();
}

void Tfrmmain::releaseEditorFromJob() {
  // The job itself runs on; its paragraphs are just no longer written into the editor.
  if (!editorShowsJob_) return;
  editorShowsJob_ = false;
  updateJobEntries();
}

void Tfrmmain::updateJobEntries() {
  const bool running = jobs_->isRunning();
  for (const char* stop : {"N24", "N27"})
    if (QAction* action = findChild<QAction*>(QLatin1String(stop))) action->setEnabled(running);
  retryFailedAction_->setEnabled(jobs_->canRetryFailed());
  retranslateAction_->setEnabled(jobs_->hasJob());
  exportBilingualAction_->setEnabled(canExportBilingual());
  // The collector would put a page's result over the job's output: it rests
  // while the job writes into the editor.
  if (translation->driver().isShutDown()) return;
  // Both conditions count: the collector starts again when the job ends, and also when a command
  // takes the editor while the job is still running.
  if (editorShowsJob_ && running)
    translation->collector().stop();
  else
    translation->collector().start();
}

// The translation must belong to the document now open: after a job on a.pdf, opening b.pdf makes
// this false even though the job's segments are still there.
bool Tfrmmain::canExportBilingual() const {
  return !bilingualExport_->isRunning() && text::HasPdfExtension(CurrentFile) &&
         SameFile(jobs_->documentPath(), CurrentFile) && !jobs_->segments().isEmpty();
}

void Tfrmmain::offerKeptJob(const QString& path) {
  QList<DocumentJobs::Request> choices;
  for (const core::Direction direction : {core::Direction::EnglishToChinese, core::Direction::ChineseToEnglish})
    choices.append({path, direction, WholeDocumentService(direction, serverTakesDocuments_)});
  // The file is hashed off the window's thread: the offer comes when that is done.
  jobs_->offerFor(path, choices, [this](const DocumentJobs::Offer& offer) {
    if (offer_) offer_->close();
    // A record marked "finished" with 2 failed paragraphs still counts as unfinished, so the
    // button offers to continue instead of to show the translation.
    const bool unfinished = offer.record.state != QStringLiteral("finished") || offer.record.failedParagraphs > 0;
    const DocumentJobs::Request request = offer.request;
    offer_ = ShowOffer(this, OfferText(offer.record), unfinished ? QStringLiteral("继续") : QStringLiteral("显示译文"),
                       [this, request] {
                         // Set before start, since the output handlers read it to decide whether
                         // sources are written. The menu entry is read on acceptance, not when the
                         // offer appears.
                         jobWithSource_ = withSourceAction_->isChecked();
                         jobs_->start(request);
                       });
  });
}

void Tfrmmain::exportBilingualClick() {
  if (!canExportBilingual()) return;
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出双语PDF"),
                                                    SuggestedBilingualPath(CurrentFile),
                                                    QStringLiteral("PDF文件 (*.pdf)"));
  if (!path.isEmpty()) exportBilingualTo(path);
}

bool Tfrmmain::exportBilingualTo(const QString& path) {
  // Checked again after the click handler's own test: the file dialog runs an event loop, in which
  // the document or the job may have changed.
  if (!canExportBilingual()) return false;
  const bilingual::BilingualRequest request =
      BilingualRequestOf(jobs_->documentPath(), jobs_->segments(), jobs_->translations(), path);
  if (!bilingualExport_->start(request)) return false;
  workStatus_->setJobStatus(QStringLiteral("正在导出双语PDF…"));
  updateJobEntries();
  return true;
}

}  // namespace ui
