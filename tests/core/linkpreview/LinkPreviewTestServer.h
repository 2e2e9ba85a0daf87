#pragma once
// A local web server for the preview fetch tests: answers each path with fixed bytes, or never
// (a slow page), and counts the requests it saw. Runs on the GUI thread's event loop.
#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <functional>
#include <optional>

#include "TestSupport.h"
#include "core/linkpreview/LinkPreviewFetcher.h"
#include "platform/DispatchQueue.h"

namespace previewtest {

inline QByteArray answer(const QByteArray& type, const QByteArray& body, const QByteArray& status = "200 OK",
                         const QByteArray& extra = {}) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\n" + extra + "Connection: close\r\n\r\n" + body;
}

inline QByteArray redirectTo(const QByteArray& location, const QByteArray& status = "302 Found") {
  return answer("text/plain", {}, status, "Location: " + location + "\r\n");
}

inline QByteArray png(const QColor& colour, int side = 200) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class TestServer : public QObject {
 public:
  TestServer() {
    server_.listen(QHostAddress(QStringLiteral("127.0.0.1")));
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(server_.serverPort()); }
  QUrl url(const QByteArray& path) const { return QUrl::fromEncoded(base() + path); }
  // nullopt: the request is read and never answered.
  QHash<QByteArray, std::optional<QByteArray>> routes;
  QList<QByteArray> requests;
  // Answered, but the connection is left open (a server ignoring "Connection: close").
  QSet<QByteArray> keepOpen;

 private:
  void onData(QTcpSocket* socket) {
    QByteArray& data = pending_[socket];
    data += socket->readAll();
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) return;
    requests.append(data.left(end));
    const QByteArray path = data.split(' ').value(1);
    const auto it = routes.constFind(path);
    if (it == routes.constEnd()) {
      socket->write(answer("text/plain", "missing", "404 Not Found"));
      socket->disconnectFromHost();
    } else if (*it) {
      socket->write(**it);
      if (!keepOpen.contains(path)) socket->disconnectFromHost();
    }
    pending_.remove(socket);
  }
  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> pending_;
};

// Runs the fetch on a worker thread while the GUI thread serves.
inline linkpreview::FetchResult fetchOffThread(const QUrl& url, const linkpreview::Limits& limits = {}) {
  auto result = std::make_shared<std::optional<linkpreview::FetchResult>>();
  platform::DispatchQueue::global()->async(
      [url, limits, result] { *result = linkpreview::fetchMetadata(url, limits); });
  testsupport::spinUntil([&] { return result->has_value(); }, 20000);
  return result->value_or(linkpreview::FetchResult{linkpreview::FetchError::TimedOut, {}});
}

}  // namespace previewtest
