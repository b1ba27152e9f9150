#pragma once
// A tiny HTTP server on 127.0.0.1 serving fixed pages, for tests that need a
// real page loaded over the network.

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

namespace testsupport {

class LocalHttpServer : public QTcpServer {
  Q_OBJECT
 public:
  explicit LocalHttpServer(QObject* parent = nullptr);
  // Serves `html` at `path`.
  void addPage(const QString& path, const QByteArray& html);
  QUrl url(const QString& path) const;

 private:
  void serve(QTcpSocket* socket);
  QHash<QString, QByteArray> pages_;
};

}  // namespace testsupport
