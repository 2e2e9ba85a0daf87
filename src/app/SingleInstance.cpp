/*
 * Lets a second start of the program with the same profile folder wake the first one over a local
 * socket. Call notifyRunningInstance first and listen only when it returns false, because listen
 * removes a socket file that is in its way.
 */
#include "app/SingleInstance.h"

#include <unistd.h>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace app {
namespace {
constexpr char kRaiseRequest[] = "raise\n";
constexpr int kConnectTimeoutMs = 500;
}  // namespace

// The user id keeps users apart, and the absolute path makes a relative and a full spelling of one
// folder agree. Sixteen hex digits are the first 8 of the digest's 32 bytes.
QString SingleInstance::serverName(const QString& profileFolder) {
  // The folder's path may be long or hold any character: name the socket by its digest.
  const QByteArray digest =
      QCryptographicHash::hash(QFileInfo(profileFolder).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  return QStringLiteral("dunmar-%1-%2").arg(QString::number(::getuid()), QString::fromLatin1(digest));
}

SingleInstance::SingleInstance(const QString& profileFolder, QObject* parent)
    : QObject(parent), name_(serverName(profileFolder)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::notifyRunningInstance() {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kRaiseRequest);
  // Writing only fills a buffer; without the wait the local socket could be destroyed before the
  // request is sent.
  socket.waitForBytesWritten(kConnectTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

void SingleInstance::close() {
  if (!server_) return;
  server_->close();
  delete server_;
  server_ = nullptr;
}

bool SingleInstance::listen() {
  close();
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // A socket file left by a program that ended without closing it: nobody answered on it above.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) return false;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    // One signal may stand for several waiting connections, so take them until none is left.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // The request is compared without its line end, so "raise" alone is enough.
        if (socket->readAll().startsWith(QByteArray(kRaiseRequest).trimmed())) Q_EMIT activationRequested();
        socket->disconnectFromServer();
      });
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  return true;
}

}  // namespace app
