#pragma once
// Reads a TXT or RTF document off the window's thread while the window's
// event loop goes on. An RTF file is laid into a text document in a worker,
// which then hands it over whole with its text. A plain-text file's text is
// handed over as soon as its start is decoded, so that it can be sent on at
// once; the whole text and the document for the plain-text view follow from
// the worker. stop() ends a wait at once and tells the workers to stop; what
// they make afterwards is thrown away.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "text/rtf_reader.h"

class QFont;
class QTextDocument;

namespace ui {

class DocumentLoading : public QObject {
  Q_OBJECT
 public:
  // Bytes of the file read so far, of `total`.
  using Progress = std::function<void(qint64 read, qint64 total)>;
  // Takes a plain-text file's document once the worker has built it.
  using LaterDocument = std::function<void(std::unique_ptr<QTextDocument>)>;
  // What a worker hands over; the rest of a text that came in its start.
  struct Handover;
  using Rest = std::shared_ptr<Handover>;
  explicit DocumentLoading(Progress progress, QObject* parent = nullptr);

  struct Loaded {
    bool ok = false;
    // The document's text, CR LF between lines; only its start when `rest`
    // is set (wholeText(rest) gives all of it).
    QString plainText;
    Rest rest;
    // A plain-text file: no formatting to keep, and no document here.
    bool plain = false;
    // An RTF file's document, living on this object's thread, laid out for
    // a QPlainTextEdit when `forPlainView` (a document too large for
    // QTextEdit to lay out without holding the window up).
    std::unique_ptr<QTextDocument> document;
    bool forPlainView = false;
  };
  // The file at `path` read in `font`. *error is set (a Chinese message)
  // when the file cannot be read. For a plain-text file `later`, if given,
  // gets the document for a plain-text view (laid out per paragraph, on
  // demand) on this object's thread, unless stop() comes first.
  // Throws web::Cancelled once stop() was called.
  Loaded load(const QString& path, const QFont& font, QString* error, LaterDocument later = {});
  // The whole text of a load whose text came as a start, once the worker
  // has it. Throws web::Cancelled once stop() was called.
  QString wholeText(const Rest& rest);
  // A document for the plain-text view holding `text` (CR LF or LF between
  // lines), built in a worker while the event loop goes on.
  // Throws web::Cancelled once stop() was called.
  std::unique_ptr<QTextDocument> plainDocument(const QString& text, const QFont& font);
  // Lets the event loop run once (posted events, repaints, input).
  // Throws web::Cancelled once stop() was called.
  void yieldOnce();
  // The window is closing.
  void stop();

 signals:
  void stopRequested();

 private:
  // Runs the event loop until `done` is true or stop() is called; `look`
  // is called on every look at the worker.
  void waitFor(Handover& handover, const std::function<bool()>& done, const std::function<void()>& look = {});

  Progress progress_;
  bool stopped_ = false;
};

// A document for a QPlainTextEdit holding the paragraphs (separated by '\n'),
// made on the calling thread and moved to `home`; null when `stop` said so
// before it was done.
std::unique_ptr<QTextDocument> PlainViewDocument(const QString& paragraphs, const QFont& font, QThread* home,
                                                 const std::function<bool()>& stop = {});

}  // namespace ui
