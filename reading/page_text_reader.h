#pragma once
// Reads a document's page texts in the page-text reader process, page after
// page, while the window goes on. Stopping kills the process at once; the
// process has a page, memory and time budget, so that a hostile file ends
// in a reason, not in a frozen or exhausted program.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <optional>

#include "reading/page_paragraph.h"

namespace reading {

class PageTextReader : public QObject {
  Q_OBJECT
 public:
  // Why reading ended; Running while it goes on.
  enum class End { Running, Done, PageBudget, TimeBudget, Failed, NotStarted };

  explicit PageTextReader(QObject* parent = nullptr);
  // With another reader program, one that speaks page_text_protocol.h.
  explicit PageTextReader(QString program, QObject* parent = nullptr);
  ~PageTextReader() override;

  // Starts reading the file (anew); an earlier reading is stopped. The reader
  // begins while the view still opens the file; confirmPageCount() then gives
  // it the view's page count, so that page numbers agree with what the view
  // shows.
  void start(const QString& path, const QString& password);
  void confirmPageCount(int viewPageCount);
  // In place of confirmPageCount when no view shows the file (whole-document
  // reading, the command line): the reader's own page count holds.
  void readWithoutView();
  // Whether the readings started from now on hand out each page's
  // paragraphs too; off by default, as they cost the reader a second pass
  // over each page.
  void setParagraphsWanted(bool wanted) { paragraphsWanted_ = wanted; }
  // The reader's processor budget for the next start, in place of its own.
  void setCpuBudgetSeconds(double seconds) { cpuBudgetSeconds_ = seconds; }
  // Kills the process; what was read stays until the next start.
  void stop();
  bool isStarted() const { return started_; }

  int pageCount() const { return pageCount_; }
  int pagesRead() const { return int(pages_.size()); }
  End end() const { return end_; }
  // Reading ended on the first page not read: its memory or its time ran out
  // there (not the document's budgets as a whole).
  bool endedOverOnePage() const { return onePageOverBudget_; }
  // The page's text once read; nothing while it is still to come.
  std::optional<QString> page(int index) const;
  // Waits, without the event loop, until the page is read or reading ended.
  std::optional<QString> waitForPage(int index);
  // Someone waits for this page. The reader has its full share of the cores
  // while a page is waited for; once the pages waited for are in and no
  // other is asked for, it reads on in the background, so that the window
  // and the translator's page, which come next, are not slowed by it.
  void awaitPage(int index);
  // The page's paragraphs once the page is read, when they were wanted; a
  // page recognised from a scan has those recognition found.
  PageParagraphs paragraphs(int index) const { return paragraphs_.value(index); }
  // The page being recognised as a scanned page, or -1.
  int recognisingPage() const { return recognisingPage_; }
  // Whether the page's text, once read, came from recognising it as a scan.
  bool recognised(int index) const { return recognised_.contains(index); }
  // Why the page could not be recognised; empty when it could or need not be.
  QString unreadable(int index) const { return unreadable_.value(index); }
  // Messages for the user that reading brought, oldest first.
  const QStringList& notices() const { return notices_; }

 signals:
  // Pages arrived or reading ended.
  void progressed();

 private:
  void takeOutput();
  // Parses one complete record at the start of buffer_; false when
  // incomplete, or when the reading ended. A record whose length, count or
  // page number is out of place ends the reading as failed: nothing the
  // reader says is trusted.
  bool takeRecord();
  bool takeTextRecord(const QList<QByteArray>& fields, qsizetype lineEnd);
  bool takeShortRecord(const QList<QByteArray>& fields, qsizetype lineEnd);
  bool refuse();
  bool takeParagraphs(int page, const QByteArray& lines);
  void finish(End end);
  void readOnInBackground();

  const QString program_;
  QProcess process_;
  QTimer timeBudget_;
  QTimer backgroundSoon_;
  int awaited_ = -1;  // the furthest page waited for and not yet read
  QByteArray buffer_;
  QStringList pages_;
  QStringList notices_;
  QSet<int> recognised_;
  QHash<int, QString> unreadable_;
  QHash<int, PageParagraphs> paragraphs_;
  bool paragraphsWanted_ = false;
  double cpuBudgetSeconds_ = 0;  // 0: the reader's own
  int pageCount_ = -1;
  int confirmedPageCount_ = -1;  // the view's, once given
  int recognisingPage_ = -1;
  End end_ = End::NotStarted;
  bool onePageOverBudget_ = false;
  bool started_ = false;
};

// Where the reader program lies: beside this module.
QString PageTextReaderProgram();

}  // namespace reading
