#pragma once
// A D-Bus daemon of the test's own and, on it, a mock service of python3-dbusmock started from one
// of its templates (the notification service, logind), with the mock's record of calls and its
// signal emitter. Tests never touch the machine's session or system bus: they run side by side.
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
#include <QtGlobal>
#include <memory>
#include <mutex>

#include "common/TestSupport.h"
#include "platform/DesktopNotifications.h"

namespace dbusmocktest {

inline constexpr int kStartTimeoutMs = 30000;

// Captures Qt's warnings while it lives.
class WarningCapture {
 public:
  WarningCapture() {
    current_ = this;
    previous_ = qInstallMessageHandler(&WarningCapture::handle);
  }
  ~WarningCapture() {
    qInstallMessageHandler(previous_);
    current_ = nullptr;
  }
  QStringList lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtWarningMsg || !current_) return;
    std::lock_guard lock(current_->mutex_);
    current_->lines_.append(message);
  }
  static inline WarningCapture* current_ = nullptr;
  QtMessageHandler previous_ = nullptr;
  mutable std::mutex mutex_;
  QStringList lines_;
};

// One call the mock recorded.
struct RecordedCall {
  QString method;
  QVariantList args;
};

// A dbus-daemon of the test's own, and optionally one mock service on it.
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

  // The address clients use to reach this bus.
  const QString& address() const { return address_; }

  // Starts the mock of python3-dbusmock's `templateName` as the owner of `service`, serving
  // `interface` at `path`, and waits until it owns the name. The mock believes this bus to be the
  // system bus when `systemBus` is true, the session bus otherwise. `parameters` (a JSON object
  // text) goes to the template.
  bool startMock(const QString& templateName, const QString& service, const QString& path, const QString& interface,
                 bool systemBus, const QString& parameters = QString()) {
    service_ = service;
    path_ = path;
    interface_ = interface;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        systemBus ? QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS") : QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    mock_.setProcessEnvironment(environment);
    mock_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The Debian package installs the mock for the system's interpreter, which another python3
    // earlier in PATH may not see.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                          systemBus ? QStringLiteral("--system") : QStringLiteral("--session"),
                          QStringLiteral("--template"), templateName};
    if (!parameters.isEmpty()) arguments << QStringLiteral("--parameters") << parameters;
    mock_.start(python, arguments);
    if (!mock_.waitForStarted()) return false;
    const auto registered = [&] { return connection_->interface()->isServiceRegistered(service_).value(); };
    testsupport::spinUntil([&] { return registered() || mock_.state() == QProcess::NotRunning; }, kStartTimeoutMs);
    return registered();
  }

  // The notification service, on this bus as the session bus; `capabilities` (space-separated)
  // replaces the template's own list, which has "body-markup".
  bool startNotificationMock(const QString& capabilities = QString()) {
    const QString parameters =
        capabilities.isNull() ? QString() : QStringLiteral("{\"capabilities\": \"%1\"}").arg(capabilities);
    return startMock(QStringLiteral("notification_daemon"), QLatin1String(platform::DesktopNotifications::kService),
                     QLatin1String(platform::DesktopNotifications::kPath),
                     QLatin1String(platform::DesktopNotifications::kInterface), false, parameters);
  }

  // Calls a method of the mock's main object and answers the reply (an error message when it
  // failed).
  QDBusMessage callMock(const QString& interface, const QString& method, const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(service_, path_, interface, method);
    call.setArguments(args);
    return connection_->call(call);
  }

  // The calls of one method the mock recorded, oldest first.
  QList<RecordedCall> calls(const QString& method) {
    QList<RecordedCall> out;
    const QDBusMessage reply = callMock(QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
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

  // Makes the mock emit a signal of its main interface from its main object.
  void emitSignal(const QString& name, const QString& signature, const QVariantList& args) {
    const QDBusMessage reply = callMock(QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"),
                                        {interface_, name, signature, args});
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
  QString service_;
  QString path_;
  QString interface_;
  std::unique_ptr<QDBusConnection> connection_;
};

}  // namespace dbusmocktest

// The names the notification tests use.
namespace desktopnotificationstest {
using dbusmocktest::kStartTimeoutMs;
using dbusmocktest::PrivateBus;
using dbusmocktest::RecordedCall;
}  // namespace desktopnotificationstest
