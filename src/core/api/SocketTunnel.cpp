#include "core/api/SocketTunnel.h"

#include <QMutex>

namespace api::tunnel {

namespace {
QMutex& lookupLock() {
  static QMutex lock;
  return lock;
}
Lookup& currentLookup() {
  static Lookup lookup;
  return lookup;
}
}  // namespace

void setSocketServicerLookup(Lookup lookup) {
  QMutexLocker locker(&lookupLock());
  currentLookup() = std::move(lookup);
}

std::shared_ptr<SocketTunnel> getSocketServicer(const QString& account) {
  Lookup lookup;
  {
    QMutexLocker locker(&lookupLock());
    lookup = currentLookup();
  }
  return lookup ? lookup(account) : nullptr;
}

}  // namespace api::tunnel
