#pragma once
// The notification list's entries: the rows of the last 21 days turned into what the list shows,
// each with the person, group and message it is about and the name of whoever caused it; rows
// whose subject is gone (or that are not for this user) are left out. One model per list window;
// its caches (names, friends, groups) fill on first use and live as long as the model.
//
// The assembly reads the database, so it runs on the model's own serial queue inside one handle
// of the signed-in account's read pool; its caches are touched only there. The entries reach the
// completion on the main queue.
#include <QCache>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/notifications/NotificationMessage.h"
#include "core/rooms/Contact.h"
#include "core/rooms/FeedbackMessage.h"
#include "platform/DispatchQueue.h"

struct NotificationInfo {
  QString senderDisplayName;
  ContactPtr contact;  // the person, the self contact, or null
  ChatPtr chat;
  GroupInfoPtr groupInfo;
  GroupChatPtr groupChat;
  FeedbackMessagePtr feedbackMessage;  // never filled by the assembly
  NotificationMessagePtr notificationMessage;
};
using NotificationInfoPtr = std::shared_ptr<NotificationInfo>;

// A service's notice; the list does not show these.
struct ServiceNotification {
  QString serviceName;
  QString lastMessage;
  std::optional<double> lastUpdateTime;
  qint32 type = 0;
};

// Made with std::make_shared: a queued assembly holds the model until it has run.
class NotificationListModel : public std::enable_shared_from_this<NotificationListModel> {
 public:
  using Completion = std::function<void(const QList<NotificationInfoPtr>& entries)>;
  static constexpr int kNameCacheLimit = 100;
  static constexpr char kQueueLabel[] = "DNMR.NotificationList.Model";
  static constexpr char kHideoutFormat[] = "%@secretbase_%@";
  static constexpr char kHideoutMark[] = "#";

  NotificationListModel();

  // The entries, newest first, on the main queue (an empty list without a signed-in account).
  void getDataWithCompleteHandler(Completion completion);
  // The assembly itself, on the caller's handle and thread (the model's queue in the program).
  QList<NotificationInfoPtr> assemble(database::Connection& db, std::optional<double> now = std::nullopt);

  // The row becomes read now in memory and, asynchronously, in the account's table.
  void readNotification(const NotificationInfoPtr& info);
  void setNotificationMessageUnreadToNO();

  QString getDisplayName(const QString& accountName, database::Connection& db);
  bool checkCreatorNameIsFriend(const QString& accountName);
  // The signed-in user as a contact made in memory (contact id -1), never written.
  static ContactPtr getSelfContact();
  GroupInfoPtr getGroupBy(std::optional<qint64> groupId, database::Connection& db);

  // The edition's friends-only rule for post events (FeatureControl); tests change it.
  bool friendsOnly() const { return friendsOnly_; }
  void setFriendsOnly(bool friendsOnly) { friendsOnly_ = friendsOnly; }

  QList<NotificationInfoPtr> arrNoti;  // not used by the list

 private:
  bool keep(NotificationInfo& info, database::Connection& db);
  bool keepPost(NotificationInfo& info, database::Connection& db);
  bool keepMessageEvent(NotificationInfo& info, bool reaction, database::Connection& db);
  void keepReminder(NotificationInfo& info, database::Connection& db);
  void keepUnreadReminder(NotificationInfo& info, database::Connection& db);
  void keepRemindMe(NotificationInfo& info, database::Connection& db);
  void keepDeletion(NotificationInfo& info, database::Connection& db);
  static ContactPtr memberNamed(const GroupInfoPtr& group, const QString& accountName, database::Connection& db);
  static QString userNameIn(const GroupInfoPtr& group);

  platform::DispatchQueue::Ptr queue_;
  bool friendsOnly_ = false;
  QCache<QString, QString> displayNameCache_;
  std::optional<QList<ContactPtr>> dbContacts_;
  QHash<QString, GroupInfoPtr> groupCache_;
};
