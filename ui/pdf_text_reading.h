#pragma once
// The window's PDF text source: page texts come from the viewer's reader
// process while the window's event loop goes on, so that reading a long or
// hostile PDF never freezes the window. Each page read is reported; a reading
// cut short by its budget is told once; stop() ends every wait at once. When
// a reading is over, one notice names the pages that recognition could not
// read, and says so when the pages looked at held no text at all.

#include <QObject>
#include <functional>

#include "text/text.h"
#include "viewer/foxit_reader_sdk.h"

namespace ui {

class PdfTextReading : public QObject, public text::PdfTextSource {
  Q_OBJECT
 public:
  using Progress = std::function<void(int page, int pages, bool recognising)>;
  PdfTextReading(viewer::TFoxitReaderSDK& viewer, Progress progress, QObject* parent = nullptr);

  QString filePath() override;
  // Also starts the reading of the pages.
  int pageCount() override;
  // Waits (with the event loop running) until the page has been read; an
  // empty text for a page that reading stopped before. Throws web::Cancelled
  // once stop() was called, web::Stopped when stopWaitedReading() ended
  // this wait.
  QString pageText(int pageIndex) override;
  void member18(bool value) override;
  void member17(bool value) override;
  void endOfReading() override;

  // The window is closing.
  void stop();
  // The user's Esc: the reading a page is waited for stops, and so does the
  // command that waits. False when no page is waited for.
  bool stopWaitedReading();
  bool isWaiting() const { return waiting_; }

 signals:
  // Reading stopped at a budget before every page was read, or the reader
  // has something to tell (e.g. recognition data missing); each told once.
  void noticeDue(const QString& message);
  void stopRequested();

 private:
  void tellEnd(const QString& end, int pagesRead);
  void tellNotices(const QStringList& notices);
  void tallyPage(int pageIndex, const viewer::TFoxitReaderSDK::PageTextState& state);

  viewer::TFoxitReaderSDK& viewer_;
  Progress progress_;
  int pages_ = 0;
  bool stopped_ = false;
  bool waiting_ = false;         // in pageText(), for a page still to come
  bool waitStopAsked_ = false;  // by stopWaitedReading(), for this wait
  bool endTold_ = false;
  qsizetype noticesTold_ = 0;
  QString noticesPath_;
  // What this reading (since pageCount()) saw of the pages.
  struct Tally {
    bool reading = false;
    int looked = 0;
    int recognised = 0;
    bool anyText = false;
    QStringList unreadable;  // "第 N 页无法识别：<why>"
  } tally_;
};

// What is said when the pages looked at held no text (`looked` pages, of
// which `recognised` were recognised as scans).
QString NoTextMessage(int looked, int recognised);

// What the user is told when reading ended early for this reason.
QString ReadingCutMessage(const QString& end, int pageCount, int pagesRead);

}  // namespace ui
