#include "reading/document_segments.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <atomic>

#include "reading/text_document_segments.h"
#include "text/text.h"

namespace reading {

// What the reading's thread and its owner share. The owner outlives the
// thread (its destructor joins), so the thread may post to it.
struct DocumentSegmentsReading::Shared {
  std::atomic<bool> cancelled{false};
};

namespace {

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

DocumentSegmentsReading::DocumentSegmentsReading(const QString& path, QObject* parent)
    : QObject(parent), path_(path), shared_(std::make_shared<Shared>()) {}

DocumentSegmentsReading::~DocumentSegmentsReading() {
  cancel();
  if (thread_) thread_->wait();
}

void DocumentSegmentsReading::start() {
  if (thread_) return;
  const auto shared = shared_;
  const QString path = path_;
  // Signals go out from the owner's thread, and never after a cancel.
  const auto post = [this, shared](auto emitIt) {
    QMetaObject::invokeMethod(
        this,
        [shared, emitIt = std::move(emitIt)] {
          if (!shared->cancelled) emitIt();
        },
        Qt::QueuedConnection);
  };
  thread_ = QThread::create([this, shared, path, post] {
    const text::ShouldStop stop = [shared] { return shared->cancelled.load(); };
    const auto report = [this, post](const QString& status) { post([this, status] { emit progress(status); }); };
    if (text::HasPdfExtension(path)) {
      const QString message = QStringLiteral(u"暂不能按段落读取 PDF 文件：%1").arg(Shown(path));
      post([this, message] { emit failed(message); });
      return;
    }
    const SegmentsOutcome outcome = ReadTextDocumentSegments(path, report, stop);
    if (stop()) return;
    if (!outcome.ok) {
      post([this, message = outcome.error] { emit failed(message); });
      return;
    }
    post([this, segments = outcome.segments] { emit finished(segments); });
  });
  thread_->setParent(this);
  thread_->setObjectName(QStringLiteral("document segments"));
  thread_->start(QThread::LowPriority);
}

void DocumentSegmentsReading::cancel() { shared_->cancelled = true; }

}  // namespace reading
