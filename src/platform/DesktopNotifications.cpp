/*
 * Shows notifications through the desktop's D-Bus notification service and reports clicks on them.
 * Public calls move to this object's thread, where all state lives without locks. A notification
 * is first held until the service has said whether it reads markup, then goes through notify() to
 * sendNow(), whose answer brings the id needed to replace, close or recognise it. Messages of one
 * group share a single notification with a count. A group has at most one Notify under way, and
 * its serial tells a late answer for a former group from one for the present group of the same
 * name.
 */
#include "platform/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QtDebug>
#include <optional>
#include <utility>

#include "platform/Bundle.h"

namespace platform {

namespace {
// Notify's expire_timeout: the server's default.
constexpr qint32 kServerDefaultTimeout = -1;
}  // namespace

// Subscribes before anything is shown, so no click can come too early. The slots are named by text
// and matched at run time: renaming one or changing its parameter types still compiles but stops
// the signals from arriving.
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

// The arguments must match those of the constructor's connect calls. Call watchers still waiting
// are children of this object and go with it, so their handlers never run on a destroyed object.
DesktopNotifications::~DesktopNotifications() {
  connection_.disconnect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                         QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
  connection_.disconnect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                         QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
}

// On this object's own thread the lambda runs at once, otherwise from its event loop. It holds
// copies, since the caller's references may be gone by then.
void DesktopNotifications::show(const QString& title, const QString& text, const QVariantMap& userInfo, bool sound) {
  // The answer is watched on this object's thread; from another thread the call moves there.
  const Pending notification{title, text, userInfo, sound, QString(), CountedText(), QString()};
  QMetaObject::invokeMethod(this, [this, notification] { sendNotify(notification); });
}

// Works in a single pass, so the ampersand of an entity just written is not escaped a second time.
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
  // Only a known answer lets a notification pass directly. In the other two states it joins the
  // held list, which keeps the order of arrival.
  if (bodyMarkup_ == BodyMarkup::Read || bodyMarkup_ == BodyMarkup::NotRead) {
    notify(notification);
    return;
  }
  held_.append(notification);
  if (bodyMarkup_ == BodyMarkup::Unknown) askCapabilities();
}

void DesktopNotifications::askCapabilities() {
  // Set before the call, so notifications that arrive meanwhile are held without asking again.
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

void DesktopNotifications::showInGroup(const QString& group, const QString& title, const QString& text,
                                       const CountedText& countedText, const QVariantMap& userInfo, bool sound,
                                       const QString& message) {
  const Pending notification{title, text, userInfo, sound, group, countedText, message};
  QMetaObject::invokeMethod(this, [this, notification] { sendNotify(notification); });
}

// Goes through the same thread hop as showInGroup(), so a show followed by a withdraw from one
// thread is handled in that order.
void DesktopNotifications::withdraw(const QString& group) {
  QMetaObject::invokeMethod(this, [this, group] { withdrawNow(group); });
}

void DesktopNotifications::withdrawAll() {
  QMetaObject::invokeMethod(this, [this] {
    // Groups whose messages are all still held have no entry in groups_ yet, so the loop below
    // would miss them. The loop runs over a copy of the keys because withdrawNow() removes
    // entries.
    held_.removeIf([](const Pending& notification) { return !notification.group.isEmpty(); });
    for (const QString& group : groups_.keys()) withdrawNow(group);
  });
}

// Serial 0 stands for a notification outside any group: it replaces nothing and its answer is not
// passed to takeAnswer().
void DesktopNotifications::notify(const Pending& notification) {
  if (notification.group.isEmpty()) {
    sendNow(notification, notification.text, 0, 0);
    return;
  }
  auto found = groups_.find(notification.group);
  if (found == groups_.end()) {
    found = groups_.insert(notification.group, Group{});
    found->serial = nextSerial_++;
  }
  // A message name counts once per group, while an unnamed message counts each time. Example: "a",
  // "b", "a" give a count of 2, yet the third still becomes the latest and refreshes the shown
  // text.
  if (notification.message.isEmpty() || !found->messages.contains(notification.message)) {
    ++found->count;
    if (!notification.message.isEmpty()) found->messages.insert(notification.message);
  }
  found->latest = notification;
  found->waiting = true;
  // With a Notify under way the id to replace is not known yet, and a second call could put up a
  // second notification. The message waits for takeAnswer() instead.
  if (!found->inFlight) sendGroup(notification.group);
}

// Sends the group's newest state, not each message. Example: if three different messages come
// before the first answer, the first goes out alone with its own text, then one replacement
// follows with countedText(3).
void DesktopNotifications::sendGroup(const QString& group) {
  const auto found = groups_.find(group);
  if (found == groups_.end() || !found->waiting) return;
  found->waiting = false;
  found->inFlight = true;
  const Pending& latest = found->latest;
  const QString body = found->count > 1 && latest.countedText ? latest.countedText(found->count) : latest.text;
  sendNow(latest, body, found->id, found->serial);
}

void DesktopNotifications::sendNow(const Pending& notification, const QString& text, uint replacesId, quint64 serial) {
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                     QLatin1String(kInterface), QStringLiteral("Notify"));
  const QVariantMap hints = notification.sound
                                ? QVariantMap{{QStringLiteral("sound-name"), QString::fromLatin1(kDefaultSoundName)}}
                                : QVariantMap{{QStringLiteral("suppress-sound"), true}};
  // Text goes out unescaped only when the service is known not to read markup, where entities
  // would show as typed. While that is unknown it is escaped.
  const QString body = bodyMarkup_ == BodyMarkup::NotRead ? text : escapedBody(text);
  call << appName_ << quint32(replacesId) << icon_ << notification.title << body
       << QStringList{QString::fromLatin1(kDefaultAction), QStringLiteral("")} << hints << kServerDefaultTimeout;

  auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
  const QVariantMap userInfo = notification.userInfo;
  const QString group = notification.group;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, userInfo, group, serial](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            if (reply.isError()) {
              // Another service may take the name later, with other capabilities.
              if (bodyMarkup_ != BodyMarkup::Asking) bodyMarkup_ = BodyMarkup::Unknown;
              warnNoService(reply.error().name());
              // The group starts again with the next message.
              const auto found = groups_.constFind(group);
              // The group may have been withdrawn and begun again under the same name since this
              // call; the serial keeps an old failure from removing the new group.
              if (found != groups_.constEnd() && found->serial == serial) groups_.remove(group);
              return;
            }
            userInfoById_.insert(reply.value(), userInfo);
            if (serial != 0) takeAnswer(reply.value(), group, serial);
          });
}

// Runs when the service has answered a group's Notify with the notification's id. It records the
// id for the next replacement, then lets sendGroup() send what arrived in the meantime, if
// anything.
void DesktopNotifications::takeAnswer(uint id, const QString& group, quint64 serial) {
  // The group was withdrawn before its id was known, so the closing that withdrawNow() could not
  // do happens here.
  if (withdrawnInFlight_.removeOne(serial)) {
    closeNotification(id);
    return;
  }
  const auto found = groups_.find(group);
  // Clicked or closed meanwhile: the notification shown stands alone.
  if (found == groups_.end() || found->serial != serial) return;
  // The id differs on the group's first answer, or when the service did not reuse the replaced
  // one; clicks must then find the group by the new id.
  if (found->id != id) {
    groupById_.remove(found->id);
    groupById_.insert(id, group);
  }
  found->id = id;
  found->inFlight = false;
  sendGroup(group);
}

// Ends the group shown under this id, so its next message starts a new notification with a count
// from 1. An answer still under way then finds no group with its serial and changes nothing.
void DesktopNotifications::forgetGroupOf(uint id) {
  const QString group = groupById_.take(id);
  if (group.isNull()) return;
  const auto found = groups_.constFind(group);
  if (found == groups_.constEnd() || found->id != id) return;
  // Copied before the removal, which destroys the entry that found points to.
  const std::optional<Pending> waiting = found->waiting ? std::optional<Pending>(found->latest) : std::nullopt;
  groups_.remove(group);
  // A message that waited for the gone notification starts the group's next one.
  if (waiting) notify(*waiting);
}

void DesktopNotifications::closeNotification(uint id) {
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                     QLatin1String(kInterface), QStringLiteral("CloseNotification"));
  call << quint32(id);
  // The answer carries nothing; a notification already gone is no failure of ours.
  connection_.asyncCall(call);
}

void DesktopNotifications::withdrawNow(const QString& group) {
  // Held while the capabilities are asked, the group's messages have nothing more to tell either.
  held_.removeIf([&group](const Pending& notification) { return notification.group == group; });
  const auto found = groups_.constFind(group);
  if (found == groups_.constEnd()) return;
  // The pending Notify may put a notification up after the close below, so its serial is noted and
  // takeAnswer() closes that one too.
  if (found->inFlight) withdrawnInFlight_.append(found->serial);
  if (found->id != 0) {
    // Unlinked first, so the closing signal that follows finds no group to end, even if one of the
    // same name has begun since.
    groupById_.remove(found->id);
    closeNotification(found->id);
  }
  groups_.remove(group);
}

// Shares its flag with the missing-bus warning in sendNotify(), so whichever failure comes first
// is the one logged.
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
  // A copy, because receivers of activated() can cause the stored entry to change. The signal
  // comes last, when the group's state is settled, so a receiver may show or withdraw
  // notifications itself.
  const QVariantMap userInfo = found.value();
  // A clicked group's count starts again; a service that keeps clicked notifications is asked to
  // close it, so the group's next message does not stand beside it.
  if (groupById_.contains(id)) {
    forgetGroupOf(id);
    closeNotification(id);
  }
  Q_EMIT activated(userInfo);
}

// The service also sends this after our own CloseNotification. Dropping the entry here keeps
// userInfoById_ from growing with notifications that are gone; a click alone leaves it in place.
void DesktopNotifications::onNotificationClosed(uint id, uint) {
  userInfoById_.remove(id);
  forgetGroupOf(id);
}

}  // namespace platform
