#include "platform/Reachability.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QThread>
#include <QVariantMap>

#include "platform/NotificationCenter.h"

namespace platform {

namespace {

bool isReachableState(QNetworkInformation::Reachability state) {
  return state != QNetworkInformation::Reachability::Disconnected;
}

}  // namespace

Reachability& Reachability::instance() {
  // Never destroyed: observers may still ask while the process exits.
  static Reachability* const shared = new Reachability();
  return *shared;
}

Reachability::Reachability() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    qWarning("Reachability: no application object; the network is taken as reachable");
    return;
  }
  // The backend reports on the main thread's event loop, so the object lives there.
  if (thread() != app->thread()) {
    moveToThread(app->thread());
    QMetaObject::invokeMethod(
        this, [this] { attachBackend(true); }, Qt::QueuedConnection);
  } else {
    attachBackend(false);
  }
}

void Reachability::attachBackend(bool announce) {
  // Only the desktop's own network manager (Qt's default backend) is asked. A machine without
  // one is usual and needs no warning: the network is then taken as reachable. The fall-back
  // backend on GLib's monitor is not used: without a default route it reports no network, which
  // would keep the client from a service on this machine.
  if (!QNetworkInformation::loadDefaultBackend() ||
      !QNetworkInformation::instance()->supports(QNetworkInformation::Feature::Reachability)) {
    qInfo("Reachability: no network information backend; the network is taken as reachable");
    return;
  }
  QNetworkInformation* info = QNetworkInformation::instance();
  hasBackend_.store(true);
  connect(info, &QNetworkInformation::reachabilityChanged, this,
          [this](QNetworkInformation::Reachability state) { updateReachable(isReachableState(state)); });
  const bool reachable = isReachableState(info->reachability());
  // While the instance is still being made, nobody can have seen the assumed state: no change to announce
  // (and an observer asking for the instance now would re-enter its construction).
  if (announce) {
    updateReachable(reachable);
  } else {
    reachable_.store(reachable);
  }
}

void Reachability::updateReachable(bool reachable) {
  if (reachable_.exchange(reachable) == reachable) return;
  Q_EMIT reachabilityChanged(reachable);
  NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification,
                                           QVariant::fromValue(static_cast<QObject*>(this)),
                                           QVariantMap{{QStringLiteral("reachable"), reachable}});
}

}  // namespace platform

namespace platform {

[[gnu::init_priority(101)]] const QString kNetworkReachabilityChangedNotification =
    QStringLiteral("kNetworkReachabilityChangedNotification");

}  // namespace platform
