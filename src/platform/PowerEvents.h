#pragma once
// Sleep, wake and power-off of the machine, from systemd-logind ("org.freedesktop.login1" on the
// system bus), posted on NotificationCenter::defaultCenter() under the names the rest of the
// program observes.
//
// While running, a delay inhibitor lock ("sleep:shutdown") is held, so that logind waits until
// the observers of the sleep and power-off notifications have run (closing connections) before
// the machine goes down; the lock is given back right after those posts and taken again on wake
// or when a shutdown is cancelled.
//
// Thread: logind's signals are handled, and the notifications posted synchronously, on the thread
// that called start(); it must run an event loop (the main thread in the program).
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

namespace platform {

class PowerEvents : public QObject {
  Q_OBJECT

 public:
  // Posted before the machine sleeps; no object, no user info.
  static constexpr char kWillSleepNotification[] = "NSWorkspaceWillSleepNotification";
  // Posted after the machine woke; no object, no user info.
  static constexpr char kDidWakeNotification[] = "NSWorkspaceDidWakeNotification";
  // Posted before the machine powers off or reboots; no object, no user info.
  static constexpr char kWillPowerOffNotification[] = "NSWorkspaceWillPowerOffNotification";

  static constexpr char kService[] = "org.freedesktop.login1";
  static constexpr char kPath[] = "/org/freedesktop/login1";
  static constexpr char kInterface[] = "org.freedesktop.login1.Manager";

  // Starts following logind on the given bus (the system bus, which DBUS_SYSTEM_BUS_ADDRESS
  // overrides; tests pass a private one). Answers true while running, at once when already
  // running. Without a connected bus it answers false and does nothing; the first such start logs
  // a warning. A logind that does not answer Inhibit is logged once; its signals are still used.
  static bool start(const QDBusConnection& bus = QDBusConnection::systemBus());

  // Gives back the lock, stops listening and ends the object; start() may be called again.
  // Call it on the thread that called start().
  static void stop();

  ~PowerEvents() override;

 private Q_SLOTS:
  void onPrepareForSleep(bool start);
  void onPrepareForShutdown(bool start);
  void onInhibitReply(const QDBusMessage& reply);
  void onInhibitError(const QDBusError& error);

 private:
  explicit PowerEvents(const QDBusConnection& bus);

  bool subscribe(bool on);
  void takeLock();
  void releaseLock();

  QDBusConnection bus_;
  QString who_;
  // The delay lock: logind waits while this descriptor is open.
  QDBusUnixFileDescriptor lock_;
  // Whether a lock is wanted now (false from sleep or power-off until wake or cancellation).
  bool wantLock_ = false;
  bool inhibitPending_ = false;
  bool warnedNoLock_ = false;
};

}  // namespace platform
