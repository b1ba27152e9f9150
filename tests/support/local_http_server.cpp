/*
 * Answers HTTP requests from a table of pages held in memory. The constructor listens at once on a
 * port the system picks, so url() can build an address right after construction. Each connection
 * gets one answer, from serve(), and is then closed and its socket deleted.
 */
#include "tests/support/local_http_server.h"

#include <QTcpSocket>

namespace testsupport {

LocalHttpServer::LocalHttpServer(QObject* parent) : QTcpServer(parent) {
  listen(QHostAddress::LocalHost, 0);
  connect(this, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

void LocalHttpServer::addPage(const QString& path, const QByteArray& html) { pages_[path] = html; }

QUrl LocalHttpServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

void LocalHttpServer::serve(QTcpSocket* socket) {
  const QByteArray request = socket->readAll();
  // The request line is "GET /page HTTP/1.1", so the second word is the path. It is compared as
  // sent: a query string after it leads to a 404.
  const QList<QByteArray> words = request.left(request.indexOf('\r')).split(' ');
  const QString path = words.size() > 1 ? QString::fromUtf8(words[1]) : QString();
  const bool found = pages_.contains(path);
  const QByteArray body = found ? pages_.value(path) : QByteArray("not found");
  socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                QByteArray("Content-Type: text/html; charset=utf-8\r\nContent-Length: ") +
                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  // Closes only after the pending answer has been written out.
  socket->disconnectFromHost();
}

}  // namespace testsupport
