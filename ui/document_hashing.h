#pragma once
// A document's hash worked out on a thread of its own: a large file takes a
// second or more to read, and the window must go on painting meanwhile.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QThread;

namespace ui {

class DocumentHashing : public QObject {
  Q_OBJECT
 public:
  explicit DocumentHashing(QString path, QObject* parent = nullptr);
  // Tells the thread to give up and waits for it: it stops within one piece
  // of the file, and nothing it held outlives this object.
  ~DocumentHashing() override;

  void start();

 signals:
  // On this object's thread; empty when the file could not be read.
  void finished(const QByteArray& hash);

 private:
  QString path_;
  std::shared_ptr<QByteArray> hash_;
  std::unique_ptr<QThread> thread_;
};

}  // namespace ui
