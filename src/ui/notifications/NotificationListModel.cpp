/*
 * Reads the account's notification rows on a serial queue and hands finished entries back on the
 * main queue. Each row first gets a default name and contact from its sender; keep() then picks,
 * by row type, the helper that adds the group or message and may replace those defaults. Its
 * result decides whether the entry stays in the list. Names, friends and groups are cached without
 * a lock, so the lookups behind them belong on that one queue. Marking a row as read takes a
 * separate path, through the account's database queue.
 */
#include "ui/notifications/NotificationListModel.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/MiscUtil.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"
#include "ui/notifications/NotificationContent.h"

namespace nt = notificationtype;

namespace {

constexpr int kShown = 1;

// Null without a signed-in account, and also when the account's servicer is of another type,
// because the cast then yields null. getDisplayName() takes null as the sign to do its own lookup.
std::shared_ptr<DNMRIMRetainMessageServicer> runningRetainServicer() {
  const QString login = LoginManager::instance().loginAccountName();
  if (login.isEmpty()) return nullptr;
  return std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(login));
}

// A row without a global id gives null without a query, so callers can pass the optional on
// unchecked.
ChatPtr chatOf(std::optional<qint64> globalId, database::Connection& db) {
  return globalId ? Chat::readByGlobalID(*globalId, kShown, db) : nullptr;
}

GroupChatPtr groupChatOf(std::optional<qint64> globalId, database::Connection& db) {
  return globalId ? GroupChat::readByGlobalID(*globalId, kShown, db) : nullptr;
}

}  // namespace

// The friends-only rule is read once here; a later change in FeatureControl does not reach a
// living model. Names are inserted at QCache's default cost of 1, so the limit counts names, and
// the least recently used go first when it is exceeded.
NotificationListModel::NotificationListModel()
    : queue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))),
      friendsOnly_(FeatureControl::instance().mommentCommentOnlyFirend()),
      displayNameCache_(kNameCacheLimit) {}

// shared_from_this() throws std::bad_weak_ptr unless a shared_ptr owns the model. The login is
// taken on the caller's thread, so the pool opened later is that of the account signed in at the
// time of the call.
void NotificationListModel::getDataWithCompleteHandler(Completion completion) {
  const QString login = LoginManager::instance().loginAccountName();
  queue_->async([self = shared_from_this(), login, completion = std::move(completion)] {
    QList<NotificationInfoPtr> entries;
    if (!login.isEmpty()) {
      if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(login)) {
        // entries is captured by reference and handed on right after, so this relies on the block
        // having run by the time inDatabase() returns.
        pool->inDatabase([&](database::Connection& db) { entries = self->assemble(db); });
      }
    }
    // Reached on each path: with no login or no pool the completion still gets an empty list, so a
    // caller waiting for it is not left hanging.
    platform::DispatchQueue::main()->async([completion, entries] {
      if (completion) completion(entries);
    });
  });
}

// The order of the listing is kept, since entries are only appended or skipped. Name and contact
// must be set before keep(), because several cases there test the sender's contact or leave the
// name as it is.
QList<NotificationInfoPtr> NotificationListModel::assemble(database::Connection& db, std::optional<double> now) {
  QList<NotificationInfoPtr> kept;
  for (const NotificationMessagePtr& row : NotificationMessage::listNotificationsBy21Day(db, now)) {
    auto info = std::make_shared<NotificationInfo>();
    info->notificationMessage = row;
    info->senderDisplayName = getDisplayName(row->sender, db);
    info->contact = row->sender.isEmpty() ? nullptr : Contact::readByAccountName(row->sender, db);
    if (keep(*info, db)) kept.append(info);
  }
  return kept;
}

// True keeps the entry. The helpers returning void only fill fields, and the contact or group they
// leave behind decides; the bool helpers decide themselves.
bool NotificationListModel::keep(NotificationInfo& info, database::Connection& db) {
  const NotificationMessage& row = *info.notificationMessage;
  switch (row.type) {
    case nt::kAnnouncementNotice:
    case nt::kAnnouncementNotice802:
      return true;
    case nt::kContactAdded:
      return info.contact != nullptr;
    case nt::kGroupJoined:
    case nt::kAnonymousGroupJoined:
      info.groupInfo = getGroupBy(row.group_id, db);
      return info.groupInfo != nullptr;
    case nt::kPostLike:
    case nt::kCommentMention:
    case nt::kPostComment:
    case nt::kCommentReply:
    case nt::kPostPublished:
      return keepPost(info, db);
    // On a personal board the sender's contact is enough. On a group's board the group must be
    // readable; the member contact replaces the sender's stored one if found, and the stored one
    // remains as the fallback.
    case nt::kKanbanExecutor: {
      if (row.group_id <= 0) return info.contact != nullptr;
      info.groupInfo = getGroupBy(row.group_id, db);
      if (!info.groupInfo) return false;
      if (ContactPtr member = memberNamed(info.groupInfo, row.sender, db)) info.contact = member;
      info.senderDisplayName = info.groupInfo->getMemberDisplayName(row.sender);
      return info.contact != nullptr;
    }
    case nt::kKanbanShared:
      return row.group_id <= 0 && info.contact != nullptr;
    // A reminder stays even when its message can no longer be read: the helper leaves the message
    // null and only the contact counts. Mentions and reactions are stricter and need the message.
    case nt::kReminder:
      keepReminder(info, db);
      return info.contact != nullptr;
    case nt::kReminderUnread:
      keepUnreadReminder(info, db);
      return info.contact != nullptr;
    case nt::kRemindMe:
      keepRemindMe(info, db);
      return info.contact != nullptr;
    // A deletion in a group may stay with the group alone, so an entry of this type can have a
    // null contact.
    case nt::kMessagesDeleted:
      keepDeletion(info, db);
      return info.contact != nullptr || info.groupInfo != nullptr;
    case nt::kMention:
      return keepMessageEvent(info, false, db);
    default:
      // Types in this range without a case of their own are treated as reactions. A new type
      // numbered inside it needs its own case above, or it will be filtered as a reaction.
      if (row.type >= 1 && row.type <= nt::kReaction) return keepMessageEvent(info, true, db);
      return false;
  }
}

// Leaves out the user's own posts and, under the friends-only rule, those of people who are not
// friends. The contact is cleared because the person shown is the post's creator, not the row's
// sender.
bool NotificationListModel::keepPost(NotificationInfo& info, database::Connection& db) {
  const notificationcontent::PostFields post = notificationcontent::postFields(*info.notificationMessage);
  const QString login = LoginManager::instance().loginAccountName();
  if (post.creatorName == login || !checkCreatorNameIsFriend(post.creatorName)) return false;
  const QString name = getDisplayName(post.creatorName, db);
  // getDisplayName() falls back to the account name when it finds nothing better, so equality
  // means no local name is known and the name carried in the post is used.
  info.senderDisplayName = name == post.creatorName ? post.displayName : name;
  info.contact = nullptr;
  // These room values name no group, so the post stays without one: "2" and "12-57" return true
  // here. "345" goes on to a lookup of group 345 and is dropped if that group is not found, and
  // "abc" is dropped because it is no number.
  const QString& room = post.roomId;
  if (room.isNull() || room == QLatin1String("0") || room == QLatin1String("1") || room == QLatin1String("2") ||
      room.contains(QLatin1Char('-'))) {
    return true;
  }
  bool number = false;
  const qint64 groupId = room.toLongLong(&number);
  info.groupInfo = number ? getGroupBy(groupId, db) : nullptr;
  return info.groupInfo != nullptr;
}

// Mentions and reactions share the lookups but want opposite authors: a reaction matters on the
// user's own message, a mention in someone else's.
bool NotificationListModel::keepMessageEvent(NotificationInfo& info, bool reaction, database::Connection& db) {
  const NotificationMessage& row = *info.notificationMessage;
  if (row.group_id <= 0) {
    info.chat = chatOf(row.global_id, db);
    if (!info.chat || !info.contact) return false;
    const bool own = info.chat->sender == LoginManager::instance().loginAccountName();
    return reaction ? own : !own;
  }
  info.groupInfo = getGroupBy(row.group_id, db);
  info.groupChat = groupChatOf(row.global_id, db);
  // A mention or reaction whose message is gone locally has nothing to show or open.
  if (!info.groupInfo || !info.groupChat) return false;
  // In a group with an anonymous name the user's messages are compared with that name, not with
  // the login. The entry passes when both flags agree: a reaction (true) on an own message (true),
  // or a mention (false) in another's message (false).
  const bool own = info.groupChat->sender == userNameIn(info.groupInfo);
  if (reaction != own) return false;
  if (ContactPtr member = memberNamed(info.groupInfo, row.sender, db)) info.contact = member;
  info.senderDisplayName = info.groupInfo->getMemberDisplayName(row.sender);
  return info.contact != nullptr;
}

void NotificationListModel::keepReminder(NotificationInfo& info, database::Connection& db) {
  // A reminder the user set for himself comes from his own account, which is no stored contact:
  // it is listed with the self contact, as the other reminders for himself are.
  if (!info.contact && !info.notificationMessage->sender.isEmpty() &&
      info.notificationMessage->sender == LoginManager::instance().loginAccountName()) {
    info.contact = getSelfContact();
  }
  const notificationcontent::ReminderTarget target = notificationcontent::reminderTarget(*info.notificationMessage);
  if (target.topic.startsWith(QLatin1String("chatroom"))) {
    info.groupChat = groupChatOf(target.messageId, db);
    // The group comes from the stored message, not from the topic, so without the message there is
    // no group either.
    if (info.groupChat && info.groupChat->groupID()) info.groupInfo = getGroupBy(*info.groupChat->groupID(), db);
    if (info.groupChat && info.groupInfo) {
      if (ContactPtr member = memberNamed(info.groupInfo, info.notificationMessage->sender, db)) info.contact = member;
    }
  } else if (target.topic.startsWith(QLatin1String("user"))) {
    info.chat = chatOf(target.messageId, db);
  }
}

// Without a decodable target the entry keeps the sender's contact from assemble(). With one, the
// self contact replaces it even if the target has no message id.
void NotificationListModel::keepUnreadReminder(NotificationInfo& info, database::Connection& db) {
  const std::optional<notificationcontent::ReminderTarget> target =
      notificationcontent::unreadReminderTarget(*info.notificationMessage);
  if (!target) return;
  info.contact = getSelfContact();
  if (!target->messageId) return;
  if (target->topic.startsWith(QLatin1String("user"))) {
    info.chat = chatOf(target->messageId, db);
  } else if (target->topic.startsWith(QLatin1String("chatroom"))) {
    info.groupChat = groupChatOf(target->messageId, db);
  }
}

void NotificationListModel::keepRemindMe(NotificationInfo& info, database::Connection& db) {
  const notificationcontent::ReminderTarget target = notificationcontent::remindMeTarget(*info.notificationMessage);
  const QStringList parts = target.topic.split(QLatin1Char('/'));
  if (target.topic.startsWith(QLatin1String("user"))) {
    // A SecretBase topic is shown with a stored contact whose account name is built from the
    // login: "amy" gives "#secretbase_amy". If that contact does not exist the entry is dropped,
    // as there is no fallback to the self contact.
    if (parts.size() >= 3 && parts[2] == QLatin1String("SecretBase")) {
      const QString hideout = platform::stringWithFormat(kHideoutFormat, QString::fromLatin1(kHideoutMark),
                                                         LoginManager::instance().loginAccountName());
      info.contact = Contact::readByAccountName(hideout, db);
    } else {
      info.contact = getSelfContact();
    }
    info.chat = chatOf(target.messageId, db);
  } else if (target.topic.startsWith(QLatin1String("chatroom"))) {
    bool number = false;
    // The group id is the topic's second part: "chatroom/42" gives 42. value(1) returns an empty
    // string when the part is missing, which fails the conversion and leaves the group null.
    const qint64 groupId = parts.value(1).toLongLong(&number);
    info.groupInfo = number ? getGroupBy(groupId, db) : nullptr;
    info.groupChat = groupChatOf(target.messageId, db);
    if (info.groupInfo) {
      if (ContactPtr member = memberNamed(info.groupInfo, info.notificationMessage->sender, db)) info.contact = member;
    }
  }
}

// Whatever is found is attached and nothing is required here, since the message may well be gone.
// A null group is fine for memberNamed(), which then returns null and leaves the sender's contact
// in place.
void NotificationListModel::keepDeletion(NotificationInfo& info, database::Connection& db) {
  const NotificationMessage& row = *info.notificationMessage;
  if (row.group_id <= 0) {
    info.chat = chatOf(row.global_id, db);
    return;
  }
  info.groupInfo = getGroupBy(row.group_id, db);
  info.groupChat = groupChatOf(row.global_id, db);
  if (ContactPtr member = memberNamed(info.groupInfo, row.sender, db)) info.contact = member;
  const QString key = info.contact ? info.contact->searchKey() : QString();
  // A search key equal to the account name counts as no name, and the group's own display name is
  // used instead.
  if (!key.isEmpty() && key != row.sender) {
    info.senderDisplayName = key;
  } else if (info.groupInfo) {
    info.senderDisplayName = info.groupInfo->getMemberDisplayName(row.sender);
  }
}

// The contacts are stored on the group object, which getGroupBy() shares between entries, so the
// member list is parsed once per cached group. A null member list is adopted as an empty one, so
// the loop has an array to walk.
ContactPtr NotificationListModel::memberNamed(const GroupInfoPtr& group, const QString& accountName,
                                              database::Connection& db) {
  if (!group) return nullptr;
  // On the assembly's handle: the group's own build of its member contacts would take a second
  // handle of the pool while this one is held.
  if (!group->hasMemberContacts()) {
    const QString& memberList = group->memberList;
    group->adoptMemberContacts(
        memberList, memberList.isNull() ? QList<ContactPtr>() : Contact::listContactswithJSON(memberList, db));
  }
  for (const ContactPtr& member : *group->memberContactArray) {
    if (member && member->accountName == accountName) return member;
  }
  return nullptr;
}

QString NotificationListModel::userNameIn(const GroupInfoPtr& group) {
  if (group && !group->anonymous_name.isEmpty()) return group->anonymous_name;
  return LoginManager::instance().loginAccountName();
}

// The flag changes at once so the list can redraw without waiting for the write. The background
// task gets its own copy, so it does not share the row object with the list. Without a login the
// change stays in memory only.
void NotificationListModel::readNotification(const NotificationInfoPtr& info) {
  if (!info || !info->notificationMessage) return;
  info->notificationMessage->unread = false;
  const NotificationMessagePtr row = info->notificationMessage->copy();
  const QString login = LoginManager::instance().loginAccountName();
  platform::DispatchQueue::global()->async([row, login] {
    if (login.isEmpty()) return;
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(login)) {
      queue->inDatabase([&](database::Connection& db) { row->updateUnread(db); });
    }
  });
}

// Touches the account preference only; the unread flags of the rows stay as they are.
void NotificationListModel::setNotificationMessageUnreadToNO() {
  AccountPreferenceManager::instance().setNotificationMessageNew(0, LoginManager::instance().loginAccountName());
}

// The retained servicer, when there is one, answers first and bypasses the cache. Otherwise the
// order is cache, login name, the contact's search key and finally the account name, so an unknown
// person is cached under the account name too.
QString NotificationListModel::getDisplayName(const QString& accountName, database::Connection& db) {
  if (const auto retained = runningRetainServicer()) return retained->getDisplayNameFromAccountName(accountName);
  if (accountName.isEmpty()) return QStringLiteral("");
  if (const QString* cached = displayNameCache_.object(accountName)) return *cached;
  QString name;
  if (accountName == LoginManager::instance().loginAccountName()) {
    name = LoginManager::instance().loginDisplayName();
  } else {
    const ContactPtr contact = Contact::readByAccountName(accountName, db);
    name = contact ? contact->searchKey() : QString();
    if (name.isEmpty()) name = accountName;
  }
  displayNameCache_.insert(accountName, new QString(name));
  return name;
}

bool NotificationListModel::checkCreatorNameIsFriend(const QString& accountName) {
  if (!friendsOnly_) return true;
  // The optional tells "not loaded yet" from "loaded, but no friends", so an empty result is not
  // read again. Contacts added after the first check are not seen by this model.
  if (!dbContacts_) {
    QList<ContactPtr> friends;
    for (const ContactPtr& contact : Contact::listAliveContactsCutByMemberListArray({})) {
      if (contact && !contact->isSBAccount() && !contact->isBotAccount() && !contact->isBlock) friends.append(contact);
    }
    dbContacts_ = friends;
  }
  for (const ContactPtr& contact : *dbContacts_) {
    if (contact->accountName == accountName) return true;
  }
  return false;
}

// Builds a new object on each call, so a caller may change its copy without affecting other
// entries.
ContactPtr NotificationListModel::getSelfContact() {
  LoginManager& login = LoginManager::instance();
  auto self = std::make_shared<Contact>();
  self->accountName = login.loginAccountName();
  self->displayName = login.loginDisplayName();
  self->setSearchKey(login.loginDisplayName());
  self->photoKey = AccountPreferenceManager::instance().getPhotoKeyByAccountName(login.loginAccountName());
  self->userId = login.user_id();
  self->setID(-1);
  return self;
}

GroupInfoPtr NotificationListModel::getGroupBy(std::optional<qint64> groupId, database::Connection& db) {
  if (!groupId) return nullptr;
  const QString key = QString::number(*groupId);
  // Only groups that were found are cached; a missing one is read again for the next row that
  // names it. Entries of the same group share one GroupInfo object, so a change to it shows in all
  // of them.
  if (const auto found = groupCache_.constFind(key); found != groupCache_.constEnd()) return *found;
  GroupInfoPtr group = GroupInfo::readByGroupID(groupId, db);
  if (group) groupCache_.insert(key, group);
  return group;
}
