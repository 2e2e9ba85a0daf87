#pragma once
// A real TURN server for tests: coturn's turnserver on a free port with one long-term
// user, listening and relaying on the machine's own IPv4 address (127.0.0.1 without one), logging
// into the test's temporary folder.
#include <QProcess>
#include <QString>

#include <memory>

namespace testturn {

class TurnServer {
 public:
  TurnServer();
  ~TurnServer();
  // Starts the server and waits until it answers a STUN binding request; false with the reason
  // in `error()` (`missing()` tells that turnserver is not installed).
  bool start(const QString& user, const QString& password, const QString& realm = QStringLiteral("dnmr.test"));
  void stop();
  bool missing() const { return missing_; }
  QString error() const { return error_; }
  int port() const { return port_; }
  // "turn:<address>:<port>?transport=udp"
  QString url() const;
  QString logFile() const { return logFile_; }

 private:
  std::unique_ptr<QProcess> process_;
  int port_ = 0;
  bool missing_ = false;
  QString error_;
  QString logFile_;
};

}  // namespace testturn
