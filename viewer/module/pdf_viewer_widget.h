#pragma once
// The PDF viewer's widget: a tool bar (open, previous/next page, "N / M",
// zoom out/in, fit width) over a continuously scrolling page view.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

#include "budgeted_pdf_view.h"
#include "page_size_preload.h"
#include "reading/page_text_reader.h"

class QAction;
class QLabel;
class QPdfDocument;

namespace viewer::module {

class PdfViewerWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PdfViewerWidget(QWidget* parent = nullptr);
  ~PdfViewerWidget() override;

  // Shows the file as the current document. On failure nothing is open
  // afterwards and *error says why.
  bool openDocument(const QString& path, const QString& password, QString* error);
  // Why openDocument would fail for the file, as far as that is known
  // without opening it (missing, not a regular file, empty); empty when it
  // may open. The current document is left alone.
  QString openProblem(const QString& path, const QString& password) const;
  void closeDocument();

  // Absolute path of the current document; empty while none is open.
  QString filePath() const;
  int pageCount() const;
  int currentPage() const;
  // The plain text of a page; nothing when the index is out of range.
  // The reader's text of the page, waited for; the view's engine answers
  // for a page that reading stopped before.
  std::optional<QString> pageText(int pageIndex);
  // Reads the current document's page texts apart from the window (opening
  // a document starts it); false while no document is open. After a reading
  // that was stopped, it starts anew; one that failed or ran out of a budget
  // is kept as it ended until another file is opened (it would end the same
  // way again), also when the same unchanged file is opened again.
  bool startTextReading();
  // Stops the reading that goes on (the user's Esc); false when none was.
  bool stopTextReading();
  const reading::PageTextReader& textReader() const { return textReader_; }
  void awaitPageText(int pageIndex) { textReader_.awaitPage(pageIndex); }

 public slots:
  // The open button: asks for a file and opens it as the user's choice.
  void chooseAndOpen();
  // Opens a file the user chose; raises documentOpenedByUser on success and
  // tells the user when the file cannot be opened.
  void openChosenFile(const QString& path);
  void previousPage();
  void nextPage();
  void goToPage(int pageIndex);
  void zoomIn();
  void zoomOut();
  void fitWidth();

 signals:
  void documentOpenedByUser(const QString& filePath);

 private:
  QWidget* buildToolBar();
  void updateControls();
  void setZoom(double factor);
  // Gives the view the open document, whose page sizes are then cheap to read.
  void showLaidOut();
  // A page the reader could not read within its budget is not drawn either.
  void refusePageOverReadingBudget();

  QPdfDocument* document_;
  BudgetedPdfView* view_;
  QLabel* pageLabel_ = nullptr;
  QAction* previousAction_ = nullptr;
  QAction* nextAction_ = nullptr;
  QList<QAction*> documentActions_;  // useful only while a document is open
  QString filePath_;
  QString password_;  // for the page-text reader, which opens the file itself
  // The file as the reader found it: a reading that gave up on a file is
  // not begun again while the file is the same.
  struct FileVersion {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    static FileVersion Of(const QString& absolutePath);
    bool operator==(const FileVersion&) const = default;
  };
  // Whether the reader's last reading was of this file and gave up on it.
  bool readingGaveUpOn(const FileVersion& file) const;
  void startReader(const FileVersion& file, const QString& password);
  FileVersion readerFile_;
  reading::PageTextReader textReader_;
  PageSizePreload pageSizes_;
  QString lastFolder_;
  bool opening_ = false;
};

}  // namespace viewer::module
