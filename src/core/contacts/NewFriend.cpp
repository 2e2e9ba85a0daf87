/*
 * Records an accepted add: sets the new-friend flag, asks for a badge update, then writes a list
 * entry through the login account's database queue.
 */
#include "core/contacts/NewFriend.h"

#include <QDateTime>

#include "core/database/DataBaseManager.h"
#include "core/foundation/NotificationNames.h"
#include "core/receiving/ReceiveNotifications.h"
#include "platform/NotificationCenter.h"

namespace contactadds {

namespace {

// The in-app notification list's entry of a new friend.
constexpr int kNotificationNewFriend = 4;

}  // namespace

void noteNewFriend(const QString& accountName, const QString& loginAccountName) {
  DataBaseManager::instance().setNewFriendUpdate(true);
  // Posted after the flag is set, so that observers find it already changed.
  platform::NotificationCenter::defaultCenter().post(foundation::kUpdateTabbarAppIconBadgeNotification);
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(loginAccountName);
  // Without a queue only the list entry is left out; flag and notice are already done.
  if (!queue) return;
  // Capturing by reference relies on this call finishing before the method returns.
  queue->inDatabase([&](database::Connection& db) {
    receiving::NotificationListEntry entry;
    entry.type = kNotificationNewFriend;
    entry.sender = accountName;
    entry.globalId = 0;
    entry.groupId = 0;
    entry.time = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    entry.dbAccountName = loginAccountName;
    receiving::ReceiveNotifications::createNotificaionMessage(entry, db);
  });
}

}  // namespace contactadds
