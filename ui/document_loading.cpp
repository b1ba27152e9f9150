#include "ui/document_loading.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QTimer>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <mutex>

#include "text/document_reader.h"
#include "web/page_driver.h"

namespace ui {

namespace {

// What the worker hands over; shared, since a stopped wait leaves the worker
// to finish on its own.
struct Handover {
  std::mutex mutex;
  std::unique_ptr<QTextDocument> document;
  QString plainText;
  QString error;
  bool plain = false;
  bool done = false;
};

}  // namespace

DocumentLoading::DocumentLoading(Progress progress, QObject* parent)
    : QObject(parent), progress_(std::move(progress)) {}

DocumentLoading::Loaded DocumentLoading::load(const QString& path, const QFont& font, QString* error) {
  if (stopped_) throw web::Cancelled();
  if (progress_) progress_(QFileInfo(path).size());
  auto handover = std::make_shared<Handover>();
  QThread* const home = thread();
  QThreadPool::globalInstance()->start([handover, path, font, home] {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    const text::DocumentLoadResult result = text::LoadDocumentFile(path, *document);
    const QString plainText = result.ok ? text::DocumentPlainText(*document) : QString();
    document->moveToThread(home);
    {
      const std::lock_guard lock(handover->mutex);
      if (result.ok) handover->document = std::move(document);
      handover->plainText = plainText;
      handover->error = result.error;
      handover->plain = result.plain;
      handover->done = true;
    }
  });
  // The worker is looked at, never called back: a wait that was stopped (or a
  // window that is gone) leaves it nothing to reach.
  const auto done = [handover] {
    const std::lock_guard lock(handover->mutex);
    return handover->done;
  };
  QEventLoop loop;
  QTimer look;
  connect(&look, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  connect(this, &DocumentLoading::stopRequested, &loop, &QEventLoop::quit);
  look.start(20);
  if (!done()) loop.exec();
  if (stopped_) throw web::Cancelled();
  const std::lock_guard lock(handover->mutex);
  if (!handover->document && error) *error = handover->error;
  return {std::move(handover->document), std::move(handover->plainText), handover->plain};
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
