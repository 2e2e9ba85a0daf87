#pragma once
// The npm socket.io server of tests/service/tools/socketio-server.mjs for one test: HTTPS on
// loopback with a certificate authority of its own and a TCP relay in front that the test can cut
// or freeze. Commands run while the event loop turns, so that a client on this thread can answer.
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QSslConfiguration>
#include <QString>

#include <memory>

class QProcess;

namespace sockettest {

class SocketIOTestServer {
 public:
  struct Options {
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
  };
  explicit SocketIOTestServer(Options options);
  ~SocketIOTestServer();

  // Starts the server; false with the reason in `problem()`.
  bool start();
  QString problem() const { return problem_; }

  // "https://127.0.0.1:<port>/" of the server itself or of the relay in front of it.
  QString url() const;
  QString relayUrl() const;
  // Trusts the server's certificate authority (and nothing else).
  QSslConfiguration sslConfiguration() const;

  // Runs a command; a failed or unanswered one fails the running test and answers undefined.
  QJsonValue control(const QString& command, const QJsonObject& args = {}, int timeoutMs = 10000);

 private:
  void readAnswers();

  Options options_;
  std::unique_ptr<QProcess> process_;
  QString problem_;
  QString caFile_;
  int port_ = 0;
  int relayPort_ = 0;
  int nextId_ = 1;
  QHash<int, QJsonObject> answers_;
};

}  // namespace sockettest
