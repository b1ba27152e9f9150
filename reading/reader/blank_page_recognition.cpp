#include "reading/reader/blank_page_recognition.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "reading/page_scan_protocol.h"
#include "reading/page_text_protocol.h"
#include "reading/reader/poppler_text_document.h"
#include "reading/reader/recognised_paragraphs.h"
#include "reading/reader_process.h"
#include "reading/recognition_resolution.h"

namespace reading {

namespace {

PageRead Unreadable(const QString& reason) { return {QString(), false, reason}; }

// How often a wait for the helper looks whether the reading is ending.
constexpr int kStopCheckMs = 100;

struct Record {
  QByteArray kind;
  int page = -1;
  QByteArray body;
};

// One "<KIND> [<index>] <bytes>\n<bytes>" record from the start of `output`.
std::optional<Record> TakeRecord(QByteArray& output) {
  const qsizetype lineEnd = output.indexOf('\n');
  if (lineEnd < 0) return std::nullopt;
  const QList<QByteArray> fields = output.left(lineEnd).split(' ');
  const qsizetype bytes = fields.last().toLongLong();
  if (fields.size() < 2 || bytes < 0 || output.size() < lineEnd + 1 + bytes) return std::nullopt;
  Record record{fields.first(), fields.size() > 2 ? fields.at(1).toInt() : -1, output.mid(lineEnd + 1, bytes)};
  output.remove(0, lineEnd + 1 + bytes);
  return record;
}

}  // namespace

// The helper process and the thread that talks to it: a QProcess belongs to
// the thread that made it, and the helper ends with the thread that started
// it (EndWithParent), so neither may be a reading thread, which may end first.
class RecognitionHelper {
 public:
  RecognitionHelper(QString path, QByteArray password, BlankPageRecognition::Notice notice)
      : path_(std::move(path)), password_(std::move(password)), notice_(std::move(notice)), thread_([this] { serve(); }) {}

  ~RecognitionHelper() {
    stop();
    thread_.join();
  }

  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
  }

  PageRead recognise(int page) {
    Request request{page, std::nullopt};
    std::unique_lock lock(mutex_);
    if (stopping_) return Unreadable(QStringLiteral("文字识别已停止"));
    requests_.push_back(&request);
    changed_.notify_all();
    changed_.wait(lock, [&] { return request.answer.has_value(); });
    return *request.answer;
  }

 private:
  struct Request {
    int page;
    std::optional<PageRead> answer;
  };

  void serve() {
    std::unique_ptr<QProcess> helper;
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return stopping_ || !requests_.empty(); });
      if (stopping_) break;
      Request* request = requests_.front();
      lock.unlock();
      PageRead answer = ask(helper, request->page);
      lock.lock();
      requests_.pop_front();
      request->answer = std::move(answer);
      changed_.notify_all();
    }
    // Pages asked for after the end began.
    for (Request* request : requests_) request->answer = Unreadable(QStringLiteral("文字识别已停止"));
    requests_.clear();
    changed_.notify_all();
    lock.unlock();
    end(helper);
  }

  bool stopping() {
    const std::lock_guard lock(mutex_);
    return stopping_;
  }

  std::unique_ptr<QProcess> start() {
    auto helper = std::make_unique<QProcess>();
    helper->setStandardErrorFile(QProcess::nullDevice());
    helper->start(SiblingProgram(kPageScanName), {QLatin1String(kRecogniseMode), path_});
    if (!helper->waitForStarted(-1)) return nullptr;
    helper->write(password_ + '\n');
    return helper;
  }

  // Its input closed, the helper ends by itself once it has finished a page.
  void end(std::unique_ptr<QProcess>& helper) {
    if (!helper) return;
    helper->closeWriteChannel();
    if (!helper->waitForFinished(1000)) {
      helper->kill();
      helper->waitForFinished(-1);
    }
    helper.reset();
    output_.clear();
  }

  // The answer to the page among the helper's records read so far; a notice
  // on the way is passed on, once for the document. The paragraphs' boxes
  // come before the page's text and go on with it.
  std::optional<PageRead> takeAnswer(int page) {
    while (const std::optional<Record> record = TakeRecord(output_)) {
      if (record->kind == "NOTICE" && !noticeTold_) {
        noticeTold_ = true;
        notice_(QString::fromUtf8(record->body));
      }
      if (record->page != page) continue;
      if (record->kind == kParagraphsRecord) boxes_ = ParagraphBoxes(record->body).value_or(QList<QRectF>());
      if (record->kind == "PAGE") {
        PageRead read{QString::fromUtf8(record->body), true, {}};
        read.paragraphs = RecognisedParagraphs(page, read.text, std::exchange(boxes_, {}));
        return read;
      }
      if (record->kind == "UNREADABLE") return Unreadable(QString::fromUtf8(record->body));
    }
    return std::nullopt;
  }

  PageRead ask(std::unique_ptr<QProcess>& helper, int page) {
    // One that ended between pages (killed while idle) is not this page's fault.
    if (helper && helper->state() == QProcess::NotRunning) end(helper);
    if (!helper) helper = start();
    if (!helper) return Unreadable(QStringLiteral("无法启动文字识别程序"));
    helper->write(QByteArray::number(page) + '\n');
    boxes_.clear();
    const QDeadlineTimer deadline(kRecognitionBudgetMs);
    while (true) {
      output_ += helper->readAllStandardOutput();
      if (std::optional<PageRead> answer = takeAnswer(page)) {
        // Out of memory, the helper answers and ends: the next page gets a new one.
        if (!answer->unreadable.isEmpty() && helper->state() == QProcess::NotRunning) end(helper);
        return *answer;
      }
      if (helper->state() == QProcess::NotRunning) {
        // Killed, crashed, or out of its memory budget before it could say so.
        end(helper);
        return Unreadable(QStringLiteral("文字识别程序中途退出"));
      }
      if (deadline.hasExpired()) {
        helper->kill();
        end(helper);
        return Unreadable(QStringLiteral("文字识别超过 %1 秒，已停止").arg(kRecognitionBudgetMs / 1000));
      }
      if (stopping()) {
        helper->kill();
        end(helper);
        return Unreadable(QStringLiteral("文字识别已停止"));
      }
      helper->waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), kStopCheckMs)));
    }
  }

  const QString path_;
  const QByteArray password_;
  BlankPageRecognition::Notice notice_;
  // The helper's output not yet taken apart; the serving thread's alone.
  QByteArray output_;
  QList<QRectF> boxes_;  // of the page asked for, until its text comes
  bool noticeTold_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::deque<Request*> requests_;
  std::thread thread_;  // last: it starts once everything above is in place
};

BlankPageRecognition::BlankPageRecognition(QString path, QByteArray password, Notice notice)
    : helper_(std::make_unique<RecognitionHelper>(std::move(path), std::move(password), std::move(notice))) {}

BlankPageRecognition::~BlankPageRecognition() = default;

void BlankPageRecognition::stop() { helper_->stop(); }

PageRead BlankPageRecognition::read(PopplerTextDocument& document, int page,
                                    const std::function<void()>& recognising) {
  // Even a glance at such a page would decode all its images.
  const QSizeF size = document.pageSize(page);
  if (RecognitionDpi(size) <= 0) return Unreadable(PageTooLargeReason(size));
  if (!document.showsSomething(page)) return {};
  recognising();
  return helper_->recognise(page);
}

}  // namespace reading
