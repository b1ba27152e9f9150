#include "ui/document_loading.h"

#include <QEventLoop>
#include <QFont>
#include <QLoggingCategory>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <mutex>

#include "text/document_reader.h"
#include "text/rtf_reader.h"
#include "web/page_driver.h"

Q_LOGGING_CATEGORY(lcDocumentLoading, "quorvel.documents")

namespace ui {

// Shared, since a stopped wait leaves the worker to finish on its own.
struct DocumentLoading::Handover {
  std::mutex mutex;
  std::atomic<qint64> read{0};
  std::atomic<qint64> total{0};
  std::unique_ptr<QTextDocument> document;
  std::unique_ptr<text::RtfWriter> rtf;
  QString plainText;  // the text, or its start until `wholeDone`
  QString error;
  bool plain = false;
  bool forPlainView = false;  // an RTF file's document is for the plain-text view
  bool textDone = false;      // the text (or its start; an RTF file's runs) is there
  bool startOnly = false;     // ... and it is only the start
  bool wholeDone = false;     // the whole text is there
  bool documentDone = false;  // a plain-text file's document is there (or never comes)
  bool documentWanted = false;
  std::atomic<bool> abandoned{false};  // the window is closing: the worker stops
  // The loop waiting for this handover, woken when something comes.
  QEventLoop* waiting = nullptr;

  bool stopping() const { return abandoned.load(); }
  // Under the lock.
  void wake() {
    if (waiting) QMetaObject::invokeMethod(waiting, &QEventLoop::quit, Qt::QueuedConnection);
  }
};

namespace {

using Handover = DocumentLoading::Handover;

// The worker is looked at this often for the progress shown; what it hands
// over wakes the wait at once.
constexpr int kLookMs = 20;
// Bytes of a plain-text file decoded before its text goes on: translator 1
// takes far fewer characters than this gives.
constexpr qsizetype kStartBytes = qsizetype(1) << 20;

void Stopped(const QString& path, const char* step) {
  qCInfo(lcDocumentLoading, "reading %s stopped %s: the window is closing", qPrintable(path), step);
}

// QTextEdit lays a document it is given out in background steps that grow
// to 200000 characters, each a pause of the window, and a change of format
// costs it about as much as ten characters: an RTF of a million characters
// paused the window for 0.3 s a step, one of 50000 colours for 0.7 s. A
// larger document goes to the plain-text view, which lays out only what it
// shows, formats and all.
constexpr qsizetype kFormatChangeCost = 10;
constexpr qsizetype kRichViewMostCost = 30000;

bool FitsRichView(const text::RtfSize& size) {
  return size.characters + kFormatChangeCost * size.formatChanges <= kRichViewMostCost;
}

std::unique_ptr<QTextDocument> NewDocument(const QFont& font, bool forPlainView) {
  auto document = std::make_unique<QTextDocument>();
  // The plain-text view lays out only the paragraphs it shows.
  if (forPlainView) document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
  document->setDefaultFont(font);
  return document;
}

// For the plain-text view: nothing to undo in a document just opened, and
// the blocks' text layouts made here (given a document, that view makes them
// on the window's thread: 0.1 s for 2 million lines; made here, they are only
// cleared there).
void ReadyForPlainView(QTextDocument& document) {
  document.clearUndoRedoStacks();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) block.layout();
}

void ReadRtfInWorker(Handover& handover, const QString& path, const QFont& font, QThread* home) {
  QByteArray bytes;
  text::DocumentLoadResult result = text::ReadDocumentBytes(path, &bytes, {}, [&] { return handover.stopping(); });
  std::unique_ptr<QTextDocument> document;
  QString plainText;
  bool forPlainView = false;
  if (result.ok) {
    text::RtfContent content;
    result = text::ReadRtfBytes(path, bytes, &content);
    if (result.ok) {
      forPlainView = !FitsRichView(text::MeasureRtf(content));
      document = NewDocument(font, forPlainView);
      text::WriteRtfContent(content, *document);
      if (forPlainView) ReadyForPlainView(*document);
      plainText = text::DocumentPlainText(*document);
      document->moveToThread(home);
    }
  }
  const std::lock_guard lock(handover.mutex);
  handover.error = result.ok || handover.stopping() ? QString() : result.error;
  handover.plainText = std::move(plainText);
  handover.forPlainView = forPlainView;
  if (result.ok) handover.document = std::move(document);
  handover.wholeDone = true;
  handover.textDone = true;
  handover.wake();
}

void ReadInWorker(Handover& handover, const QString& path, const QFont& font, QThread* home) {
  qCInfo(lcDocumentLoading, "reading %s", qPrintable(path));
  const auto stop = [&handover] { return handover.stopping(); };
  const text::DocumentStart start = text::ReadDocumentStart(
      path, kStartBytes,
      [&handover](qint64 read, qint64 total) {
        handover.total = total;
        handover.read = read;
      },
      stop);
  if (stop()) return Stopped(path, "while looking the file over");
  if (start.result.ok && start.rtf) return ReadRtfInWorker(handover, path, font, home);
  const auto handOverText = [&handover](const QString& error, QString text, bool startOnly) {
    const std::lock_guard lock(handover.mutex);
    handover.error = error;
    handover.plainText = std::move(text);
    handover.plain = true;
    handover.startOnly = startOnly;
    handover.wholeDone = !startOnly;
    handover.textDone = true;
    handover.wake();
  };
  if (!start.result.ok) return handOverText(start.result.error, QString(), false);
  // The start goes on at once; the whole text and the view's document follow.
  if (start.found) handOverText(QString(), start.text, !start.whole);
  QByteArray bytes;
  text::DocumentLoadResult result = text::ReadDocumentBytes(path, &bytes, {}, stop);
  QString paragraphs;
  if (result.ok) result = text::DecodeDocumentText(path, bytes, &paragraphs, stop);
  bytes = QByteArray();
  if (stop()) return Stopped(path, "while decoding");
  if (!start.found) {
    handOverText(result.error, result.ok ? text::ParagraphsPlainText(paragraphs, stop) : QString(), false);
  } else if (!start.whole) {
    // A file changed or gone since its start was read keeps that start.
    QString whole = result.ok ? text::ParagraphsPlainText(paragraphs, stop) : start.text;
    const std::lock_guard lock(handover.mutex);
    handover.plainText = std::move(whole);
    handover.wholeDone = true;
    handover.wake();
  }
  if (stop()) return Stopped(path, "before the text was whole");
  bool wanted = false;
  {
    const std::lock_guard lock(handover.mutex);
    wanted = result.ok && handover.documentWanted;
  }
  std::unique_ptr<QTextDocument> document = wanted ? PlainViewDocument(paragraphs, font, home, stop) : nullptr;
  if (stop()) Stopped(path, "while the view's document was made");
  const std::lock_guard lock(handover.mutex);
  handover.document = std::move(document);
  handover.documentDone = true;
  handover.wake();
}

}  // namespace

std::unique_ptr<QTextDocument> PlainViewDocument(const QString& paragraphs, const QFont& font, QThread* home,
                                                 const std::function<bool()>& stop) {
  std::unique_ptr<QTextDocument> document = NewDocument(font, true);
  text::SetDocumentParagraphs(*document, paragraphs, stop);
  if (stop && stop()) return nullptr;
  ReadyForPlainView(*document);
  document->moveToThread(home);
  return document;
}

DocumentLoading::DocumentLoading(Progress progress, QObject* parent)
    : QObject(parent), progress_(std::move(progress)) {}

void DocumentLoading::waitFor(Handover& handover, const std::function<bool()>& done,
                              const std::function<void()>& look) {
  const auto isDone = [&] {
    const std::lock_guard lock(handover.mutex);
    return done();
  };
  while (!stopped_ && !isDone()) {
    QEventLoop loop;
    QTimer looking;
    connect(&looking, &QTimer::timeout, &loop, [&] {
      if (look) look();
      if (isDone()) loop.quit();
    });
    connect(this, &DocumentLoading::stopRequested, &loop, &QEventLoop::quit);
    looking.start(kLookMs);
    QEventLoop* outer = nullptr;
    {
      const std::lock_guard lock(handover.mutex);
      outer = std::exchange(handover.waiting, &loop);
      // Anything that came before the loop could be woken is seen here.
      if (done()) {
        handover.waiting = outer;
        break;
      }
    }
    loop.exec();
    const std::lock_guard lock(handover.mutex);
    handover.waiting = outer;
  }
  if (stopped_) throw web::Cancelled();
}

DocumentLoading::Loaded DocumentLoading::load(const QString& path, const QFont& font, QString* error,
                                              LaterDocument later) {
  if (stopped_) throw web::Cancelled();
  auto handover = std::make_shared<Handover>();
  handover->documentWanted = bool(later);
  connect(this, &DocumentLoading::stopRequested, this, [weak = std::weak_ptr<Handover>(handover)] {
    if (const auto pending = weak.lock()) pending->abandoned = true;
  });
  QThread* const home = thread();
  QThreadPool::globalInstance()->start([handover, path, font, home] { ReadInWorker(*handover, path, font, home); });
  // The worker never calls back: a wait that was stopped (or a window that
  // is gone) leaves it nothing to reach but what it shares.
  qint64 shown = -1;
  const auto showProgress = [this, handover, &shown] {
    const qint64 read = handover->read;
    if (read == shown || !progress_) return;
    shown = read;
    progress_(read, handover->total);
  };
  waitFor(*handover, [&handover] { return handover->textDone; }, showProgress);
  showProgress();
  Loaded loaded;
  {
    const std::lock_guard lock(handover->mutex);
    loaded.ok = handover->error.isEmpty();
    if (!loaded.ok && error) *error = handover->error;
    // The start stays for wholeText() too, until the whole text replaces it.
    loaded.plainText = handover->startOnly ? handover->plainText : std::move(handover->plainText);
    loaded.plain = handover->plain;
    loaded.forPlainView = handover->forPlainView;
    if (loaded.ok && handover->startOnly) loaded.rest = handover;
    // A plain-text file's document, when the worker was quick, is there
    // already: it stays for `later`.
    if (!loaded.plain) loaded.document = std::move(handover->document);
  }
  if (loaded.ok && loaded.plain && later) {
    // Looked at until the document is there; the look goes with this object.
    auto* looking = new QTimer(this);
    connect(this, &DocumentLoading::stopRequested, looking, &QObject::deleteLater);
    connect(looking, &QTimer::timeout, this, [handover, looking, later = std::move(later)] {
      std::unique_ptr<QTextDocument> document;
      {
        const std::lock_guard lock(handover->mutex);
        if (!handover->documentDone) return;
        document = std::move(handover->document);
      }
      looking->stop();
      looking->deleteLater();
      if (document) later(std::move(document));
    });
    looking->start(kLookMs);
  }
  return loaded;
}

QString DocumentLoading::wholeText(const Rest& rest) {
  if (stopped_) throw web::Cancelled();
  waitFor(*rest, [&rest] { return rest->wholeDone; });
  const std::lock_guard lock(rest->mutex);
  return rest->plainText;
}

std::unique_ptr<QTextDocument> DocumentLoading::plainDocument(const QString& text, const QFont& font) {
  if (stopped_) throw web::Cancelled();
  auto built = std::make_shared<Handover>();
  connect(this, &DocumentLoading::stopRequested, this, [weak = std::weak_ptr<Handover>(built)] {
    if (const auto pending = weak.lock()) pending->abandoned = true;
  });
  QThread* const home = thread();
  QThreadPool::globalInstance()->start([built, text, font, home] {
    QString paragraphs = text;
    paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::unique_ptr<QTextDocument> document =
        PlainViewDocument(paragraphs, font, home, [&built] { return built->stopping(); });
    const std::lock_guard lock(built->mutex);
    built->document = std::move(document);
    built->documentDone = true;
    built->wake();
  });
  waitFor(*built, [&built] { return built->documentDone; });
  const std::lock_guard lock(built->mutex);
  return std::move(built->document);
}

void DocumentLoading::yieldOnce() {
  if (stopped_) throw web::Cancelled();
  QEventLoop loop;
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  connect(this, &DocumentLoading::stopRequested, &loop, &QEventLoop::quit);
  loop.exec();
  if (stopped_) throw web::Cancelled();
}

void DocumentLoading::stop() {
  stopped_ = true;
  emit stopRequested();
}

}  // namespace ui
