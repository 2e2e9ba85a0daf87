#include "platform/PowerEvents.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QtDebug>
#include <atomic>
#include <mutex>

#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"

namespace platform {

namespace {

// What the lock holds back, and how: a delay lock only postpones, it never refuses.
constexpr char kInhibitWhat[] = "sleep:shutdown";
constexpr char kInhibitMode[] = "delay";
constexpr char kInhibitWhy[] = "Closing connections before sleep or power-off";

std::mutex instanceMutex;
PowerEvents* instance = nullptr;
std::atomic<bool> warnedNoBus{false};

void postNamed(const char* name) {
  NotificationCenter::defaultCenter().post(QString::fromLatin1(name));
}

}  // namespace

bool PowerEvents::start(const QDBusConnection& bus) {
  std::lock_guard lock(instanceMutex);
  if (instance) return true;
  if (!bus.isConnected()) {
    if (!warnedNoBus.exchange(true)) {
      qWarning("power events: no system bus (%s), sleep and wake are not followed",
               qUtf8Printable(bus.lastError().name()));
    }
    return false;
  }
  auto* events = new PowerEvents(bus);
  if (!events->subscribe(true)) {
    qWarning("power events: cannot listen to logind's signals");
    delete events;
    return false;
  }
  events->takeLock();
  instance = events;
  return true;
}

void PowerEvents::stop() {
  PowerEvents* events = nullptr;
  {
    std::lock_guard lock(instanceMutex);
    events = instance;
    instance = nullptr;
  }
  delete events;
}

PowerEvents::PowerEvents(const QDBusConnection& bus) : bus_(bus) {
  who_ = Bundle::displayName();
  if (who_.isEmpty()) who_ = QCoreApplication::applicationName();
}

PowerEvents::~PowerEvents() {
  subscribe(false);
  // An Inhibit answer that comes later finds no receiver and its descriptor is closed with it.
  releaseLock();
}

bool PowerEvents::subscribe(bool on) {
  // Signals are taken only from the owner of logind's name, never from any other sender.
  const auto toggle = [&](const QString& name, const char* slot) {
    return on ? bus_.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface), name, this, slot)
              : bus_.disconnect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface), name, this,
                                slot);
  };
  const bool sleep = toggle(QStringLiteral("PrepareForSleep"), SLOT(onPrepareForSleep(bool)));
  const bool shutdown = toggle(QStringLiteral("PrepareForShutdown"), SLOT(onPrepareForShutdown(bool)));
  return sleep && shutdown;
}

void PowerEvents::onPrepareForSleep(bool start) {
  if (start) {
    // Observers close their connections inside the post; only then may the machine sleep.
    postNamed(kWillSleepNotification);
    releaseLock();
  } else {
    postNamed(kDidWakeNotification);
    takeLock();
  }
}

void PowerEvents::onPrepareForShutdown(bool start) {
  if (start) {
    postNamed(kWillPowerOffNotification);
    releaseLock();
  } else {
    // The shutdown was cancelled: hold the next sleep or power-off back again.
    takeLock();
  }
}

void PowerEvents::takeLock() {
  wantLock_ = true;
  if (lock_.isValid() || inhibitPending_) return;
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                     QLatin1String(kInterface), QStringLiteral("Inhibit"));
  call << QString::fromLatin1(kInhibitWhat) << who_ << QString::fromLatin1(kInhibitWhy)
       << QString::fromLatin1(kInhibitMode);
  inhibitPending_ = true;
  // Asynchronous: the thread that handles the signals never waits for logind. The answer comes as
  // a queued call whose copy of the descriptor is gone as soon as the slot returns, so that
  // releasing lock_ really closes the last copy (a kept reply message would hold one open).
  if (!bus_.callWithCallback(call, this, SLOT(onInhibitReply(QDBusMessage)), SLOT(onInhibitError(QDBusError)))) {
    inhibitPending_ = false;
    onInhibitError(bus_.lastError());
  }
}

void PowerEvents::onInhibitReply(const QDBusMessage& reply) {
  inhibitPending_ = false;
  const QDBusUnixFileDescriptor fd = reply.arguments().isEmpty()
                                         ? QDBusUnixFileDescriptor()
                                         : qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
  if (!fd.isValid()) {
    onInhibitError(QDBusError(QDBusError::InvalidArgs, QStringLiteral("no descriptor")));
    return;
  }
  // The machine began to sleep or power off while the call was out: the descriptor closes with
  // this call, so the lock is not held.
  if (!wantLock_) return;
  lock_ = fd;
}

void PowerEvents::onInhibitError(const QDBusError& error) {
  inhibitPending_ = false;
  if (warnedNoLock_) return;
  warnedNoLock_ = true;
  qWarning("power events: logind gives no delay lock (%s)", qUtf8Printable(error.name()));
}

void PowerEvents::releaseLock() {
  wantLock_ = false;
  // Closing the last copy of the descriptor ends the lock.
  lock_ = QDBusUnixFileDescriptor();
}

}  // namespace platform
