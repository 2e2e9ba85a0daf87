#pragma once
// One Engine.IO v4 connection over a QWebSocket: waits for the server's open packet, answers
// its pings, closes itself when no ping came within pingInterval + pingTimeout, and hands on
// the Socket.IO text of every message. It reports `closed` once, whatever ended it; after that
// it sends nothing more. Lives on the thread that made it.
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

#include <optional>

class QTimer;
class QWebSocket;

namespace socketio {

class EngineConnection : public QObject {
  Q_OBJECT
 public:
  // `url`: the full ws:// or wss:// URL with its query. It is never logged; `logFrames` logs
  // every frame (frames never hold the query).
  EngineConnection(const QUrl& url, const std::optional<QSslConfiguration>& ssl, bool logFrames,
                   QObject* parent = nullptr);
  ~EngineConnection() override;

  void open();
  // Sends the close packet and closes; reports nothing more (the owner asked for it).
  void closeQuietly();
  // Sends one Socket.IO packet's text as a message; false when the connection is not open.
  bool sendMessage(const QString& text);

  bool isOpen() const { return open_; }
  QString sid() const { return sid_; }

 Q_SIGNALS:
  void opened();
  void message(const QString& text);
  // "transport close" (also the server's close packet), "transport error", "ping timeout" or
  // "parse error" (the open packet did not parse).
  void closed(const QString& reason);

 private:
  void received(const QString& frame);
  void finish(const QString& reason);
  void send(const QString& frame);

  QUrl url_;
  std::optional<QSslConfiguration> ssl_;
  bool logFrames_ = false;
  QWebSocket* socket_ = nullptr;
  QTimer* pingTimer_ = nullptr;
  int pingWaitMs_ = 0;
  QString sid_;
  bool open_ = false;
  bool finished_ = false;
};

}  // namespace socketio
