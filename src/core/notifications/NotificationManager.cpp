// Whether a received message notifies, and its delivery.
#include "core/notifications/NotificationManager.h"

#include <QDateTime>
#include <atomic>
#include <mutex>

#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextCut.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"

namespace {

// False until the application delegate reports a state, so notifications are delivered before
// then. Atomic because receiving threads read it while another thread sets it.
std::atomic<bool> activeApplication{false};

// Guards both test hooks below.
std::mutex& hookMutex() {
  static std::mutex mutex;
  return mutex;
}
NotificationManager::Deliverer& testDeliverer() {
  static NotificationManager::Deliverer deliverer;
  return deliverer;
}
std::function<double()>& testClock() {
  static std::function<double()> clock;
  return clock;
}

}  // namespace

NotificationManager& NotificationManager::instance() {
  static NotificationManager manager;
  return manager;
}

void NotificationManager::install() {
  receiving::ReceiveNotifications::setScheduler(
      [](const receiving::ReceivedMessageNotification& note, database::Connection& db) {
        NotificationManager::instance().scheduleLocalNotificationByReceiveMessage(
            note.roomKey, note.isPrivate, note.msgType, note.message, note.sender, note.globalId, note.serverTime,
            note.addReplied, note.skipDistrub, note.checkAccount, db);
      });
}

void NotificationManager::setApplicationActive(bool active) {
  activeApplication.store(active);
}

bool NotificationManager::applicationActive() {
  return activeApplication.load();
}

void NotificationManager::setDelivererForTesting(Deliverer deliverer) {
  std::lock_guard lock(hookMutex());
  testDeliverer() = std::move(deliverer);
}

void NotificationManager::setClockForTesting(std::function<double()> clock) {
  std::lock_guard lock(hookMutex());
  testClock() = std::move(clock);
}

double NotificationManager::now() const {
  std::function<double()> clock;
  {
    // The clock is copied under the lock and called after it is released, so a clock that itself
    // sets a hook cannot deadlock.
    std::lock_guard lock(hookMutex());
    clock = testClock();
  }
  return clock ? clock() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

bool NotificationManager::globalMuteWithCheckAccountName(const QString& account) {
  return !AccountPreferenceManager::instance().getNotificationEnable(account);
}

void NotificationManager::scheduleLocalNotificationByReceiveMessage(const QString& roomKey, bool isPrivate, int msgType,
                                                                    const QString& message, const QString& sender,
                                                                    std::optional<qint64> globalId,
                                                                    std::optional<double> serverTime, bool addReplied,
                                                                    bool /*skipDistrub*/, const QString& checkAccount,
                                                                    database::Connection& db) {
  const bool switchedOff = globalMuteWithCheckAccountName(checkAccount);

  // Minute and day starts in the local calendar; a time in the future is negative and passes.
  const double current = now();
  // Without a server time both times are equal, the age is zero and the message passes.
  const double sent = serverTime.value_or(current);
  // Reminders are measured in days, everything else in minutes. The limits are inclusive: an age
  // of 60 minutes passes and 61 is dropped; a reminder from yesterday passes and one from two days
  // ago is dropped.
  if (msgType == kTypeReminder) {
    if (MiscUtil::daysBetweenDate(sent, current) > kMaxReminderAgeDays) return;
  } else if (MiscUtil::minBetweenDate(sent, current) > kMaxAgeMinutes) {
    return;
  }
  if (switchedOff) return;

  QString title;
  bool isShowSenderName = false;
  GroupInfoPtr group;
  const QString groupPrefix = QString::fromLatin1(kGroupRoomPrefix);
  if (roomKey.startsWith(groupPrefix)) {
    bool numeric = false;
    // "chatroom#42" gives 42. "chatroom#x" and "chatroom#3000000000" both fail the conversion, the
    // latter because it exceeds 32 bits.
    const qint32 groupId = roomKey.mid(groupPrefix.size()).toInt(&numeric);
    // A key that names no 32-bit id finds no group, like one that is not stored. Only a group the
    // account has joined notifies: one it does not hold, or holds with relation 0, stays silent.
    if (numeric) group = GroupInfo::readByGroupID(qint64(groupId), db);
    if (!group || group->relation == 0 || group->mute) return;
    title = group->searchKey();
    // A group's title does not tell who wrote, so the body has to name the sender.
    isShowSenderName = true;
  } else if (const ContactPtr contact = Contact::readByAccountName(roomKey, db)) {
    title = contact->searchKey();
    if (contact->mute) return;
  }

  const bool sound = AccountPreferenceManager::instance().getInAppNotificationSoundEnable(checkAccount);
  const QString body = foundation::previewText(getNotificationStringFromType(
      msgType, isPrivate, message, sender, isShowSenderName, addReplied, checkAccount, group, db));
  const QVariantMap data{{QString::fromLatin1(kSenderKey), roomKey},
                         {QString::fromLatin1(kTypeKey), kChatNotificationType}};
  const QVariantMap userInfo{{QString::fromLatin1(kDataKey), data}, {QString::fromLatin1(kAccountKey), checkAccount}};
  // The same condition makes getNotificationStringFromType hide the text. The two must stay alike,
  // or the counted body would reveal what the single one conceals.
  const bool hidden =
      isPrivate || AccountPreferenceManager::instance().getNotificationPreviewMode(checkAccount) == kPreviewNothing;
  // The values follow the field order of UserNotification, so reordering that struct breaks this
  // call. A message without a global id passes a null string as its message.
  deliver({title, body, sound, userInfo, checkAccount, roomKey, countedTextFor(body, hidden),
           globalId ? QString::number(*globalId) : QString()});
}

void NotificationManager::deliver(const UserNotification& notification) {
  // Checked at delivery, after the decision and the database reads, so the latest state of the
  // application counts.
  if (applicationActive()) {
    DLogDebug("desktop notification not shown: the application is active");
    return;
  }
  Deliverer deliverer;
  {
    std::lock_guard lock(hookMutex());
    // Copied so that the deliverer runs without the lock and may set the hooks itself.
    deliverer = testDeliverer();
  }
  // A test deliverer replaces the real notifier entirely; nothing reaches IMManager while one is
  // set.
  if (deliverer) {
    deliverer(notification);
    return;
  }
  IMManager::instance().showChatNotification(notification.account, notification.roomKey, notification.title,
                                             notification.informativeText, notification.countedText,
                                             notification.userInfo, notification.sound, notification.message);
}
