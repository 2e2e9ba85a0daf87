/*
 * Runs a node child process and talks to it in lines of JSON: commands go to its standard input,
 * answers come back on its standard output. start() takes the first line as the ready report,
 * which supplies the ports and the CA file, so it must succeed before the URLs, the TLS
 * configuration or control() are of use. Later lines are answers, stored in answers_ by command
 * id. Both the ready-read signal and the wait in control() fill that table, and control() takes
 * its own answer out again.
 */
#include "SocketIOTestServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSslCertificate>
#include <QStandardPaths>

#include "TestSupport.h"

namespace sockettest {

namespace {
constexpr int kStartTimeoutMs = 30000;
}

SocketIOTestServer::SocketIOTestServer(Options options) : options_(options) {}

// The child first sees the end of its input and has 5 seconds to leave; after that it is killed
// and waited for again. There is no process if start() was not called or found no node.
SocketIOTestServer::~SocketIOTestServer() {
  if (!process_) return;
  process_->closeWriteChannel();
  if (!process_->waitForFinished(5000)) {
    process_->kill();
    process_->waitForFinished(5000);
  }
}

bool SocketIOTestServer::start() {
  QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (node.isEmpty()) node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
  if (node.isEmpty()) {
    problem_ = QStringLiteral("node is not installed");
    return false;
  }
  process_ = std::make_unique<QProcess>();
  // Errors of the server appear in the test's own error output, which keeps standard output free
  // for the JSON lines.
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_->start(node, {testsupport::sourcePath(QStringLiteral("tests/service/tools/socketio-server.mjs")),
                         QStringLiteral("--dir"), testsupport::freshDir(QStringLiteral("socketio")),
                         QStringLiteral("--ping-interval"), QString::number(options_.pingIntervalMs),
                         QStringLiteral("--ping-timeout"), QString::number(options_.pingTimeoutMs)});
  if (!process_->waitForStarted(kStartTimeoutMs)) {
    problem_ = QStringLiteral("node did not start");
    return false;
  }
  QElapsedTimer timer;
  timer.start();
  // Waits for a whole line, in slices of 200 ms, so that a child that exits early ends the wait at
  // once and not after the full 30 seconds.
  while (!process_->canReadLine()) {
    if (timer.elapsed() > kStartTimeoutMs || process_->state() == QProcess::NotRunning) {
      problem_ = QStringLiteral("the socket.io server did not start");
      return false;
    }
    process_->waitForReadyRead(200);
  }
  const QJsonObject ready = QJsonDocument::fromJson(process_->readLine()).object();
  port_ = ready.value(QStringLiteral("port")).toInt();
  relayPort_ = ready.value(QStringLiteral("relayPort")).toInt();
  caFile_ = ready.value(QStringLiteral("ca")).toString();
  // A first line that is not JSON gives an empty object, so its ports are 0 and it ends here too.
  if (!ready.value(QStringLiteral("ready")).toBool() || port_ == 0 || relayPort_ == 0) {
    problem_ = QStringLiteral("the socket.io server did not report ready");
    return false;
  }
  // Connected only after the ready line was read, so that readAnswers() cannot take that line and
  // drop it for having no id.
  QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, [this] { readAnswers(); });
  return true;
}

QString SocketIOTestServer::url() const {
  return QStringLiteral("https://127.0.0.1:%1/").arg(port_);
}

QString SocketIOTestServer::relayUrl() const {
  return QStringLiteral("https://127.0.0.1:%1/").arg(relayPort_);
}

QSslConfiguration SocketIOTestServer::sslConfiguration() const {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setCaCertificates(QSslCertificate::fromPath(caFile_));
  return configuration;
}

void SocketIOTestServer::readAnswers() {
  while (process_->canReadLine()) {
    const QJsonObject answer = QJsonDocument::fromJson(process_->readLine()).object();
    if (answer.contains(QStringLiteral("id"))) answers_.insert(answer.value(QStringLiteral("id")).toInt(), answer);
  }
}

QJsonValue SocketIOTestServer::control(const QString& command, const QJsonObject& args, int timeoutMs) {
  const int id = nextId_++;
  const QJsonObject message{
      {QStringLiteral("id"), id}, {QStringLiteral("cmd"), command}, {QStringLiteral("args"), args}};
  process_->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
  const bool answered = testsupport::spinUntil(
      [&] {
        // An answer that comes after the timeout stays in the table under its own id. Ids count up
        // from 1, so it is not taken for the answer to a later command.
        readAnswers();
        return answers_.contains(id);
      },
      timeoutMs);
  if (!answered) {
    ADD_FAILURE() << "no answer to socket.io server command " << command.toStdString();
    return QJsonValue(QJsonValue::Undefined);
  }
  const QJsonObject answer = answers_.take(id);
  if (answer.contains(QStringLiteral("error"))) {
    ADD_FAILURE() << "socket.io server command " << command.toStdString()
                  << " failed: " << answer.value(QStringLiteral("error")).toString().toStdString();
    return QJsonValue(QJsonValue::Undefined);
  }
  // An answer with neither an error nor a result also gives undefined, but does not fail the test.
  return answer.value(QStringLiteral("result"));
}

}  // namespace sockettest
