#pragma once
// A whole document read to its paragraphs, for work that goes paragraph by
// paragraph (whole-document translation, the command line): the file is read
// here, not taken from whatever the window shows, so that the viewer can
// open another document meanwhile.

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "core/segments.h"

class QThread;

namespace reading {

// Reads one document (PDF, TXT, RTF) to its paragraphs (core::Segment: text,
// 0-based page, box in points when known) off the caller's thread; the same
// file gives the same segments every time. Cancellable.
class DocumentSegmentsReading : public QObject {
  Q_OBJECT
 public:
  explicit DocumentSegmentsReading(const QString& path, QObject* parent = nullptr);
  ~DocumentSegmentsReading() override;  // cancels and joins; never blocks long
  // Starts once; a second call does nothing. Exactly one of finished() and
  // failed() follows, unless the reading is cancelled first.
  void start();
  // After a cancel nothing more is signalled.
  void cancel();

  const QString& path() const { return path_; }
  // The page-text reader program a PDF is read with; by default the one
  // beside this program (reading/page_text_reader.h). Before start().
  void setReaderProgram(const QString& program) { readerProgram_ = program; }

 signals:
  void progress(const QString& status);  // Chinese, for a status line
  void finished(const QList<core::Segment>& segments);
  void failed(const QString& message);  // Chinese, names the file

 private:
  struct Shared;
  const QString path_;
  QString readerProgram_;
  std::shared_ptr<Shared> shared_;
  QThread* thread_ = nullptr;  // owned (a child): started once
};

}  // namespace reading
