#pragma once
// The loopback side of a browser call test: a web server that hands out the peer page, a relay
// that passes every text message between the page and the test, and the test's own client of
// that relay. Everything listens on 127.0.0.1 only.
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QWebSocket;
class QWebSocketServer;

namespace browserpeer {

// Serves the peer page at every path (one request per connection).
class PageServer : public QObject {
  Q_OBJECT
 public:
  explicit PageServer(QObject* parent = nullptr);
  // False when the page cannot be read or the port cannot be bound.
  bool listen(QString* error);
  quint16 port() const;

 private:
  QTcpServer* server_;
  QByteArray page_;
};

// Passes each text message to every other client; messages sent while a client is alone wait
// for the next one to join.
class Relay : public QObject {
  Q_OBJECT
 public:
  explicit Relay(QObject* parent = nullptr);
  bool listen(QString* error);
  quint16 port() const;
  int clients() const { return static_cast<int>(clients_.size()); }

 private:
  void onConnection();
  QWebSocketServer* server_;
  QList<QWebSocket*> clients_;
  QList<QString> waiting_;
};

// The test's end of the relay: JSON objects in and out.
class RelayClient : public QObject {
  Q_OBJECT
 public:
  explicit RelayClient(QObject* parent = nullptr);
  void open(quint16 port);
  bool isOpen() const;
  void send(const QJsonObject& message);
  // The JSON forms of descriptions and candidates.
  void sendDescription(const QString& type, const QString& sdp);
  void sendCandidate(const QString& candidate, const QString& sdpMid, int sdpMLineIndex);

 Q_SIGNALS:
  void message(const QJsonObject& message);

 private:
  QWebSocket* socket_;
};

}  // namespace browserpeer
