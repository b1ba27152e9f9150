#include "ui/document_hashing.h"

#include <QThread>

#include "core/job_records.h"

namespace ui {

DocumentHashing::DocumentHashing(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)), hash_(std::make_shared<QByteArray>()) {}

DocumentHashing::~DocumentHashing() {
  if (!thread_) return;
  thread_->requestInterruption();
  thread_->wait();
}

void DocumentHashing::start() {
  if (thread_) return;
  // The thread writes only what it shares with this object, and is joined
  // before that goes.
  thread_.reset(QThread::create([path = path_, hash = hash_] {
    *hash = core::DocumentHash(path, [] { return QThread::currentThread()->isInterruptionRequested(); });
  }));
  connect(thread_.get(), &QThread::finished, this, [this] { emit finished(*hash_); });
  thread_->start();
}

}  // namespace ui
