#include "platform/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QtDebug>
#include <utility>

#include "platform/Bundle.h"

namespace platform {

namespace {
// Notify's expire_timeout: the server's default.
constexpr qint32 kServerDefaultTimeout = -1;
}  // namespace

DesktopNotifications::DesktopNotifications(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection) {
  appName_ = Bundle::displayName();
  if (appName_.isEmpty()) appName_ = QCoreApplication::applicationName();
  // Icon themes name an application's icon after its identifier.
  icon_ = Bundle::identifier();
  if (icon_.isNull()) icon_ = QStringLiteral("");

  // Clicks and closings are taken only from the owner of the service's name.
  connection_.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                      QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
  connection_.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                      QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
}

DesktopNotifications::~DesktopNotifications() {
  connection_.disconnect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                         QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
  connection_.disconnect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                         QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
}

void DesktopNotifications::show(const QString& title, const QString& text, const QVariantMap& userInfo, bool sound) {
  // The answer is watched on this object's thread; from another thread the call moves there.
  const Pending notification{title, text, userInfo, sound};
  QMetaObject::invokeMethod(this, [this, notification] { sendNotify(notification); });
}

QString DesktopNotifications::escapedBody(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('&'))
      out += QLatin1String("&amp;");
    else if (c == QLatin1Char('<'))
      out += QLatin1String("&lt;");
    else if (c == QLatin1Char('>'))
      out += QLatin1String("&gt;");
    else
      out += c;
  }
  return out;
}

void DesktopNotifications::sendNotify(const Pending& notification) {
  if (!connection_.isConnected()) {
    if (!warnedNoService_) {
      warnedNoService_ = true;
      qWarning("desktop notifications: no session bus, notifications are not shown");
    }
    return;
  }
  if (bodyMarkup_ == BodyMarkup::Read || bodyMarkup_ == BodyMarkup::NotRead) {
    notify(notification);
    return;
  }
  held_.append(notification);
  if (bodyMarkup_ == BodyMarkup::Unknown) askCapabilities();
}

void DesktopNotifications::askCapabilities() {
  bodyMarkup_ = BodyMarkup::Asking;
  const QDBusMessage call = QDBusMessage::createMethodCall(
      QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface), QStringLiteral("GetCapabilities"));
  auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    const QDBusPendingReply<QStringList> reply = *finished;
    if (reply.isError()) {
      // No answer: the held notifications go out escaped (the safe form, and their failure is
      // reported once), and the next one asks again.
      bodyMarkup_ = BodyMarkup::Unknown;
    } else {
      bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup")) ? BodyMarkup::Read : BodyMarkup::NotRead;
    }
    const QList<Pending> held = std::exchange(held_, {});
    for (const Pending& notification : held) notify(notification);
  });
}

void DesktopNotifications::notify(const Pending& notification) {
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                     QLatin1String(kInterface), QStringLiteral("Notify"));
  const QVariantMap hints = notification.sound
                                ? QVariantMap{{QStringLiteral("sound-name"), QString::fromLatin1(kDefaultSoundName)}}
                                : QVariantMap{{QStringLiteral("suppress-sound"), true}};
  const QString body = bodyMarkup_ == BodyMarkup::NotRead ? notification.text : escapedBody(notification.text);
  call << appName_ << quint32(0) << icon_ << notification.title << body
       << QStringList{QString::fromLatin1(kDefaultAction), QStringLiteral("")} << hints << kServerDefaultTimeout;

  auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
  const QVariantMap userInfo = notification.userInfo;
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, userInfo](QDBusPendingCallWatcher* finished) {
    finished->deleteLater();
    const QDBusPendingReply<uint> reply = *finished;
    if (reply.isError()) {
      // Another service may take the name later, with other capabilities.
      if (bodyMarkup_ != BodyMarkup::Asking) bodyMarkup_ = BodyMarkup::Unknown;
      warnNoService(reply.error().name());
      return;
    }
    userInfoById_.insert(reply.value(), userInfo);
  });
}

void DesktopNotifications::warnNoService(const QString& reason) {
  // The error names the failure only; the notification's texts never reach the log.
  if (warnedNoService_) return;
  warnedNoService_ = true;
  qWarning("desktop notifications: no notification service answers (%s)", qUtf8Printable(reason));
}

void DesktopNotifications::onActionInvoked(uint id, const QString& actionKey) {
  if (actionKey != QLatin1String(kDefaultAction)) return;
  const auto found = userInfoById_.constFind(id);
  // Ids of other programs' notifications are not ours to report.
  if (found == userInfoById_.constEnd()) return;
  Q_EMIT activated(found.value());
}

void DesktopNotifications::onNotificationClosed(uint id, uint) {
  userInfoById_.remove(id);
}

}  // namespace platform
