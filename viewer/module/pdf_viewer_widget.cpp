#include "pdf_viewer_widget.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSelection>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "reading/page_text.h"

namespace viewer::module {
namespace {

constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;
// Up to this many pages the sizes are read at once, in a few milliseconds;
// a longer document is shown once they were read apart from the window.
constexpr int kPagesLaidOutAtOnce = 50;

QString LoadErrorText(QPdfDocument::Error error, const QString& path) {
  const QString file = QDir::toNativeSeparators(path);
  switch (error) {
    case QPdfDocument::Error::FileNotFound:
      return QStringLiteral("文件不存在：%1").arg(file);
    case QPdfDocument::Error::InvalidFileFormat:
      return QStringLiteral("不是有效的PDF文件：%1").arg(file);
    case QPdfDocument::Error::IncorrectPassword:
      return QStringLiteral("PDF文件已加密，密码不正确：%1").arg(file);
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return QStringLiteral("不支持该PDF文件的加密方式：%1").arg(file);
    default:
      return QStringLiteral("无法打开PDF文件：%1").arg(file);
  }
}

// Only a regular file is handed to the engine and the reader: a FIFO or a
// device would hold them in their first read for as long as nothing is
// written to it, or for good.
QString FileProblem(const QString& absolute) {
  const QFileInfo info(absolute);
  if (!info.exists()) return LoadErrorText(QPdfDocument::Error::FileNotFound, absolute);
  if (!info.isFile()) return QStringLiteral("不是普通文件，无法作为PDF打开：%1").arg(QDir::toNativeSeparators(absolute));
  return {};
}

QString AbsolutePath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The reading failed or ran out of a budget: read again, the file would
// cost as much and end the same way.
bool GaveUp(reading::PageTextReader::End end) {
  return end == reading::PageTextReader::End::Failed || end == reading::PageTextReader::End::TimeBudget ||
         end == reading::PageTextReader::End::PageBudget;
}

}  // namespace

PdfViewerWidget::PdfViewerWidget(QWidget* parent)
    : QWidget(parent), document_(new QPdfDocument(this)), view_(new BudgetedPdfView(this)) {
  view_->setObjectName(QStringLiteral("pdfView"));
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  view_->setDocument(document_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildToolBar());
  layout->addWidget(view_, 1);

  connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &PdfViewerWidget::updateControls);
  connect(document_, &QPdfDocument::pageCountChanged, this, &PdfViewerWidget::updateControls);
  connect(&pageSizes_, &PageSizePreload::ready, this, &PdfViewerWidget::showLaidOut);
  connect(&textReader_, &reading::PageTextReader::progressed, this, &PdfViewerWidget::refusePageOverReadingBudget);
  updateControls();
}

PdfViewerWidget::~PdfViewerWidget() {
  // The children outlive this part of the object: they must neither call
  // back into it nor show a document that is going away.
  pageSizes_.cancel();
  document_->disconnect(this);
  view_->pageNavigator()->disconnect(this);
  view_->setDocument(nullptr);
}

QWidget* PdfViewerWidget::buildToolBar() {
  auto* toolBar = new QToolBar(this);
  toolBar->setObjectName(QStringLiteral("viewerToolBar"));
  auto add = [this, toolBar](const QString& name, const QString& text, const QString& tip, void (PdfViewerWidget::*slot)()) {
    auto* action = toolBar->addAction(text, this, slot);
    action->setObjectName(name + QStringLiteral("Action"));
    action->setToolTip(tip);
    toolBar->widgetForAction(action)->setObjectName(name + QStringLiteral("Button"));
    return action;
  };
  add(QStringLiteral("open"), QStringLiteral("打开"), QStringLiteral("打开PDF文件"), &PdfViewerWidget::chooseAndOpen);
  toolBar->addSeparator();
  previousAction_ = add(QStringLiteral("previousPage"), QStringLiteral("上一页"), QStringLiteral("上一页"),
                        &PdfViewerWidget::previousPage);
  pageLabel_ = new QLabel(toolBar);
  pageLabel_->setObjectName(QStringLiteral("pageLabel"));
  pageLabel_->setContentsMargins(6, 0, 6, 0);
  toolBar->addWidget(pageLabel_);
  nextAction_ = add(QStringLiteral("nextPage"), QStringLiteral("下一页"), QStringLiteral("下一页"),
                    &PdfViewerWidget::nextPage);
  toolBar->addSeparator();
  documentActions_ = {
      add(QStringLiteral("zoomOut"), QStringLiteral("缩小"), QStringLiteral("缩小"), &PdfViewerWidget::zoomOut),
      add(QStringLiteral("zoomIn"), QStringLiteral("放大"), QStringLiteral("放大"), &PdfViewerWidget::zoomIn),
      add(QStringLiteral("fitWidth"), QStringLiteral("适合宽度"), QStringLiteral("按窗口宽度显示页面"),
          &PdfViewerWidget::fitWidth),
  };
  return toolBar;
}

bool PdfViewerWidget::openDocument(const QString& path, const QString& password, QString* error) {
  // The window paints while a file is opened apart; nothing may open another
  // file meanwhile.
  if (opening_) {
    if (error) *error = QStringLiteral("正在打开另一个文件，请稍候再试");
    return false;
  }
  const QScopedValueRollback busy(opening_, true);
  closeDocument();
  if (path.isEmpty()) {
    if (error) *error = QStringLiteral("文件名为空");
    return false;
  }
  const QString absolute = AbsolutePath(path);
  if (const QString problem = FileProblem(absolute); !problem.isEmpty()) {
    if (error) *error = problem;
    return false;
  }
  document_->setPassword(password);
  // The view lays every page out again on each step of a load (a 2400-page
  // document: tens of milliseconds each); it sees only the loaded document.
  view_->setDocument(nullptr);
  // An opened document is read to be translated: the reader starts at once,
  // on the other core, while the view opens the file here. The same file
  // opened again after its reading gave up keeps what was read then.
  const FileVersion file = FileVersion::Of(absolute);
  const bool readBefore = readingGaveUpOn(file);
  if (!readBefore) startReader(file, password);
  // The engine reads every page's resources as it opens a file; it does so
  // apart first, within the drawing's budgets, and only then here.
  const QString overBudget = view_->drawFromOnceOpened(absolute, password);
  if (!overBudget.isEmpty()) {
    view_->setDocument(document_);
    if (error) *error = overBudget;
    closeDocument();
    return false;
  }
  const QPdfDocument::Error result = document_->load(absolute);
  if (result != QPdfDocument::Error::None || document_->status() != QPdfDocument::Status::Ready) {
    view_->setDocument(document_);
    if (error) *error = LoadErrorText(result, absolute);
    closeDocument();
    return false;
  }
  filePath_ = absolute;
  password_ = password;
  if (readBefore)
    refusePageOverReadingBudget();
  else
    textReader_.confirmPageCount(pageCount());
  lastFolder_ = QFileInfo(absolute).absolutePath();
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  goToPage(0);
  if (document_->pageCount() <= kPagesLaidOutAtOnce)
    showLaidOut();
  else if (!pageSizes_.start(*document_))
    view_->showNoPages(QStringLiteral("这个PDF有 %1 页，超过可以显示的 %2 页，页面不显示。")
                           .arg(document_->pageCount())
                           .arg(kLaidOutPageBudget));
  updateControls();
  return true;
}

QString PdfViewerWidget::openProblem(const QString& path, const QString& /*password*/) const {
  if (path.isEmpty()) return QStringLiteral("文件名为空");
  const QString absolute = AbsolutePath(path);
  if (const QString problem = FileProblem(absolute); !problem.isEmpty()) return problem;
  // Only what is known without the engine, which opens a file within the
  // drawing's budgets first (see openDocument).
  if (QFileInfo(absolute).size() == 0) return QStringLiteral("文件是空的：%1").arg(QDir::toNativeSeparators(absolute));
  return {};
}

void PdfViewerWidget::showLaidOut() {
  view_->setDocument(document_);
  // A page chosen before the view had the document is where it opens.
  const int page = currentPage();
  view_->pageNavigator()->clear();
  goToPage(page);
}

void PdfViewerWidget::closeDocument() {
  textReader_.stop();
  view_->stopDrawing();
  pageSizes_.cancel();
  filePath_.clear();
  password_.clear();
  document_->close();
  document_->setPassword({});
  view_->pageNavigator()->clear();
  updateControls();
}

QString PdfViewerWidget::filePath() const { return filePath_; }

int PdfViewerWidget::pageCount() const { return filePath_.isEmpty() ? 0 : document_->pageCount(); }

int PdfViewerWidget::currentPage() const { return view_->pageNavigator()->currentPage(); }

bool PdfViewerWidget::startTextReading() {
  if (filePath_.isEmpty()) return false;
  const bool reading = textReader_.isStarted() && (textReader_.end() == reading::PageTextReader::End::Running ||
                                                   textReader_.end() == reading::PageTextReader::End::Done);
  const FileVersion file = FileVersion::Of(filePath_);
  if (!reading && !readingGaveUpOn(file)) {
    startReader(file, password_);
    textReader_.confirmPageCount(pageCount());
  }
  return true;
}

bool PdfViewerWidget::stopTextReading() {
  if (!textReader_.isStarted() || textReader_.end() != reading::PageTextReader::End::Running) return false;
  textReader_.stop();
  return true;
}

PdfViewerWidget::FileVersion PdfViewerWidget::FileVersion::Of(const QString& absolutePath) {
  const QFileInfo info(absolutePath);
  return {absolutePath, info.size(), info.lastModified()};
}

bool PdfViewerWidget::readingGaveUpOn(const FileVersion& file) const {
  return readerFile_ == file && GaveUp(textReader_.end());
}

void PdfViewerWidget::startReader(const FileVersion& file, const QString& password) {
  readerFile_ = file;
  textReader_.start(file.path, password);
}

std::optional<QString> PdfViewerWidget::pageText(int pageIndex) {
  if (pageIndex < 0 || pageIndex >= pageCount()) return std::nullopt;
  // Started once: a reading that ended early is not begun again for each page.
  if (!textReader_.isStarted()) startTextReading();
  if (auto text = textReader_.waitForPage(pageIndex)) return text;
  // The view's engine would run into the same page here, in the window.
  if (view_->isRefused(pageIndex)) return QString();
  return reading::PreparedPageText(document_->getAllText(pageIndex).text());
}

void PdfViewerWidget::refusePageOverReadingBudget() {
  if (!textReader_.endedOverOnePage()) return;
  const reading::PageTextReader::End end = textReader_.end();
  // Pages come in order: the first one missing is the one that ended it.
  const int page = textReader_.pagesRead();
  if (filePath_.isEmpty() || page >= pageCount()) return;
  view_->refusePage(page, end == reading::PageTextReader::End::TimeBudget
                              ? QStringLiteral("此页未显示：读取它的文字超过了时间限制。")
                              : QStringLiteral("此页未显示：读取它的文字时超出了内存限制，或使读取程序出错。"));
}

void PdfViewerWidget::chooseAndOpen() {
  QFileDialog dialog(this, QStringLiteral("打开PDF文件"), lastFolder_,
                     QStringLiteral("PDF文件 (*.pdf *.PDF);;所有文件 (*)"));
  dialog.setObjectName(QStringLiteral("openPdfDialog"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  openChosenFile(dialog.selectedFiles().constFirst());
}

void PdfViewerWidget::openChosenFile(const QString& path) {
  QString error;
  if (openDocument(path, {}, &error)) {
    emit documentOpenedByUser(filePath_);
    return;
  }
  QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), error);
}

void PdfViewerWidget::previousPage() { goToPage(currentPage() - 1); }

void PdfViewerWidget::nextPage() { goToPage(currentPage() + 1); }

void PdfViewerWidget::goToPage(int pageIndex) {
  if (pageIndex < 0 || pageIndex >= pageCount()) return;
  QPdfPageNavigator* navigator = view_->pageNavigator();
  navigator->jump(pageIndex, QPointF(), navigator->currentZoom());
  updateControls();
}

void PdfViewerWidget::zoomIn() { setZoom(view_->zoomFactor() * kZoomStep); }

void PdfViewerWidget::zoomOut() { setZoom(view_->zoomFactor() / kZoomStep); }

void PdfViewerWidget::setZoom(double factor) {
  view_->setZoomMode(QPdfView::ZoomMode::Custom);
  view_->setZoomFactor(std::clamp(factor, kMinZoom, kMaxZoom));
}

void PdfViewerWidget::fitWidth() { view_->setZoomMode(QPdfView::ZoomMode::FitToWidth); }

void PdfViewerWidget::updateControls() {
  const int count = pageCount();
  const int page = count > 0 ? std::clamp(currentPage(), 0, count - 1) + 1 : 0;
  pageLabel_->setText(QStringLiteral("%1 / %2").arg(page).arg(count));
  previousAction_->setEnabled(page > 1);
  nextAction_->setEnabled(page < count);
  for (QAction* action : std::as_const(documentActions_)) action->setEnabled(count > 0);
}

}  // namespace viewer::module
