#pragma once
// The local service emulator (tests/service/emulator) for one test: started on loopback on a
// free port with a certificate authority of its own, and the deployment settings pointed at it
// (every host list of the staging deployment, the port, the trusted CA file) until it stops.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QProcess;

namespace testsupport {

class ServiceEmulator {
 public:
  struct Options {
    // Loopback addresses the emulator serves; all lists of the deployment name them in this order.
    QStringList hosts = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")};
    // Top-level deployment keys to set on top (after the emulator's own).
    QJsonObject deployment;
    // Keep what the service holds in a file of the emulator's folder, so that restart() brings it
    // back (as scripts/emulator.sh does between runs).
    bool keepState = false;
    // The port to serve; 0: a free one.
    int port = 0;
  };

  // Where failures go (a failed start, an unanswered or failed command). The test main makes
  // each one fail the running test; without a reporter they are only logged, so a program
  // without a test runner can start the emulator too (it must set DNMR_TEST_ROOT to a private
  // folder first, as the test main does: the emulator's files go there).
  using FailureReporter = std::function<void(const QString& message)>;
  static void setFailureReporter(FailureReporter reporter);

  ServiceEmulator();
  explicit ServiceEmulator(Options options);
  ~ServiceEmulator();
  ServiceEmulator(const ServiceEmulator&) = delete;
  ServiceEmulator& operator=(const ServiceEmulator&) = delete;

  bool isRunning() const;
  // Stops the emulator and starts it again in the same folder on the same port: with keepState
  // it comes back with what it held, and with the same certificate authority either way.
  bool restart();
  // The same, with a step run while it is stopped (a test that rewrites the state file).
  bool restart(const std::function<void()>& whileStopped);
  // The file its state is kept in (with keepState).
  QString stateFile() const;
  // Why it is not running (empty when it is).
  QString problem() const { return problem_; }

  int port() const { return port_; }
  QStringList hosts() const { return options_.hosts; }
  // A loopback address on which nothing listens.
  static QString deadHost() { return QStringLiteral("127.0.0.99"); }
  QString caFile() const { return caFile_; }
  QString signingKey() const { return signingKey_; }
  // "https://<host>:<port>" of a served host.
  QString baseUrl(int hostIndex = 0) const;
  // The deployment settings file in use; rewrite it with setDeployment().
  QString deploymentFile() const { return deploymentFile_; }
  // Sets top-level deployment keys and reloads the settings.
  void setDeployment(const QJsonObject& keys);
  // The deployment settings as written now.
  QJsonObject deployment() const { return deployment_; }

  // Runs a test command; a failed command is reported as a failure and answers undefined.
  QJsonValue control(const QString& command, const QJsonObject& args = {});
  // Requests recorded so far, oldest first (only paths beginning with the prefix when given).
  QJsonArray requests(const QString& pathPrefix = {});
  // The last recorded request of a path prefix, or an empty object.
  QJsonObject lastRequest(const QString& pathPrefix = {});
  // Waits until `count` requests of the prefix were recorded (the call may still be replying).
  bool waitForRequests(const QString& pathPrefix, int count, int timeoutMs = 15000);
  void clearRequests();
  // Scripts the next reply (or `times` replies, -1 forever) of a path: {"method", "path" or
  // "prefix", "host", "status", "json", "body" or
  // "bodyBase64" (binary bodies), "delayMs", "drop"}.
  void respond(const QJsonObject& script);
  // Seeds an account; answers the stored record.
  QJsonObject addAccount(const QString& name, const QString& token, qint64 userId, const QJsonObject& more = {});

 private:
  void start();
  void stop();
  void writeDeployment();

  Options options_;
  std::unique_ptr<QProcess> process_;
  QString problem_;
  QString dir_;
  QString caFile_;
  QString signingKey_;
  QString deploymentFile_;
  QJsonObject deployment_;
  int port_ = 0;
  int nextId_ = 1;
};

}  // namespace testsupport
