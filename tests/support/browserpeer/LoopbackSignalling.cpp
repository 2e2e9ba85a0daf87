/*
 * Provides the HTTP page server, the WebSocket relay and the relay client that let a browser page
 * and a test exchange call signalling on loopback. Both servers bind a port chosen by the system,
 * so listen() has to succeed before port() is of use to a page address or to RelayClient::open().
 * The relay forwards text without reading it; JSON is parsed and built only in the client.
 * Everything runs on Qt signals, so the owning thread needs an event loop.
 */
#include "LoopbackSignalling.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace browserpeer {

PageServer::PageServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
  connect(server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      // A request may arrive in pieces, such as "GET / HT" and then the rest. Peeking leaves the
      // bytes buffered, so each readyRead sees the head from its start, and the property stops a
      // second answer.
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // Answer once the request's head is complete; the body of a GET is empty.
        if (!socket->property("answered").toBool() && socket->peek(65536).contains("\r\n\r\n")) {
          socket->setProperty("answered", true);
          // The root path gets the page, with or without a query; another path, such as
          // /favicon.ico, gets a 404.
          const bool page = socket->peek(65536).startsWith("GET / ") || socket->peek(65536).startsWith("GET /?");
          const QByteArray body = page ? page_ : QByteArray("not found");
          socket->write(QByteArray(page ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                        "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
                        "Content-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
          // Closes only after the pending bytes are written; the disconnected signal then deletes
          // the socket.
          socket->disconnectFromHost();
        }
      });
    }
  });
}

// Reads the page once, so later changes to the file are not served.
bool PageServer::listen(QString* error) {
  QFile file(QStringLiteral(DNMR_BROWSERPEER_PAGE));
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read the peer page: ") + file.errorString();
    return false;
  }
  page_ = file.readAll();
  // Port 0 lets the system pick a free port, so parallel runs do not collide.
  if (!server_->listen(QHostAddress::LocalHost, 0)) {
    if (error) *error = server_->errorString();
    return false;
  }
  return true;
}

quint16 PageServer::port() const {
  return server_->serverPort();
}

Relay::Relay(QObject* parent)
    : QObject(parent), server_(new QWebSocketServer(QStringLiteral("relay"), QWebSocketServer::NonSecureMode, this)) {
  connect(server_, &QWebSocketServer::newConnection, this, &Relay::onConnection);
}

bool Relay::listen(QString* error) {
  if (!server_->listen(QHostAddress::LocalHost, 0)) {
    if (error) *error = server_->errorString();
    return false;
  }
  return true;
}

quint16 Relay::port() const {
  return server_->serverPort();
}

void Relay::onConnection() {
  while (QWebSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    clients_.append(socket);
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
      bool passed = false;
      for (QWebSocket* other : std::as_const(clients_)) {
        if (other == socket) continue;
        other->sendTextMessage(text);
        passed = true;
      }
      // Nobody else was connected, so the text is kept for a later client.
      if (!passed) waiting_.append(text);
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
      // Taken off the list before deletion, so the forwarding loop does not reach a dead socket.
      clients_.removeAll(socket);
      socket->deleteLater();
    });
    // The newcomer is already in the list, so more than one means it has a partner. If the first
    // client sent an offer and two candidates while alone, the second gets those three in that
    // order, and the queue is emptied.
    if (clients_.size() > 1) {
      for (const QString& text : std::as_const(waiting_)) socket->sendTextMessage(text);
      waiting_.clear();
    }
  }
}

RelayClient::RelayClient(QObject* parent) : QObject(parent), socket_(new QWebSocket(QString(), {}, this)) {
  connect(socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that is not a JSON object is dropped without a signal.
    if (document.isObject()) Q_EMIT message(document.object());
  });
}

// Only begins connecting; isOpen() turns true later, from the event loop.
void RelayClient::open(quint16 port) {
  socket_->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
}

bool RelayClient::isOpen() const {
  return socket_->state() == QAbstractSocket::ConnectedState;
}

void RelayClient::send(const QJsonObject& message) {
  socket_->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void RelayClient::sendDescription(const QString& type, const QString& sdp) {
  send({{QStringLiteral("type"), type}, {QStringLiteral("sdp"), sdp}});
}

// The keys are those of the browser's RTCIceCandidateInit, so a page can pass the object straight
// to addIceCandidate.
void RelayClient::sendCandidate(const QString& candidate, const QString& sdpMid, int sdpMLineIndex) {
  send({{QStringLiteral("candidate"), candidate},
        {QStringLiteral("sdpMid"), sdpMid},
        {QStringLiteral("sdpMLineIndex"), sdpMLineIndex}});
}

}  // namespace browserpeer
