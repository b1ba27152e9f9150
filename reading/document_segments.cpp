#include "reading/document_segments.h"

#include <QThread>

#include "reading/interruption.h"
#include "reading/page_text_reader.h"
#include "reading/pdf_document_segments.h"
#include "reading/text_document_segments.h"
#include "text/text.h"

namespace reading {

// What the reading's thread and its owner share. The owner outlives the
// thread (its destructor joins), so the thread may post to it. A cancel also
// ends the thread's wait for the reader process at once.
struct DocumentSegmentsReading::Shared {
  Interruption cancelled;
};

DocumentSegmentsReading::DocumentSegmentsReading(const QString& path, QObject* parent)
    : QObject(parent), path_(path), readerProgram_(PageTextReaderProgram()), shared_(std::make_shared<Shared>()) {}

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
          if (!shared->cancelled.interrupted()) emitIt();
        },
        Qt::QueuedConnection);
  };
  thread_ = QThread::create([this, shared, path, program = readerProgram_, post] {
    const text::ShouldStop stop = [shared] { return shared->cancelled.interrupted(); };
    const auto report = [this, post](const QString& status) { post([this, status] { emit progress(status); }); };
    // As the window tells them apart: a PDF by its name, RTF by its bytes.
    const SegmentsOutcome outcome = text::HasPdfExtension(path)
                                        ? ReadPdfDocumentSegments(path, program, report, shared->cancelled)
                                        : ReadTextDocumentSegments(path, report, stop);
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

void DocumentSegmentsReading::cancel() { shared_->cancelled.interrupt(); }

}  // namespace reading
