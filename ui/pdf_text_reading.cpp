/*
 * Turns the viewer's asynchronous page reading into blocking calls that keep the event loop
 * running. pageCount() must come first: it resets the per-reading state and starts the viewer.
 * Each pageText() then polls the viewer and, while its page is pending, sits in a local event loop
 * until progress or a stop request wakes it. Pages read feed a tally, which endOfReading() turns
 * into one notice.
 */
#include "ui/pdf_text_reading.h"

#include <QEventLoop>
#include <QScopedValueRollback>

#include "viewer/viewer.h"
#include "web/page_driver.h"

namespace ui {

QString ReadingCutMessage(const QString& end, int pageCount, int pagesRead) {
  if (end == u"pages")
    return QStringLiteral("这个PDF有 %1 页，超出读取限度，只读取了前 %2 页的文字。").arg(pageCount).arg(pagesRead);
  if (end == u"time")
    return QStringLiteral("读取PDF文字的时间超出限度，已停止，只读取了前 %1 页的文字。").arg(pagesRead);
  if (end == u"failed")
    return QStringLiteral("读取PDF文字时出错（文件损坏或内容超出内存限度），只读取了前 %1 页的文字。").arg(pagesRead);
  // Any other reason gives an empty string, which tellEnd() takes as nothing to say.
  return {};
}

QString NoTextMessage(int looked, int recognised) {
  if (recognised > 0)
    return QStringLiteral("这个PDF没有可以读取的文字（查看了 %1 页，其中 %2 页经过文字识别）。").arg(looked).arg(recognised);
  return QStringLiteral("这个PDF没有可以读取的文字（查看了 %1 页）。").arg(looked);
}

PdfTextReading::PdfTextReading(viewer::TFoxitReaderSDK& viewer, Progress progress, QObject* parent)
    : QObject(parent), viewer_(viewer), progress_(std::move(progress)) {}

QString PdfTextReading::filePath() { return viewer_.filePath(); }

int PdfTextReading::pageCount() {
  pages_ = viewer_.pageCount();
  endTold_ = false;
  // A document's notices are told once, not again at each drop of it.
  const QString path = viewer_.filePath();
  // noticesTold_ is a position in the viewer's notice list, so it goes back to 0 only for another
  // path.
  if (path != noticesPath_) noticesTold_ = 0;
  noticesPath_ = path;
  tally_ = Tally{.reading = true};
  if (pages_ > 0) viewer_.StartTextReading();
  return pages_;
}

QString PdfTextReading::pageText(int pageIndex) {
  using State = viewer::TFoxitReaderSDK::PageTextState;
  for (;;) {
    if (stopped_) throw web::Cancelled();
    if (waitStopAsked_) {
      // Cleared before the throw, so that the next page asked for can wait again; stopped_ is
      // never cleared and ends every later call too.
      waitStopAsked_ = false;
      throw web::Stopped();
    }
    const State state = viewer_.PageTextIfRead(pageIndex);
    tellNotices(state.notices);
    if (state.kind == State::Read) {
      tallyPage(pageIndex, state);
      if (progress_) progress_(pageIndex + 1, pages_, false);
      return state.text;
    }
    if (state.kind == State::Ended) {
      // With pages asked for in order, the index equals the pages already read: an end met at
      // index 5 reports 5 pages.
      tellEnd(state.end, pageIndex);
      return QString();
    }
    // Until the reader has more to say, or the window closes.
    QEventLoop loop;
    connect(&viewer_, &viewer::TFoxitReaderSDK::OnTextReadingProgress, &loop, &QEventLoop::quit);
    connect(this, &PdfTextReading::stopRequested, &loop, &QEventLoop::quit);
    if (progress_) progress_(pageIndex + 1, pages_, state.recognising);
    // Restored on each pass, even when an exception leaves the loop, so isWaiting() is true only
    // while the loop runs.
    const QScopedValueRollback waiting(waiting_, true);
    loop.exec();
  }
}

bool PdfTextReading::stopWaitedReading() {
  if (!waiting_ || waitStopAsked_) return false;
  waitStopAsked_ = true;
  viewer_.StopTextReading();
  emit stopRequested();
  return true;
}

void PdfTextReading::tellEnd(const QString& end, int pagesRead) {
  if (endTold_) return;
  endTold_ = true;
  const QString message = ReadingCutMessage(end, pages_, pagesRead);
  if (!message.isEmpty()) emit noticeDue(message);
}

// With 2 told and a list of 3, only the third is emitted.
void PdfTextReading::tellNotices(const QStringList& notices) {
  while (noticesTold_ < notices.size()) emit noticeDue(notices.at(noticesTold_++));
}

void PdfTextReading::tallyPage(int pageIndex, const viewer::TFoxitReaderSDK::PageTextState& state) {
  ++tally_.looked;
  if (state.recognised) ++tally_.recognised;
  if (!text::IsBlank(state.text)) tally_.anyText = true;
  if (!state.unreadable.isEmpty())
    tally_.unreadable.append(QStringLiteral("第 %1 页无法识别：%2").arg(pageIndex + 1).arg(state.unreadable));
}

void PdfTextReading::endOfReading() {
  if (!tally_.reading) return;
  QStringList said;
  if (!tally_.anyText) said.append(NoTextMessage(tally_.looked, tally_.recognised));
  said.append(tally_.unreadable);
  // Reset before the signal, so a slot that calls back in here finds no reading and repeats
  // nothing.
  tally_ = Tally{};
  if (!said.isEmpty()) emit noticeDue(said.join(u'\n'));
}

void PdfTextReading::member18(bool value) { viewer_.member18(value); }
void PdfTextReading::member17(bool value) { viewer_.member17(value); }

void PdfTextReading::stop() {
  stopped_ = true;
  emit stopRequested();
}

}  // namespace ui
