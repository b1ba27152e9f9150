/*
 * Routes numeric member ids to widget operations: invoke() turns exceptions into failed results
 * around dispatch(), whose handlers check their arguments before acting. Events go the other way,
 * through the sink.
 */
#pragma once
// The viewer control: the viewer widget reachable through its dispatch ids.

#include "pdf_viewer_widget.h"
#include "viewer/viewer_dispatch.h"

namespace viewer::module {

class PdfViewerControl final : public PdfViewerWidget, public ViewerDispatch {
 public:
  explicit PdfViewerControl(QWidget* parent = nullptr);

  QWidget* widget() override { return this; }
  DispatchResult invoke(int dispId, const QVariantList& args) override;
  void setEventSink(EventSink sink) override;

 private:
  DispatchResult dispatch(int dispId, const QVariantList& args);
  DispatchResult open(const QVariantList& args);
  DispatchResult checkOpen(const QVariantList& args);
  DispatchResult readFilePath(const QVariantList& args) const;
  DispatchResult readPageCount(const QVariantList& args) const;
  // Not const: it may start the text reader, and waits for the page.
  DispatchResult readPageText(const QVariantList& args);
  DispatchResult acceptFlag(const QVariantList& args) const;
  DispatchResult startReading(const QVariantList& args);
  // Raises the progress event before returning if a reading was actually stopped.
  DispatchResult stopReading(const QVariantList& args);
  DispatchResult pageTextIfRead(const QVariantList& args);
  void raiseTextReadingProgress();
  void raiseOpenDocument(const QString& filePath);

  // Events raised while this is empty are dropped.
  EventSink sink_;
};

}  // namespace viewer::module
