#include "ui/document_loading.h"

#include <QEventLoop>
#include <QFont>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <mutex>

#include "text/document_reader.h"
#include "web/page_driver.h"

namespace ui {

namespace {

// What the worker hands over; shared, since a stopped wait leaves the worker
// to finish on its own.
struct Handover {
  std::mutex mutex;
  std::atomic<qint64> read{0};
  std::atomic<qint64> total{0};
  std::unique_ptr<QTextDocument> document;
  QString plainText;
  QString error;
  bool plain = false;
  bool textDone = false;      // the text (and an RTF file's document) is there
  bool documentDone = false;  // a plain-text file's document is there (or never comes)
  bool documentWanted = false;
  std::atomic<bool> abandoned{false};  // the window is closing: no document is wanted
};

constexpr int kLookMs = 20;

void ReadInWorker(Handover& handover, const QString& path, const QFont& font, QThread* home) {
  QByteArray bytes;
  text::DocumentLoadResult result = text::ReadDocumentBytes(path, &bytes, [&handover](qint64 read, qint64 total) {
    handover.total = total;
    handover.read = read;
  });
  const auto finishText = [&handover](const text::DocumentLoadResult& outcome, QString plainText,
                                      std::unique_ptr<QTextDocument> document, bool plain) {
    const std::lock_guard lock(handover.mutex);
    handover.error = outcome.error;
    handover.plainText = std::move(plainText);
    handover.document = std::move(document);
    handover.plain = plain;
    handover.textDone = true;
  };
  if (result.ok && text::IsRtfDocument(bytes)) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    result = text::LoadRtfBytes(path, bytes, *document);
    const QString plainText = result.ok ? text::DocumentPlainText(*document) : QString();
    document->moveToThread(home);
    finishText(result, plainText, result.ok ? std::move(document) : nullptr, false);
    return;
  }
  QString paragraphs;
  if (result.ok) result = text::DecodeDocumentText(path, bytes, &paragraphs);
  bytes = QByteArray();
  // The text goes on first; the view's document, which takes longer, follows.
  finishText(result, result.ok ? text::ParagraphsPlainText(paragraphs) : QString(), nullptr, true);
  bool wanted = false;
  {
    const std::lock_guard lock(handover.mutex);
    wanted = result.ok && handover.documentWanted && !handover.abandoned;
  }
  std::unique_ptr<QTextDocument> document = wanted ? PlainViewDocument(paragraphs, font, home) : nullptr;
  const std::lock_guard lock(handover.mutex);
  handover.document = std::move(document);
  handover.documentDone = true;
}

}  // namespace

std::unique_ptr<QTextDocument> PlainViewDocument(const QString& paragraphs, const QFont& font, QThread* home) {
  auto document = std::make_unique<QTextDocument>();
  // The plain-text view lays out only the paragraphs it shows.
  document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
  document->setDefaultFont(font);
  text::SetDocumentParagraphs(*document, paragraphs);
  // Nothing to undo in a document just opened.
  document->clearUndoRedoStacks();
  document->moveToThread(home);
  return document;
}

DocumentLoading::DocumentLoading(Progress progress, QObject* parent)
    : QObject(parent), progress_(std::move(progress)) {}

void DocumentLoading::waitFor(const std::function<bool()>& done, const std::function<void()>& look) {
  QEventLoop loop;
  QTimer looking;
  connect(&looking, &QTimer::timeout, &loop, [&] {
    if (look) look();
    if (done()) loop.quit();
  });
  connect(this, &DocumentLoading::stopRequested, &loop, &QEventLoop::quit);
  looking.start(kLookMs);
  if (!done()) loop.exec();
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
  // The worker is looked at, never called back: a wait that was stopped (or a
  // window that is gone) leaves it nothing to reach.
  qint64 shown = -1;
  const auto showProgress = [this, handover, &shown] {
    const qint64 read = handover->read;
    if (read == shown || !progress_) return;
    shown = read;
    progress_(read, handover->total);
  };
  waitFor(
      [handover] {
        const std::lock_guard lock(handover->mutex);
        return handover->textDone;
      },
      showProgress);
  showProgress();
  Loaded loaded;
  {
    const std::lock_guard lock(handover->mutex);
    loaded.ok = handover->error.isEmpty();
    if (!loaded.ok && error) *error = handover->error;
    loaded.plainText = std::move(handover->plainText);
    loaded.plain = handover->plain;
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

std::unique_ptr<QTextDocument> DocumentLoading::plainDocument(const QString& text, const QFont& font) {
  if (stopped_) throw web::Cancelled();
  struct Built {
    std::mutex mutex;
    std::unique_ptr<QTextDocument> document;
  };
  auto built = std::make_shared<Built>();
  QThread* const home = thread();
  QThreadPool::globalInstance()->start([built, text, font, home] {
    QString paragraphs = text;
    paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::unique_ptr<QTextDocument> document = PlainViewDocument(paragraphs, font, home);
    const std::lock_guard lock(built->mutex);
    built->document = std::move(document);
  });
  waitFor([built] {
    const std::lock_guard lock(built->mutex);
    return built->document != nullptr;
  });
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
