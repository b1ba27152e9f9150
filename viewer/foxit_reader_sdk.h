#pragma once
// TFoxitReaderSDK: typed access to the viewer control's members. Each method
// calls one dispatch id; a failed call throws ViewerError with the control's
// own error text. The control's open-document event arrives as a signal.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "text/text.h"
#include "viewer/viewer_dispatch.h"

namespace viewer {

class TFoxitReaderSDK : public QObject, public text::PdfTextSource {
  Q_OBJECT

 public:
  // `control` is not owned: its widget belongs to the widget tree it was
  // created in. Once that widget is destroyed every call throws ViewerError.
  explicit TFoxitReaderSDK(ViewerDispatch* control, QObject* parent = nullptr);

  // The control's widget; null once it has been destroyed.
  QWidget* widget() const;

  // Member 15: shows the file and makes it the current document. False when
  // the file cannot be opened; the control then has no document.
  bool OpenFile(const QString& path, const QString& password = {});
  // Member 62: why OpenFile would fail for this file (a Chinese message), as
  // far as that is known without opening it (missing, not a regular file,
  // empty); empty when it may open. The current document stays as it is.
  QString OpenProblem(const QString& path, const QString& password = {});

  // Member 13: the current document's path; empty while none is open.
  QString filePath() override;
  // Member 2: page count of the current document (0 while none is open).
  int pageCount() override;
  // Member 54: the plain text of a page (first page 0), lines broken by CR LF.
  QString pageText(int pageIndex) override;
  // Member 60: starts reading the current document's page texts apart from
  // the window; false while no document is open.
  bool StartTextReading();
  // Member 63: stops the reading that goes on (the user's Esc); pages still
  // to come then end as "stopped", and the next StartTextReading() reads
  // anew. False when no reading was going on.
  bool StopTextReading();
  // Member 61: a page's text once read. While it is still to come the answer
  // is Pending; Ended (with the reason: "done", "pages", "time", "failed",
  // "stopped") when reading stopped before that page.
  struct PageTextState {
    enum Kind { Read, Pending, Ended } kind = Pending;
    QString text;
    QString end;
    bool recognising = false;
    bool recognised = false;  // the page's text came from recognising it as a scan
    QString unreadable;       // why recognition could not read the page
    QStringList notices;
  };
  PageTextState PageTextIfRead(int pageIndex);
  // Members 18 and 17, called before page texts are read.
  void member18(bool value) override;
  void member17(bool value) override;

 signals:
  // Event 8: the user opened a document through the control's own controls.
  void OnOpenDocument(const QString& FilePath);
  // Event 9: more page texts were read, or reading ended (reason non-empty).
  void OnTextReadingProgress(int pagesRead, int pageCount, const QString& end);

 private:
  QVariant call(int dispId, const QVariantList& args = {});
  void receiveEvent(int eventId, const QVariantList& args);

  ViewerDispatch* control_;
  QPointer<QWidget> widget_;
};

}  // namespace viewer
