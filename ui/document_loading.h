#pragma once
// Reads a TXT or RTF document off the window's thread while the window's
// event loop goes on: the file is decoded and laid into a text document in a
// worker, which then hands the document over whole. stop() ends a wait at
// once; the worker's document is then thrown away.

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
  using Progress = std::function<void(qint64 bytes)>;
  explicit DocumentLoading(Progress progress, QObject* parent = nullptr);

  struct Loaded {
    std::unique_ptr<QTextDocument> document;  // null when the file cannot be read
    QString plainText;                         // the document's text, CR LF between lines
    bool plain = false;                        // a plain-text file: no formatting to keep
  };
  // The document read from `path` in `font`, living on this object's thread,
  // with its text (made in the worker too: for a large file that takes a
  // while). *error is set (a Chinese message) when the file cannot be read.
  // Throws web::Cancelled once stop() was called.
  Loaded load(const QString& path, const QFont& font, QString* error);
  // Lets the event loop run once (posted events, repaints, input).
  // Throws web::Cancelled once stop() was called.
  void yieldOnce();
  // The window is closing.
  void stop();

 signals:
  void stopRequested();

 private:
  Progress progress_;
  bool stopped_ = false;
};

}  // namespace ui
