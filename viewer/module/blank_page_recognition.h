#pragma once
// Scanned pages: a page whose text layer is blank but that shows something is
// recognised by quorvel-pagescan, one process a page, so that the reader
// itself stays small. Called on the reading threads; missing recognition
// data is told once, and the document's other pages go on.

#include <QByteArray>
#include <QString>
#include <functional>
#include <mutex>

namespace viewer::module {

class PopplerTextDocument;

class BlankPageRecognition {
 public:
  using Notice = std::function<void(const QString&)>;
  BlankPageRecognition(QString path, QByteArray password, Notice notice);

  // The page's recognised text (CR LF lines, repaired like any page text);
  // empty for a page that shows nothing. `recognising` is called before the
  // slow part starts.
  QString read(PopplerTextDocument& document, int page, const std::function<void()>& recognising);

 private:
  const QString path_;
  const QByteArray password_;
  Notice notice_;
  std::once_flag missingDataTold_;
};

}  // namespace viewer::module
