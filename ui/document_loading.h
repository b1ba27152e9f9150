#pragma once
// Reads a TXT or RTF document off the window's thread while the window's
// event loop goes on. An RTF file is laid into a text document in a worker,
// which then hands it over whole with its text. A plain-text file's text is
// handed over as soon as it is decoded, so that it can be sent on at once;
// its document for the plain-text view follows from the worker. stop() ends
// a wait at once; what the worker makes afterwards is thrown away.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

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
  explicit DocumentLoading(Progress progress, QObject* parent = nullptr);

  struct Loaded {
    bool ok = false;
    QString plainText;  // the document's text, CR LF between lines
    // A plain-text file: no formatting to keep, and no document here.
    bool plain = false;
    // An RTF file's document, living on this object's thread.
    std::unique_ptr<QTextDocument> document;
  };
  // The file at `path` read in `font`. *error is set (a Chinese message)
  // when the file cannot be read. For a plain-text file `later`, if given,
  // gets the document for a plain-text view (laid out per paragraph, on
  // demand) on this object's thread, unless stop() comes first.
  // Throws web::Cancelled once stop() was called.
  Loaded load(const QString& path, const QFont& font, QString* error, LaterDocument later = {});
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
  void waitFor(const std::function<bool()>& done, const std::function<void()>& look = {});

  Progress progress_;
  bool stopped_ = false;
};

// A document for a QPlainTextEdit holding the paragraphs (separated by '\n'),
// made on the calling thread and moved to `home`.
std::unique_ptr<QTextDocument> PlainViewDocument(const QString& paragraphs, const QFont& font, QThread* home);

}  // namespace ui
