#pragma once
// A small Socket.IO v5 client over Engine.IO v4, WebSocket transport only (QWebSocket): one
// manager per server URL, its default socket on the namespace "/", events with data lists and
// acknowledgements, the server's ping answered, the connection watched by the ping time-out,
// and reconnection with a growing, randomised delay.
//
// Threads: a manager and its sockets belong to the thread that created them, which runs a Qt
// event loop. Every handler and acknowledgement callback runs on that thread.
//
// Client events delivered to the handlers registered with `on` (besides the server's own):
// "connect" (data: the namespace; the namespace is joined, again after every reconnection),
// "disconnect" (data: the reason: "io client disconnect", "io server disconnect", "transport
// close", "transport error", "ping timeout", "forced reconnect"), "reconnect" (data: the
// attempt number, once the lost connection is back, after its "connect"), "reconnectAttempt"
// (data: the attempt number), "error" (data: one text: the server's refusal of the namespace,
// e.g. "Authentication error", or why a connection attempt failed: "transport error",
// "transport close", "timeout"), "statusChange" (data: the status number). A socket waiting to
// be reconnected is Connecting; the server's disconnect, a refusal and `disconnect()` leave it
// Disconnected, and none of them is reconnected. Binary packets are not spoken: they are
// dropped with a log line.
//
// Logging: the connection URL is never logged (its query carries the connect parameters, among
// them the sign-in token); frames are logged only with `log` set.
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace socketio {

enum class SocketIOStatus { NotConnected = 0, Disconnected = 1, Connecting = 2, Connected = 3 };

struct SocketManagerOptions {
  bool log = false;       // frames logged (never the connect parameters: they carry tokens)
  bool compress = false;  // asked for; QWebSocket offers no per-message compression, so unused
  // Query parameters of the connection URL, sent with every (re)connection. Values are
  // written as text (numbers in decimal, flags as "true"/"false").
  QVariantMap connectParams;
  bool forcePolling = false;  // both transport flags map onto the one WebSocket transport
  bool forceWebsockets = false;
  bool reconnects = true;
  int reconnectAttempts = -1;                         // -1: without end
  int reconnectWaitMs = 1000;                         // first delay; doubles per attempt
  int reconnectWaitMaxMs = 5000;                      // cap of the delay
  double randomizationFactor = 0.5;                   // the delay is varied by up to this share
  int connectTimeoutMs = 20000;                       // a (re)connection that takes longer counts as failed
  std::optional<QSslConfiguration> sslConfiguration;  // wss: whom to trust; default: the system's
  QString path = QStringLiteral("/socket.io/");
};

class SocketIOClient;

// Acknowledges one received event: sends the data list back under the event's ack id. Calling
// it a second time, or for an event that asked for none, does nothing.
using SocketAckEmitter = std::function<void(const QJsonArray& data)>;
using SocketEventHandler = std::function<void(const QJsonArray& data, const SocketAckEmitter& ack)>;

class SocketManager : public QObject {
  Q_OBJECT
 public:
  // `url`: "https://host[:port]/" or "http://...", turned into wss:// or ws:// with the
  // Engine.IO query ("EIO=4", "transport=websocket") and the connect parameters.
  SocketManager(const QUrl& url, const SocketManagerOptions& options, QObject* parent = nullptr);
  ~SocketManager() override;

  SocketIOClient* defaultSocket();  // the namespace "/", made on first use
  SocketIOClient* socket(const QString& nsp);

  // Closes the engine connection and stops reconnecting; the sockets report "disconnect".
  void disconnect();
  // Drops the current connection (if any) and connects again at once; the sockets rejoin.
  void reconnect();

  SocketIOStatus status() const;
  const SocketManagerOptions& options() const;

 private:
  class Private;
  std::unique_ptr<Private> d;
  friend class SocketIOClient;
};

class SocketIOClient : public QObject {
  Q_OBJECT
 public:
  ~SocketIOClient() override;

  // Adds a handler for an event name; returns an id for `off`. Handlers of one name run in the
  // order they were added.
  int on(const QString& event, SocketEventHandler handler);
  void off(int handlerId);
  void off(const QString& event);

  // Joins the namespace, opening the manager's connection when needed.
  void connect();
  // Leaves the namespace (sends its disconnect packet); the manager's connection closes when
  // no socket uses it any more.
  void disconnect();

  SocketIOStatus status() const;
  QString sid() const;  // the namespace session id while connected

  // Sends an event with its data list. While not connected the event is dropped (logged).
  void emitEvent(const QString& event, const QJsonArray& items);
  // The same with an acknowledgement asked for: `done` gets the answer's data list, or is
  // called once with {"NO ACK"} when none came within `timeoutMs` (0 or less: no time limit) or
  // the socket disconnected. While not connected it gets {"NO ACK"} from the event loop.
  void emitEventWithAck(const QString& event, const QJsonArray& items, int timeoutMs,
                        std::function<void(const QJsonArray& data)> done);

 private:
  SocketIOClient(SocketManager* manager, const QString& nsp);
  class Private;
  std::unique_ptr<Private> d;
  friend class SocketManager;
  friend class SocketManager::Private;
};

}  // namespace socketio
