#include "ui/tfrmmain.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include "messages/message_box.h"
#include "text/document_reader.h"
#include "text/text.h"
#include "core/direction.h"
#include "ui/bilingual_export_run.h"
#include "ui/document_jobs.h"
#include "ui/drop_overlay.h"
#include "ui/job_offer.h"
#include "ui/file_drops.h"
#include "ui/pane_document.h"
#include "ui/pane_filling.h"
#include "ui/pane_views.h"
#include "ui/document_loading.h"
#include "ui/pdf_text_reading.h"
#include "ui/work_status.h"
#include "ui/result_editor.h"
#include "viewer/viewer.h"
#include "web/page_driver.h"
#include "web/web.h"
#include "web/whole_document_providers.h"

// Resources of a static library must be registered by name, outside any namespace.
static void InitUiResources() { Q_INIT_RESOURCE(ui); }

namespace ui {

namespace {

// How long a message stays in the status line.
constexpr int kStatusMessageMs = 30000;
// A note at start-up, which covers the work's own status for that long.
constexpr int kStartupNoteMs = 10000;

QString SkinStyleSheet() {
  InitUiResources();
  QFile skin(QStringLiteral(":/ui/skin.qss"));
  return skin.open(QIODevice::ReadOnly) ? QString::fromUtf8(skin.readAll()) : QString();
}

}  // namespace

Tfrmmain::Tfrmmain(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), programFolder_(programFolder) {
  buildComponents();
  buildMenus();
  setStyleSheet(SkinStyleSheet());
  const web::ServiceSettings settings = web::ServiceSettings::FromEnvironment();
  translation = new web::Translation(*this, wb1, settings, this);
  buildFeedback();
  buildDocumentJobs(settings);
  applyServiceSettings(settings);
  connect(foxRsdk1, &viewer::TFoxitReaderSDK::OnOpenDocument, this,
          &Tfrmmain::foxRsdk1OpenDocument);
  FormCreate();
}

Tfrmmain::~Tfrmmain() = default;

void Tfrmmain::buildFeedback() {
  workStatus_ = new WorkStatus(statusBar());
  // A result is awaited only when the command pressed translate and nothing
  // has reached the editor yet; whatever then arrives, short or long, ends it.
  connect(translation, &web::Translation::busyChanged, this, [this](bool busy) {
    workStatus_->setBusy(busy);
    workStatus_->setAwaitingResult(!busy && translation->lastCommandSubmitted() &&
                                   text::IsBlank(resultText()));
  });
  connect(syndtr1, &QsciScintilla::textChanged, this, [this] {
    if (workStatus_->awaitingResult() && !text::IsBlank(resultText()))
      workStatus_->setAwaitingResult(false);
  });
  connect(translation, &web::Translation::statusChanged, workStatus_, &WorkStatus::setStep);
  pdfReading_ = new PdfTextReading(
      *foxRsdk1,
      [this](int page, int pages, bool recognising) { workStatus_->showPageProgress(page, pages, recognising); },
      this);
  connect(pdfReading_, &PdfTextReading::noticeDue, this, &Tfrmmain::showNotice);
  documentLoading_ = new DocumentLoading(
      [this](qint64 read, qint64 total) { workStatus_->showFileProgress(read, total); }, this);
  dropOverlay_ = new DropOverlay(centralWidget());
}

void Tfrmmain::FormCreate() {
  setAcceptDrops(true);
  // The editors take dragged text as editors do, but files go to the window.
  for (QAbstractScrollArea* editor : std::initializer_list<QAbstractScrollArea*>{syndtr1, redt1, pane_->plain()}) {
    for (QWidget* part : {static_cast<QWidget*>(editor), editor->viewport()}) {
      part->setAcceptDrops(true);
      part->installEventFilter(this);
    }
  }
  translation->navigateWithoutWaiting(translation->translator2Host());
  CurrentFile = programFolder_ + QStringLiteral("introduce.pdf");
  if (QFileInfo::exists(CurrentFile)) foxRsdk1->OpenFile(CurrentFile);
  translation->navigateWithoutWaiting(QUrl(QStringLiteral("about:blank")));
  syndtr1->clearAll();
  syndtr1->addLine(QStringLiteral("将PDF或者TXT，RTF文件拖到这里试试"));
  syndtr1->addLine(QString());
  syndtr1->addLine(QStringLiteral("拖动完毕记得执行：右键菜单-获得翻译"));
}

// --- web::TranslationHost ---------------------------------------------------

QString Tfrmmain::resultText() const { return syndtr1->textWithCrLf(); }

quint64 Tfrmmain::resultRevision() const { return syndtr1->revision(); }

// A command's result takes the editor: a job that showed its output there
// goes on without it, so that no document's text mixes into another's.
void Tfrmmain::clearResult() {
  releaseEditorFromJob();
  syndtr1->clearForNewResult();
}

void Tfrmmain::putResult(const QString& text) {
  releaseEditorFromJob();
  syndtr1->replaceAll(text);
}

bool Tfrmmain::loadResultLines(const QString& path, QString* error) {
  releaseEditorFromJob();
  // The document's text, read as the pane reads it, line by line.
  const DocumentLoading::Loaded loaded = documentLoading_->load(path, redt1->font(), error);
  if (!loaded.ok) return false;
  syndtr1->setText(loaded.rest ? documentLoading_->wholeText(loaded.rest) : loaded.plainText);
  return true;
}

void Tfrmmain::appendResult(const QString& text) { syndtr1->appendText(text); }

bool Tfrmmain::paneTextCached() const {
  // The text of a document just loaded was made with it, off this thread;
  // any edit since makes it anew.
  const QTextDocument* document = pane_->document();
  return paneTextCache_.document == document && paneTextCache_.revision == document->revision();
}

QString Tfrmmain::paneText() const {
  if (!paneTextCached()) return text::DocumentPlainText(*pane_->document());
  if (paneTextCache_.rest) {
    paneTextCache_.text = documentLoading_->wholeText(paneTextCache_.rest);
    paneTextCache_.rest.reset();
  }
  return paneTextCache_.text;
}

QString Tfrmmain::paneTextStart(qsizetype codePoints) const {
  // A start that decides what is sent serves while the rest is decoded.
  if (paneTextCached() && paneTextCache_.rest && text::CodePointCount(paneTextCache_.text) >= codePoints &&
      !text::IsBlank(paneTextCache_.text))
    return paneTextCache_.text;
  return paneText();
}

bool Tfrmmain::loadPane(const QString& path, QString* error) {
  QString text;
  // The text stays the pane's while its document is made and once it is
  // shown, until an edit.
  const auto shown = [this](const QTextDocument* document) {
    paneTextCache_.document = document;
    paneTextCache_.revision = document->revision();
  };
  DocumentLoading::Rest rest;
  if (!LoadIntoPane(*pane_, *documentLoading_, path, &text, &rest, error, shown)) return false;
  paneTextCache_.text = std::move(text);
  paneTextCache_.rest = std::move(rest);
  shown(pane_->document());
  return true;
}

void Tfrmmain::showDocumentTab(int index) { pgc1->setCurrentIndex(index); }

void Tfrmmain::showNotice(const QString& message) {
  messages::ShowMessage(this, QLatin1String(messages::kApplicationTitle), message);
}

bool Tfrmmain::openInViewer(const QString& path) {
  // A failed open leaves the viewer without the document it showed: what is
  // known beforehand is asked first, and a file that fails all the same
  // gives the viewer its document back.
  if (!foxRsdk1->OpenProblem(path).isEmpty()) return false;
  const QString previous = foxRsdk1->filePath();
  if (foxRsdk1->OpenFile(path)) return true;
  if (!previous.isEmpty()) foxRsdk1->OpenFile(previous);
  return false;
}

text::PdfTextSource& Tfrmmain::pdfSource() { return *pdfReading_; }

// --- pm1 ----------------------------------------------------------------------

void Tfrmmain::N5Click() { syndtr1->copy(); }
void Tfrmmain::N4Click() { syndtr1->paste(); }
void Tfrmmain::N2Click() { syndtr1->selectAll(); }
void Tfrmmain::N3Click() { syndtr1->clearAll(); }
void Tfrmmain::N18Click() { translation->N18Click(); }
void Tfrmmain::N17Click() { translation->N17Click(); }
void Tfrmmain::btn2Click() { translation->btn2Click(); }
void Tfrmmain::N6Click() { translation->N6Click(); }

// --- pm2 ----------------------------------------------------------------------

void Tfrmmain::N8Click() { pane_->copy(); }
void Tfrmmain::N9Click() { pane_->paste(); }
void Tfrmmain::N7Click() { pane_->selectAll(); }
void Tfrmmain::N20Click() { pane_->clear(); }

void Tfrmmain::N16Click() {
  try {
    // A TXT's text may still be on its way from the worker.
    const QString current = paneText();
    if (text::IsBlank(current)) return;
    const QString reflowed = text::ReflowText(current);
    if (pane_->showsPlain()) {
      pane_->showPlain(documentLoading_->plainDocument(reflowed, pane_->plain()->font()).release());
      paneTextCache_ = {pane_->document(), pane_->document()->revision(), reflowed, nullptr};
    } else {
      FillPaneWithText(*redt1, reflowed, [this] { documentLoading_->yieldOnce(); });
    }
  } catch (const web::Cancelled&) {
    // The window is closing.
  }
}

// --- whole document -------------------------------------------------------------

void Tfrmmain::wholeEnglishToChineseClick() { startWholeDocument(true); }

void Tfrmmain::wholeChineseToEnglishClick() { startWholeDocument(false); }

void Tfrmmain::startWholeDocument(bool englishToChinese) {
  const core::Direction direction =
      englishToChinese ? core::Direction::EnglishToChinese : core::Direction::ChineseToEnglish;
  jobWithSource_ = withSourceAction_->isChecked();
  jobs_->start({CurrentFile, direction, WholeDocumentService(direction, serverTakesDocuments_)});
}

void Tfrmmain::stopWholeDocumentClick() { jobs_->stop(); }

void Tfrmmain::retryFailedClick() { jobs_->retryFailed(); }

void Tfrmmain::retranslateClick() {
  jobWithSource_ = withSourceAction_->isChecked();
  jobs_->retranslate();
}

void Tfrmmain::stopWorkInFront() {
  // A command that waits for pages ends with their reading.
  if (pdfReading_->stopWaitedReading()) {
    statusBar()->showMessage(QStringLiteral("已停止读取PDF文字。"), kStatusMessageMs);
    return;
  }
  stopWholeDocumentClick();
}

// --- saving -------------------------------------------------------------------

void Tfrmmain::saveResultClick() {
  const QString suggested = text::DefaultResultPath(
      QFileInfo::exists(CurrentFile) ? CurrentFile : QString(), QDir::homePath());
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存译文"), suggested,
                                                    QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
  if (!path.isEmpty()) saveResultTo(path);
}

bool Tfrmmain::saveResultTo(const QString& path) {
  QString error;
  if (text::SaveTextWithCrLf(path, resultText(), &error)) {
    statusBar()->showMessage(QStringLiteral("已保存：") + QDir::toNativeSeparators(path), kStatusMessageMs);
    return true;
  }
  showNotice(error);
  return false;
}

void Tfrmmain::applyServiceSettings(const web::ServiceSettings& settings) {
  for (const char* name : {"NServerDocZh", "NServerDocEn", "NServerPaneZh", "NServerPaneEn"})
    if (QAction* entry = findChild<QAction*>(QLatin1String(name))) entry->setVisible(translation->hasServer());
  connect(translation, &web::Translation::outcomeReported, this,
          [this](const QString& message) { statusBar()->showMessage(message, kStatusMessageMs); });
  if (!settings.userFileProblem.isEmpty()) {
    const QString problem = settings.userFileProblem;
    QTimer::singleShot(0, this, [this, problem] { showNotice(problem); });
  }
}

void Tfrmmain::serverDocumentToChineseClick() { translation->documentToServer(web::Direction::EnglishToChinese); }
void Tfrmmain::serverDocumentToEnglishClick() { translation->documentToServer(web::Direction::ChineseToEnglish); }
void Tfrmmain::serverPaneToChineseClick() { translation->paneToServer(web::Direction::EnglishToChinese); }
void Tfrmmain::serverPaneToEnglishClick() { translation->paneToServer(web::Direction::ChineseToEnglish); }
void Tfrmmain::checkServicesClick() { translation->checkServices(); }

void Tfrmmain::N13Click() { translation->N13Click(); }
void Tfrmmain::N12Click() { translation->N12Click(); }
void Tfrmmain::N10Click() { translation->N10Click(); }
void Tfrmmain::N11Click() { translation->N11Click(); }
void Tfrmmain::N14Click() { translation->N14Click(); }

// --- document intake ----------------------------------------------------------

void Tfrmmain::foxRsdk1OpenDocument(const QString& FilePath) {
  const bool taken = !translation->isBusy();
  translation->foxRsdk1OpenDocument(FilePath);
  if (taken) offerKeptJob(FilePath);
}

void Tfrmmain::dragEnterEvent(QDragEnterEvent* event) {
  draggedFiles_ = LocalFiles(event->mimeData());
  if (draggedFiles_.isEmpty() || !AcceptAsCopy(event)) {
    draggedFiles_.clear();
    event->ignore();
    return;
  }
  dropOverlay_->showFor(QFileInfo(draggedFiles_.first()).fileName());
}

void Tfrmmain::dragLeaveEvent(QDragLeaveEvent* event) {
  dropOverlay_->hide();
  draggedFiles_.clear();
  QMainWindow::dragLeaveEvent(event);
}

void Tfrmmain::dragMoveEvent(QDragMoveEvent* event) {
  if (draggedFiles_.isEmpty())
    event->ignore();
  else
    AcceptAsCopy(event);
}

void Tfrmmain::dropEvent(QDropEvent* event) {
  dropOverlay_->hide();
  // The files are those of the drag that entered. Asking the source again
  // at the drop froze the window for 5 s under X with sources that cannot
  // hand their data over twice (Qt waits that long for an answer).
  QStringList paths = draggedFiles_;
  if (paths.isEmpty()) paths = LocalFiles(event->mimeData());
  draggedFiles_.clear();
  if (paths.isEmpty() || !AcceptAsCopy(event)) return;
  // The drop is answered first; the submission waits for pages afterwards.
  QMetaObject::invokeMethod(this, [this, paths] { openFiles(paths); }, Qt::QueuedConnection);
}

bool Tfrmmain::eventFilter(QObject* watched, QEvent* event) {
  // The editors take Esc for themselves; while work it stops is in front, it stops the work.
  if (event->type() == QEvent::ShortcutOverride &&
      (jobs_->isRunning() || pdfReading_->isWaiting()) &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    stopWorkInFront();
    event->accept();
    return true;
  }
  // A file dragged over an editor is the window's drop. A drag that entered
  // with files is not asked for its data again (see dropEvent).
  const bool knownFileDrag = !draggedFiles_.isEmpty() &&
                             (event->type() == QEvent::DragMove || event->type() == QEvent::Drop);
  if (knownFileDrag || IsFileDrag(event)) {
    if (event->type() == QEvent::DragEnter) dragEnterEvent(static_cast<QDragEnterEvent*>(event));
    if (event->type() == QEvent::DragMove) dragMoveEvent(static_cast<QDragMoveEvent*>(event));
    if (event->type() == QEvent::Drop) dropEvent(static_cast<QDropEvent*>(event));
    return true;
  }
  if (event->type() == QEvent::DragLeave) {
    dropOverlay_->hide();
    draggedFiles_.clear();
  }
  return QMainWindow::eventFilter(watched, event);
}

void Tfrmmain::closeEvent(QCloseEvent* event) {
  if (offer_) offer_->close();
  pdfReading_->stop();
  documentLoading_->stop();
  translation->shutdown();
  QMainWindow::closeEvent(event);
}

std::unique_ptr<QWidget> CreateMainWindow(const QString& programFolder) {
  return std::make_unique<Tfrmmain>(programFolder);
}

void Tfrmmain::openFiles(const QStringList& paths) {
  // A drop refused (a command still waits) opens nothing, so offers nothing.
  const bool taken = !paths.isEmpty() && !translation->isBusy();
  translation->dropFiles(paths);
  if (taken) offerKeptJob(paths.first());
}

void DropFilesOn(QWidget& mainWindow, const QStringList& paths) {
  if (auto* window = qobject_cast<Tfrmmain*>(&mainWindow)) window->openFiles(paths);
}

void ShowStatusMessage(QWidget& mainWindow, const QString& message) {
  if (auto* window = qobject_cast<QMainWindow*>(&mainWindow)) window->statusBar()->showMessage(message, kStartupNoteMs);
}

}  // namespace ui
