#pragma once
// The window's whole-document translations. A job is bound to the file it
// started on: the file is read here, not taken from the viewer, so that the
// viewer may show another document meanwhile (a document that had a job
// before is not read again: its segments come from the memory). One job at
// a time; what it translated stays in the translation memory, and a document whose job was
// cut short (closed, killed, paused, stopped) is offered again when it is
// dropped or opened. Everything runs on signals: nothing here waits in a
// nested event loop, so an open message box or menu holds no job up.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/direction.h"
#include "core/job_records.h"
#include "core/segments.h"

namespace core {
class DocumentJob;
class Provider;
class TranslationMemory;
}  // namespace core
namespace reading {
class DocumentSegmentsReading;
}

namespace ui {

class DocumentHashing;

// The status line while the job's document is read.
QString JobReadingLine(const QString& progress);
// The status line after "停止全文翻译".
QString JobStoppedLine(int partsDone, int parts);
// What is offered for a document whose job is kept: to go on with an
// unfinished one ("继续上次的全文翻译（已完成 N/M 段）"), or to show a
// finished one's translation.
QString OfferText(const core::JobRecord& record);
// Where "全文翻译" goes: translator 1 to Chinese, translator 2 to English,
// or the translation server (4) for both when the user's file has it take
// the documents.
int WholeDocumentService(core::Direction direction, bool serverTakesDocuments);

class DocumentJobs : public QObject {
  Q_OBJECT
 public:
  // Makes the provider of a service for one job (owned by `parent`); null
  // with a Chinese *error when it cannot.
  using ProviderFactory = std::function<core::Provider*(int service, QObject* parent, QString* error)>;
  // `memoryPath` empty: the user's translation memory.
  explicit DocumentJobs(ProviderFactory makeProvider, QString memoryPath = {}, QObject* parent = nullptr);
  ~DocumentJobs() override;

  struct Request {
    QString path;
    core::Direction direction = core::Direction::EnglishToChinese;
    int service = 1;
    // Ignores what the memory holds for this document's paragraphs.
    bool retranslate = false;
  };
  // Reads the document and starts its job; what keeps it from starting is
  // told with notice(). The file's hash is worked out on another thread
  // first: the job starts when it is known.
  void start(const Request& request);
  // Cancels what is in flight; what is done stays done (and kept).
  void stop();
  // Sends the paragraphs that failed once more; a paused job goes on.
  void retryFailed();
  // The last job's document again, with nothing taken from the memory.
  void retranslate();

  bool isRunning() const;
  bool canRetryFailed() const;
  bool hasJob() const { return bool(current_); }
  // The last job's document and its paragraphs, and each paragraph's
  // translation where it has one.
  QString documentPath() const;
  QList<core::Segment> segments() const;
  QList<std::optional<QString>> translations() const;
  // The paragraphs handed on so far, as they are shown.
  QString shownText(bool withSource) const;

  // A job kept for this document by one of `choices` (service, direction),
  // an unfinished one first; none when the memory has none or the running
  // job is that document's.
  struct Offer {
    Request request;
    core::JobRecord record;
  };
  // `offered` is called on this object's thread, once the file's hash is
  // known (at once when it is cached), and only when there is an offer. A
  // newer call replaces one still waiting for its hash.
  void offerFor(const QString& path, const QList<Request>& choices, std::function<void(const Offer&)> offered);

  core::TranslationMemory& memory();
  // The page-text reader program PDFs are read with, in place of the one
  // beside this program (reading/page_text_reader.h).
  void setReaderProgram(const QString& program) { readerProgram_ = program; }

 signals:
  // A job's output starts anew (its document was read).
  void outputStarted();
  // Paragraphs [first, first + lines.size()) in document order: each one's
  // source and what stands for it (its translation or the failed line).
  void paragraphsShown(int first, const QStringList& sources, const QStringList& lines);
  // A paragraph shown before has changed (a failed one translated now).
  void shownChanged();
  void statusChanged(const QString& line);
  void ended(const QString& message);
  void notice(const QString& message);
  // Running, retry or the job itself changed: the entries follow.
  void stateChanged();

 private:
  struct Current;
  void onRead(const QList<core::Segment>& segments);
  // The document's segments are known (read, or kept from an earlier job).
  void startJob(const QList<core::Segment>& segments);
  void onReadingFailed(const QString& message);
  void onSettled(int first, const QStringList& translations);
  void discardCurrent();
  void startHashed(const Request& request, const QByteArray& hash, bool waited);
  std::optional<Offer> offerOf(const QString& path, const QByteArray& hash, const QList<Request>& choices);
  bool jobRunning() const;
  // Calls `then` with the file's hash: at once when it is cached (or is no
  // file: empty), else from `slot`'s thread when done. What `slot` hashed
  // before is given up.
  void hashThen(DocumentHashing*& slot, const QString& path, std::function<void(const QByteArray&)> then);
  static void giveUp(DocumentHashing*& slot);

  ProviderFactory makeProvider_;
  QString memoryPath_;
  QString readerProgram_;  // empty: the default one
  std::unique_ptr<core::TranslationMemory> memory_;
  std::unique_ptr<Current> current_;
  // The last file hashed: a drop, a menu and a start ask for the same one.
  struct HashCache {
    QString path;
    qint64 size = -1;
    qint64 modified = 0;
    QByteArray hash;
  } hashCache_;
  // The hash being worked out for an offer, and for a job about to start.
  DocumentHashing* offerHashing_ = nullptr;
  DocumentHashing* startHashing_ = nullptr;
  QString startingPath_;
};

}  // namespace ui
