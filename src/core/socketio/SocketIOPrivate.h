#pragma once
// What the manager and its sockets know of each other (internal to this folder): the manager
// carries the packets of every namespace over its one engine connection and tells each socket
// of the connection's changes; a socket keeps its namespace state, handlers and acknowledgements.
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

#include "SocketIOClient.h"
#include "SocketIOPacket.h"

class QTimer;

namespace socketio {

class EngineConnection;

class SocketManager::Private {
 public:
  explicit Private(SocketManager* q, const QUrl& url, const SocketManagerOptions& options);
  ~Private();

  // Opens the engine connection unless one is open or opening (or a reconnection is waiting).
  void open();
  // Sends a packet on the open connection; false when there is none.
  bool send(const Packet& packet);
  bool isOpen() const;
  // A socket stopped using the connection: closes it when no socket wants it any more.
  void socketLeft();

  void engineOpened();
  void engineMessage(const QString& text);
  void engineClosed(const QString& reason);
  void connectTimedOut();
  void startEngine();
  void scheduleReconnect();
  void attemptReconnect();
  // Drops the engine connection without reports from it.
  void dropEngine();
  void setStatus(SocketIOStatus status);
  bool anySocketWantsConnection() const;
  QList<QPointer<SocketIOClient>> wantingSockets() const;
  int nextDelayMs();

  SocketManager* q;
  QUrl engineUrl;  // never logged: its query carries the connect parameters
  SocketManagerOptions options;
  std::map<QString, SocketIOClient*> sockets;  // owned (children of the manager)
  QPointer<EngineConnection> engine;
  QTimer* reconnectTimer = nullptr;
  QTimer* connectTimer = nullptr;
  SocketIOStatus status = SocketIOStatus::NotConnected;
  bool engineWasOpen = false;
  int attempts = 0;  // reconnection attempts since the connection was last open
  bool stopped = false;
};

class SocketIOClient::Private {
 public:
  Private(SocketIOClient* q, SocketManager* manager, const QString& nsp);

  // From the manager.
  void engineOpened(int reconnectAttempt);  // 0: not a reconnection
  void packet(const Packet& packet);
  // The engine connection went away; `reconnecting` tells whether the manager will try again.
  void engineClosed(const QString& reason, bool reconnecting);
  void connectFailed(const QString& reason, bool reconnecting);
  void reconnectAttempt(int attempt);
  void managerDisconnected();
  void gaveUp();

  // Each of these may run handlers, which may delete the socket: false when it is gone.
  bool joined(const Packet& packet);
  bool left(const QString& reason, SocketIOStatus status);
  bool dispatch(const QString& event, const QJsonArray& data, const SocketAckEmitter& ack = {});
  bool dispatchEvent(const Packet& packet);
  bool acknowledged(const Packet& packet);
  bool failPendingAcks();
  bool setStatus(SocketIOStatus status);
  void sendConnect();

  struct Handler {
    int id;
    QString event;
    SocketEventHandler handler;
  };
  struct PendingAck {
    std::function<void(const QJsonArray&)> done;
    QTimer* timer = nullptr;
  };

  SocketIOClient* q;
  SocketManager* manager;
  QString nsp;
  QString sid;
  SocketIOStatus status = SocketIOStatus::NotConnected;
  bool wantsConnection = false;
  int pendingReconnect = 0;  // the attempt number to report after the next "connect"
  QList<Handler> handlers;
  int nextHandlerId = 1;
  qint64 nextAckId = 0;
  std::map<qint64, PendingAck> pendingAcks;
};

}  // namespace socketio
