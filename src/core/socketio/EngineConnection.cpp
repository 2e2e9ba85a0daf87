#include "EngineConnection.h"

#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <QWebSocket>

#include <utility>

#include "SocketIOPacket.h"
#include "core/foundation/Log.h"

namespace socketio {

namespace {

constexpr int kCloseWaitMs = 5000;

// Host and port only: the query carries the sign-in token.
QString hostForLog(const QUrl& url) {
  return url.host() + QLatin1Char(':') + QString::number(url.port(url.scheme() == QLatin1String("wss") ? 443 : 80));
}

}  // namespace

EngineConnection::EngineConnection(const QUrl& url, const std::optional<QSslConfiguration>& ssl, bool logFrames,
                                   QObject* parent)
    : QObject(parent), url_(url), ssl_(ssl), logFrames_(logFrames) {}

EngineConnection::~EngineConnection() {
  if (socket_) {
    QObject::disconnect(socket_, nullptr, this, nullptr);
    socket_->abort();
  }
}

void EngineConnection::open() {
  if (socket_) return;
  socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  if (ssl_) socket_->setSslConfiguration(*ssl_);
  pingTimer_ = new QTimer(this);
  pingTimer_->setSingleShot(true);
  connect(pingTimer_, &QTimer::timeout, this, [this] {
    DLogWarn("socketio no ping within %@ ms: the connection is taken for lost", pingWaitMs_);
    finish(QStringLiteral("ping timeout"));
  });
  connect(socket_, &QWebSocket::textMessageReceived, this, &EngineConnection::received);
  connect(socket_, &QWebSocket::binaryMessageReceived, this, [](const QByteArray& frame) {
    DLogWarn("socketio binary frame of %@ bytes ignored: binary packets are not supported", int(frame.size()));
  });
  // Certificate problems are never waved through; they are logged and the connection fails.
  connect(socket_, &QWebSocket::sslErrors, this, [](const QList<QSslError>& errors) {
    for (const QSslError& error : errors) DLogWarn("socketio TLS error: %@", error.errorString());
  });
  connect(socket_, &QWebSocket::disconnected, this, [this] { finish(QStringLiteral("transport close")); });
  connect(socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
          [this](QAbstractSocket::SocketError error) {
            DLogInfo("socketio transport error %@", int(error));
            finish(QStringLiteral("transport error"));
          });
  DLogInfo("socketio connecting to %@", hostForLog(url_));
  QNetworkRequest request(url_);
  if (ssl_) request.setSslConfiguration(*ssl_);
  socket_->open(request);
}

void EngineConnection::closeQuietly() {
  if (finished_) return;
  finished_ = true;
  open_ = false;
  if (pingTimer_) pingTimer_->stop();
  if (!socket_) return;
  QObject::disconnect(socket_, nullptr, this, nullptr);
  QWebSocket* socket = std::exchange(socket_, nullptr);
  if (socket->state() != QAbstractSocket::ConnectedState) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  // The close packet and the closing handshake go out on their own; a server that never
  // answers the close is cut off.
  if (logFrames_) DLogDebug("socketio send %@", encodeEnginePacket(EnginePacketType::Close));
  socket->sendTextMessage(encodeEnginePacket(EnginePacketType::Close));
  socket->setParent(nullptr);
  QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
  socket->close();
  QTimer::singleShot(kCloseWaitMs, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
}

bool EngineConnection::sendMessage(const QString& text) {
  if (!open_) return false;
  send(encodeEnginePacket(EnginePacketType::Message, text));
  return true;
}

void EngineConnection::send(const QString& frame) {
  if (logFrames_) DLogDebug("socketio send %@", frame);
  socket_->sendTextMessage(frame);
}

void EngineConnection::received(const QString& frame) {
  if (finished_) return;
  if (logFrames_) DLogDebug("socketio received %@", frame);
  const std::optional<EnginePacket> packet = decodeEnginePacket(frame);
  if (!packet) {
    DLogWarn("socketio frame of unknown type ignored");
    return;
  }
  switch (packet->type) {
    case EnginePacketType::Open: {
      if (open_) return;
      const std::optional<EngineOpen> info = decodeEngineOpen(packet->data);
      if (!info) {
        DLogWarn("socketio open packet does not parse");
        finish(QStringLiteral("parse error"));
        return;
      }
      sid_ = info->sid;
      pingWaitMs_ = info->pingIntervalMs + info->pingTimeoutMs;
      open_ = true;
      pingTimer_->start(pingWaitMs_);
      Q_EMIT opened();
      return;
    }
    case EnginePacketType::Ping:
      if (!open_) return;
      pingTimer_->start(pingWaitMs_);
      send(encodeEnginePacket(EnginePacketType::Pong, packet->data));
      return;
    case EnginePacketType::Message:
      if (open_) Q_EMIT message(packet->data);
      return;
    case EnginePacketType::Close:
      finish(QStringLiteral("transport close"));
      return;
    case EnginePacketType::Pong:
    case EnginePacketType::Upgrade:
    case EnginePacketType::Noop:
      return;
  }
}

void EngineConnection::finish(const QString& reason) {
  if (finished_) return;
  finished_ = true;
  open_ = false;
  if (pingTimer_) pingTimer_->stop();
  if (socket_) {
    QObject::disconnect(socket_, nullptr, this, nullptr);
    socket_->abort();
  }
  Q_EMIT closed(reason);
}

}  // namespace socketio
