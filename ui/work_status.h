#pragma once
// Feedback on long work in the window's status line: what is happening and
// for how long, with a busy cursor while a page is waited for.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QLabel;
class QStatusBar;

namespace ui {

class WorkStatus : public QObject {
  Q_OBJECT
 public:
  explicit WorkStatus(QStatusBar* bar);
  ~WorkStatus() override;

  QString text() const;
  // The whole-document job's own line, kept apart from a command's steps:
  // a command that runs meanwhile neither hides nor clears it.
  QString jobText() const;
  bool awaitingResult() const { return awaiting_; }

 public slots:
  void setBusy(bool busy);
  // The current step, e.g. "正在等待译文…"; shown with the seconds it has taken.
  void setStep(const QString& step);
  // After a command: the page works on the translation and the collector has
  // yet to bring it; shown with its seconds, without a busy cursor.
  void setAwaitingResult(bool awaiting);
  // Reading page `page` of `pages` of a PDF; shown at once.
  // "Recognising" when the page has no text layer and is read by OCR.
  void showPageProgress(int page, int pages, bool recognising = false);
  // Reading a document file: `read` bytes of `total` so far.
  void showFileProgress(qint64 read, qint64 total);
  void setJobStatus(const QString& line);

 signals:
  // Each new text of the line, as it is set (a step may last less than a
  // repaint, so watching the label would miss it).
  void textChanged(const QString& text);

 private:
  void setText(const QString& text);
  void refresh();
  void showReading(const QString& what);

  QLabel* label_;
  QLabel* jobLabel_;
  QTimer ticker_;
  QElapsedTimer stepClock_;
  QString step_;
  bool busy_ = false;
  bool awaiting_ = false;
};

}  // namespace ui
