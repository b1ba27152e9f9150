#pragma once
// "导出双语PDF…" as the window runs it: the paragraphs of a whole-document
// translation turned into a bilingual export, written off the window's
// thread so that a long document never freezes the window.

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "bilingual/bilingual_request.h"
#include "core/segments.h"

class QThread;

namespace ui {

// The export's input: each paragraph on its page with its box, its
// translation where it has one (the others stand in grey as their source).
bilingual::BilingualRequest BilingualRequestOf(const QString& sourcePath, const QList<core::Segment>& segments,
                                               const QList<std::optional<QString>>& translations,
                                               const QString& outputPath);

// The name offered for the export: "<name>_双语.pdf" beside the document.
QString SuggestedBilingualPath(const QString& sourcePath);

class BilingualExportRun : public QObject {
  Q_OBJECT
 public:
  explicit BilingualExportRun(QObject* parent = nullptr);
  // Waits for an export still being written.
  ~BilingualExportRun() override;

  // False when an export is still being written.
  bool start(const bilingual::BilingualRequest& request);
  bool isRunning() const { return thread_ != nullptr; }

 signals:
  void done(const bilingual::BilingualResult& result);

 private:
  QThread* thread_ = nullptr;
};

}  // namespace ui
