#pragma once
// A D-Bus daemon of the test's own and, on it, the mock notification service of python3-dbusmock
// (notification_daemon template), with the mock's record of calls and its signal emitter. Tests
// never touch the shared session bus: they run side by side.
#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <memory>

#include "common/TestSupport.h"
#include "platform/DesktopNotifications.h"

namespace desktopnotificationstest {

using platform::DesktopNotifications;

inline constexpr int kStartTimeoutMs = 30000;

// One call the mock recorded.
struct RecordedCall {
  QString method;
  QVariantList args;
};

// A dbus-daemon of the test's own, and optionally the mock notification service on it.
class PrivateBus {
 public:
  // With a config file the bus knows no activatable services at all; --session may find some
  // on the machine.
  explicit PrivateBus(const QString& configFile = QString()) {
    QStringList args{QStringLiteral("--print-address=1"), QStringLiteral("--nofork")};
    args.prepend(configFile.isEmpty() ? QStringLiteral("--session") : QStringLiteral("--config-file=") + configFile);
    daemon_.start(QStringLiteral("dbus-daemon"), args);
    if (!daemon_.waitForStarted()) return;
    if (!testsupport::spinUntil([&] { return daemon_.canReadLine(); }, kStartTimeoutMs)) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    name_ = QStringLiteral("private-bus-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    connection_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, name_));
  }

  ~PrivateBus() {
    stop(mock_);
    if (connection_) QDBusConnection::disconnectFromBus(name_);
    stop(daemon_);
  }

  bool isUp() const { return connection_ && connection_->isConnected(); }
  QDBusConnection& connection() { return *connection_; }

  // Starts the mock service and waits until it owns the service's name.
  bool startNotificationMock() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    mock_.setProcessEnvironment(environment);
    mock_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The Debian package installs the mock for the system's interpreter, which another python3
    // earlier in PATH may not see.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    mock_.start(python, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                         QStringLiteral("notification_daemon")});
    if (!mock_.waitForStarted()) return false;
    const auto registered = [&] {
      return connection_->interface()->isServiceRegistered(QLatin1String(DesktopNotifications::kService)).value();
    };
    testsupport::spinUntil([&] { return registered() || mock_.state() == QProcess::NotRunning; }, kStartTimeoutMs);
    return registered();
  }

  // The calls of one method the mock recorded, oldest first.
  QList<RecordedCall> calls(const QString& method) {
    QList<RecordedCall> out;
    const QDBusMessage reply = connection_->call(QDBusMessage::createMethodCall(
        QLatin1String(DesktopNotifications::kService), QLatin1String(DesktopNotifications::kPath),
        QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      quint64 timestamp = 0;
      RecordedCall call;
      list.beginStructure();
      list >> timestamp >> call.method >> call.args;
      list.endStructure();
      if (call.method == method) out.append(call);
    }
    list.endArray();
    return out;
  }

  // Makes the mock emit a signal of the notification interface.
  void emitSignal(const QString& name, const QString& signature, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(DesktopNotifications::kService), QLatin1String(DesktopNotifications::kPath),
        QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
    call << QString::fromLatin1(DesktopNotifications::kInterface) << name << signature << args;
    const QDBusMessage reply = connection_->call(call);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  }

 private:
  static void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
      process.kill();
      process.waitForFinished();
    }
  }

  QProcess daemon_;
  QProcess mock_;
  QString address_;
  QString name_;
  std::unique_ptr<QDBusConnection> connection_;
};

}  // namespace desktopnotificationstest
