/*
 * Sorts a document's segments into per-page paragraph lists and has a worker thread write the PDF
 * from a copy of them. The thread pointer doubles as the running flag: start sets it and refuses
 * while it is set, and the finished handler clears it before passing the result on.
 */
#include "ui/bilingual_export_run.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <memory>

#include "bilingual/bilingual_export.h"

namespace ui {

bilingual::BilingualRequest BilingualRequestOf(const QString& sourcePath, const QList<core::Segment>& segments,
                                               const QList<std::optional<QString>>& translations,
                                               const QString& outputPath) {
  bilingual::BilingualRequest request;
  request.sourcePath = sourcePath;
  request.outputPath = outputPath;
  for (qsizetype i = 0; i < segments.size(); ++i) {
    const core::Segment& segment = segments[i];
    const int page = qMax(0, segment.page);
    // Pages are zero-based and grow on demand: a first segment on page 3 makes four lists, the
    // first three empty.
    if (request.pages.size() <= page) request.pages.resize(page + 1);
    bilingual::Paragraph paragraph;
    paragraph.box = segment.box.value_or(QRectF());
    paragraph.source = segment.text;
    if (segment.heading) paragraph.kind = bilingual::ParagraphKind::Heading;
    if (i < translations.size()) paragraph.translation = translations[i];
    request.pages[page].append(paragraph);
  }
  return request;
}

QString SuggestedBilingualPath(const QString& sourcePath) {
  const QFileInfo source(sourcePath);
  return source.dir().filePath(source.completeBaseName() + QStringLiteral("_双语.pdf"));
}

BilingualExportRun::BilingualExportRun(QObject* parent) : QObject(parent) {}

BilingualExportRun::~BilingualExportRun() {
  // Destroying a QThread that still runs aborts the program, hence the wait.
  if (thread_) {
    thread_->wait();
    delete thread_;
  }
}

bool BilingualExportRun::start(const bilingual::BilingualRequest& request) {
  if (thread_) return false;
  auto result = std::make_shared<bilingual::BilingualResult>();
  thread_ = QThread::create([request, result] { *result = bilingual::ExportBilingualPdf(request); });
  connect(thread_, &QThread::finished, this, [this, result] {
    // Cleared before done is emitted, so that a slot may start the next export.
    thread_->deleteLater();
    thread_ = nullptr;
    emit done(*result);
  });
  thread_->start();
  return true;
}

}  // namespace ui
