#pragma once
// The main window `frmmain`: the document on the left (PDF viewer or
// rich-text pane), the result editor on the right with the hidden browser
// beneath it, and every command in two context menus.

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "ui/document_loading.h"
#include "web/translation_host.h"

class QAction;
class QLabel;
class QMessageBox;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextDocument;
class QTextEdit;
class QWebEngineView;
class QWidget;

namespace viewer {
class TFoxitReaderSDK;
}
namespace web {
class Translation;
struct ServiceSettings;
}

namespace ui {

class BilingualExportRun;
class DocumentJobs;
class DropOverlay;
class PaneViews;
class PdfTextReading;
class ResultEditor;
class WorkStatus;

class Tfrmmain : public QMainWindow, public web::TranslationHost {
  Q_OBJECT
 public:
  // `programFolder` ends with a separator; "introduce.pdf" is looked up there.
  explicit Tfrmmain(const QString& programFolder, QWidget* parent = nullptr);
  ~Tfrmmain() override;

  // web::TranslationHost
  QString resultText() const override;
  quint64 resultRevision() const override;
  void clearResult() override;
  void putResult(const QString& text) override;
  bool loadResultLines(const QString& path, QString* error) override;
  void appendResult(const QString& text) override;
  QString paneText() const override;
  QString paneTextStart(qsizetype codePoints) const override;
  bool loadPane(const QString& path, QString* error) override;
  void showDocumentTab(int index) override;
  void showNotice(const QString& message) override;
  bool openInViewer(const QString& path) override;
  text::PdfTextSource& pdfSource() override;
  QString currentFile() const override { return CurrentFile; }
  void setCurrentFile(const QString& path) override { CurrentFile = path; }
  std::uint8_t activeTranslator() const override { return ActiveTranslator; }
  void setActiveTranslator(std::uint8_t translator) override { ActiveTranslator = translator; }

 public slots:
  // pm1: result editor, top panel and label.
  void N5Click();
  void N4Click();
  void N2Click();
  void N3Click();
  void N18Click();
  void N17Click();
  void btn2Click();
  void N6Click();
  // pm2: rich-text pane.
  void N8Click();
  void N9Click();
  void N7Click();
  void N20Click();
  void N16Click();
  void N13Click();
  void N12Click();
  void N10Click();
  void N11Click();
  void N14Click();
  // Translator 4, the translation server (shown only when configured).
  void serverDocumentToChineseClick();
  void serverDocumentToEnglishClick();
  void serverPaneToChineseClick();
  void serverPaneToEnglishClick();
  // "检查翻译服务": the check's report goes into the result editor.
  void checkServicesClick();
  // Whole-document translation.
  void wholeEnglishToChineseClick();
  void wholeChineseToEnglishClick();
  void stopWholeDocumentClick();
  // "重试失败的段落": only the paragraphs whose parts failed go out again.
  void retryFailedClick();
  // "重新翻译": the last job's document again, nothing taken from the memory.
  void retranslateClick();
  // "导出双语PDF…": asks where, then writes the bilingual PDF.
  void exportBilingualClick();
  // Writes the bilingual PDF of the current document's translation to `path`
  // (off the window's thread); false when there is none to write.
  bool exportBilingualTo(const QString& path);
  // Esc: stops the long work in front, the reading of a PDF's pages that a
  // command waits for, else a whole-document translation.
  void stopWorkInFront();
  // "保存译文…": asks where, then writes the result editor's text.
  void saveResultClick();
  // Writes the result editor's text to `path`; a failure is shown as a notice.
  bool saveResultTo(const QString& path);

  // Files handed to the program: taken as a drop on the window.
  void openFiles(const QStringList& paths);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildComponents();
  void buildMenus();
  void FormCreate();
  void foxRsdk1OpenDocument(const QString& FilePath);
  void buildFeedback();
  // The server's entries when the user's file names a server; a bad file is
  // reported once the window is up.
  void applyServiceSettings(const web::ServiceSettings& settings);
  void buildWholeDocumentActions();
  void buildDocumentJobs(const web::ServiceSettings& settings);
  void startWholeDocument(bool englishToChinese);
  // The job's output goes to the result editor until a command takes it.
  void takeEditorForJob();
  void releaseEditorFromJob();
  void updateJobEntries();
  bool canExportBilingual() const;
  // A document dropped or opened whose job the memory keeps: offered again.
  void offerKeptJob(const QString& path);

  const QString programFolder_;
  QString CurrentFile;
  std::uint8_t ActiveTranslator = 0;

  QWidget* pnl1 = nullptr;
  QLabel* lbl1 = nullptr;
  QSplitter* spl1 = nullptr;
  QTabWidget* pgc1 = nullptr;
  QWidget* ts1 = nullptr;
  QWidget* ts2 = nullptr;
  QTextEdit* redt1 = nullptr;
  // redt1 and the plain-text view of TXT documents; the pane is the one shown.
  PaneViews* pane_ = nullptr;
  QWebEngineView* wb1 = nullptr;
  ResultEditor* syndtr1 = nullptr;
  QPushButton* btn2 = nullptr;
  QMenu* pm1 = nullptr;
  QMenu* pm2 = nullptr;
  viewer::TFoxitReaderSDK* foxRsdk1 = nullptr;
  web::Translation* translation = nullptr;
  PdfTextReading* pdfReading_ = nullptr;
  DocumentLoading* documentLoading_ = nullptr;
  // The pane's text as loaded, while its document is unchanged: of a large
  // TXT first its start, and the rest that makes it whole.
  struct PaneTextCache {
    const QTextDocument* document = nullptr;
    int revision = -1;
    QString text;
    DocumentLoading::Rest rest;
  };
  mutable PaneTextCache paneTextCache_;
  bool paneTextCached() const;
  WorkStatus* workStatus_ = nullptr;
  DropOverlay* dropOverlay_ = nullptr;
  QAction* withSourceAction_ = nullptr;
  QAction* retryFailedAction_ = nullptr;
  QAction* retranslateAction_ = nullptr;
  QAction* exportBilingualAction_ = nullptr;
  DocumentJobs* jobs_ = nullptr;
  BilingualExportRun* bilingualExport_ = nullptr;
  // The documents go to the translation server (the user's file says so).
  bool serverTakesDocuments_ = false;
  // The result editor shows the job's output; a command's result ends that.
  bool editorShowsJob_ = false;
  // The job's output has each source paragraph above its translation.
  bool jobWithSource_ = false;
  QPointer<QMessageBox> offer_;
  // The files of the drag that is over the window, from its entry.
  QStringList draggedFiles_;
};

}  // namespace ui
