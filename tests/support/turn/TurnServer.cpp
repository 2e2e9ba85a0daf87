#include "TurnServer.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUdpSocket>

namespace testturn {

namespace {

// libnice gathers on no loopback interface and its requests to a server on 127.0.0.1 go
// unanswered, so the server listens on the machine's first other IPv4 address when it has one.
QHostAddress listenAddress() {
  for (const QHostAddress& address : QNetworkInterface::allAddresses())
    if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) return address;
  return QHostAddress(QHostAddress::LocalHost);
}

// A port free for both UDP and TCP right now, outside the range of ports bound to 0: one from it
// could be taken by another process (the call tests' candidates) between this check and the
// server's own bind, and coturn then tries that bind again without end.
int freePort() {
  for (int attempt = 0; attempt < 200; ++attempt) {
    const quint16 port = testsupport::portBelowTheSystemsRange();
    QTcpServer tcp;
    if (!tcp.listen(listenAddress(), port)) continue;
    QUdpSocket udp;
    if (udp.bind(listenAddress(), port, QAbstractSocket::DontShareAddress)) return port;
  }
  return 0;
}

QByteArray bindingRequest() {
  QByteArray request(20, '\0');
  request[0] = 0x00;
  request[1] = 0x01;  // binding request, no attributes
  const quint32 cookie = 0x2112A442;
  for (int i = 0; i < 4; ++i) request[4 + i] = char((cookie >> (24 - 8 * i)) & 0xff);
  for (int i = 8; i < 20; ++i) request[i] = char(QRandomGenerator::global()->bounded(256));
  return request;
}

}  // namespace

TurnServer::TurnServer() = default;
TurnServer::~TurnServer() {
  stop();
}

QString TurnServer::url() const {
  return QStringLiteral("turn:%1:%2?transport=udp").arg(listenAddress().toString()).arg(port_);
}

bool TurnServer::start(const QString& user, const QString& password, const QString& realm) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("turnserver"));
  if (program.isEmpty()) {
    missing_ = true;
    error_ = QStringLiteral("turnserver (coturn) is not installed");
    return false;
  }
  port_ = freePort();
  if (!port_) {
    error_ = QStringLiteral("no free loopback port");
    return false;
  }
  const QString folder = testsupport::processTempRoot() + QStringLiteral("/turn-%1").arg(port_);
  QDir().mkpath(folder);
  logFile_ = folder + QStringLiteral("/turn.log");
  process_ = std::make_unique<QProcess>();
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->setStandardOutputFile(folder + QStringLiteral("/turn.out"));
  process_->setProgram(program);
  process_->setArguments({QStringLiteral("-n"), QStringLiteral("--listening-ip=%1").arg(listenAddress().toString()),
                          QStringLiteral("--listening-port=%1").arg(port_),
                          QStringLiteral("--relay-ip=%1").arg(listenAddress().toString()),
                          QStringLiteral("--allow-loopback-peers"), QStringLiteral("--no-cli"),
                          QStringLiteral("--no-tls"), QStringLiteral("--no-dtls"), QStringLiteral("--lt-cred-mech"),
                          QStringLiteral("--fingerprint"), QStringLiteral("--user=%1:%2").arg(user, password),
                          QStringLiteral("--realm=%1").arg(realm), QStringLiteral("--log-file=%1").arg(logFile_),
                          QStringLiteral("--simple-log"), QStringLiteral("--pidfile=%1/turn.pid").arg(folder),
                          QStringLiteral("--userdb=%1/turn.db").arg(folder)});
  process_->start();
  if (!process_->waitForStarted(10000)) {
    error_ = QStringLiteral("turnserver did not start: ") + process_->errorString();
    return false;
  }
  // Listening: it answers a STUN binding request on its port.
  QUdpSocket probe;
  probe.bind(listenAddress(), 0);
  int rounds = 0;
  const bool answered = testsupport::spinUntil(
      [&] {
        if (process_->state() != QProcess::Running) return false;
        while (probe.hasPendingDatagrams()) {
          const QByteArray reply = probe.receiveDatagram().data();
          if (reply.size() >= 2 && reply[0] == 0x01 && reply[1] == 0x01) return true;
        }
        if (rounds++ % 20 == 0) probe.writeDatagram(bindingRequest(), listenAddress(), quint16(port_));
        return false;
      },
      15000);
  if (!answered) {
    // What the server said, a bind it keeps trying among it.
    QFile out(folder + QStringLiteral("/turn.out"));
    const QByteArray said = out.open(QIODevice::ReadOnly) ? out.readAll().right(600) : QByteArray();
    error_ =
        QStringLiteral("turnserver did not answer on port %1; it said: %2").arg(port_).arg(QString::fromUtf8(said));
    stop();
    return false;
  }
  return true;
}

void TurnServer::stop() {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
      process_->kill();
      process_->waitForFinished(5000);
    }
  }
  process_.reset();
}

}  // namespace testturn
