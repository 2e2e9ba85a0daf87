// DNMRIMRetainMessageServicer: groups the account was removed from, that were closed, created with
// the account in them, or that it was invited into, as the service's remote controls report them.
#include "core/api/calls/GroupCalls.h"
#include "core/database/Connection.h"
#include "core/engine/IMManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/retained/RemoteControlSupport.h"
#include "core/retained/RetainServicerSupport.h"
#include "core/rooms/Announce.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

using namespace retained;
using foundation::arrayExistForKey;
using foundation::objectExistForKey;
using foundation::stringExistForKey;

namespace {

const QString kIdKey = QStringLiteral("id");
const QString kTitleKey = QStringLiteral("title");
const QString kAnonymousNameKey = QStringLiteral("anonymousName");
const QString kInviterKey = QStringLiteral("inviter");

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

void dropCachedGroup(const QString& account, qint64 groupId) {
  if (const auto receiver = receiveServicer(account)) receiver->removeGroupInfoCache(groupId);
}

// The record's group id when it names one: set and not -1.
std::optional<qint64> namedGroup(const AnnouncePtr& announce) {
  if (!announce->groupID || *announce->groupID == -1) return std::nullopt;
  return static_cast<qint64>(*announce->groupID);
}

// Deletes the stored group and tells the views, when the account is the signed-in one.
void deleteGroup(DNMRIMRetainMessageServicer& servicer, const GroupInfoPtr& group) {
  const QString account = servicer.userName();
  inDatabase(account, [&](database::Connection& db) { group->deleteWithDB(db); });
  if (!servicer.needUIUpdate()) return;
  platform::DispatchQueue::main()->async([group] {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(foundation::kGroupKickNotification, QVariant(),
                QVariantMap{{remote::kGroupKickGroupKey, QVariant::fromValue(group)}});
    center.post(foundation::kContactDataUpdateNotification);
    center.post(foundation::kUpdateTabbarAppIconBadgeNotification);
  });
}

// The fields a group the account (again) belongs to takes, on a new row and on a stored one.
void markJoined(GroupInfo& group, const Announce& announce, double now) {
  group.lastUpdateTime = now;
  group.joinStaus = 1;
  group.receiveInviteTime = announce.time;
  group.highlight = 1;
  group.confirmDate = now;
}

// Writes the group's row (a new one or the stored one); a row that was not written comes with the
// group list, which is asked for again.
void storeGroup(DNMRIMRetainMessageServicer& servicer, const GroupInfoPtr& group, bool isNew) {
  bool stored = false;
  inDatabase(servicer.userName(),
             [&](database::Connection& db) { stored = isNew ? group->createWithDB(db) : group->updateWithDB(db); });
  if (stored) return;
  DLogWarn("group %lu not stored", group->groupId.value_or(0));
  servicer.groupTopic_syncGroup();
}

GroupInfoPtr newGroup(qint64 groupId, const Announce& announce) {
  auto group = std::make_shared<GroupInfo>();
  group->groupId = groupId;
  markJoined(*group, announce, networkNow());
  group->lastReceiveMessageId = -1;
  group->lastReceiveAnnounceId = -1;
  return group;
}

}  // namespace

bool DNMRIMRetainMessageServicer::processReceiveKickOrCloseByRemoteControl(const AnnouncePtr& announce) {
  const auto content = remote::content(announce);
  if (!content) return false;
  const auto groupId = remote::idIn(*content, kIdKey);
  if (!groupId) return false;
  const QString account = userName();
  const GroupInfoPtr group = readGroup(account, *groupId);
  if (!group) return true;
  DLogInfo("processReceiveKickByRemoteControl kick group %lu", *groupId);
  dropCachedGroup(account, *groupId);
  const bool anonymous = group->type == kAnonymousGroupType;
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  // The service decides: the group goes only once its list for the account no longer holds it.
  api::GroupCalls::instance().chatroom_getChatroomDatas(
      *groupId, account, token(), anonymous,
      [weak, group, anonymous, groupId = *groupId](const api::ReplyData& data, const api::HttpResponse&,
                                                   const std::optional<platform::Error>& error) {
        if (error) {
          DLogError("chatroom_getChatroomDatas error %@", errorText(*error));
          return;
        }
        if (api::replyStatus(data.json) != kSuccess) return;
        const auto self = runningServicer(weak);
        if (!self) return;
        const auto list = arrayExistForKey(data.object(), anonymous ? key::kAnonymousRooms : key::kChatrooms);
        if (!list || !list->isEmpty()) return;
        DLogInfo("processReceiveKickByRemoteControl callBack kick group %lu", groupId);
        dropCachedGroup(self->userName(), groupId);
        deleteGroup(*self, group);
      });
  return true;
}

bool DNMRIMRetainMessageServicer::processReceiveAnonymousGroupKickOrCloseByRemoteControl(const AnnouncePtr& announce) {
  const auto groupId = namedGroup(announce);
  if (!groupId) return false;
  const QString account = userName();
  const GroupInfoPtr group = readGroup(account, *groupId);
  if (!group) return true;
  DLogInfo("processReceiveAnonymousGroupKickOrCloseByRemoteControl kick group %lu", *groupId);
  dropCachedGroup(account, *groupId);
  deleteGroup(*this, group);
  return true;
}

bool DNMRIMRetainMessageServicer::processReceiveCreateGroupByRemoteControl(const AnnouncePtr& announce) {
  DLogInfo("Recieve remote control Create group %lu", static_cast<qint64>(announce->groupID.value_or(0)));
  const auto groupId = namedGroup(announce);
  if (!groupId) {
    DLogError("Announce chatroom id error %@",
              announce->groupID ? QString::number(*announce->groupID) : QStringLiteral("(null)"));
    return false;
  }
  const QString account = userName();
  GroupInfoPtr group = readGroup(account, *groupId);
  if (group) {
    markJoined(*group, *announce, networkNow());
    group->subTopicTime.reset();
    storeGroup(*this, group, false);
    DLogInfo("create group alredy exist %lu", *groupId);
  } else {
    group = newGroup(*groupId, *announce);
    // Made with the account in it: a member from the start, so that messages arriving before the
    // group's data notify and count like those of any group it chats in.
    group->relation = 1;
    storeGroup(*this, group, true);
    DLogInfo("create group %lu", *groupId);
  }
  // Only a refresh of the views; the invite alone asks for the signed-in account first.
  IMManager::instance().postMessageReadUpdate();
  getChatRoomInfoAndUpdateByObject(group, Done());
  return true;
}

bool DNMRIMRetainMessageServicer::processReceiveCreateAnonymousGroupByRemoteControl(const AnnouncePtr& announce) {
  const auto groupId = namedGroup(announce);
  if (!groupId) {
    DLogError("Announce chatroom id error %@",
              announce->groupID ? QString::number(*announce->groupID) : QStringLiteral("(null)"));
    return false;
  }
  // A content that does not parse leaves name and nickname empty until the refresh fills them.
  const QJsonObject content = remote::content(announce).value_or(QJsonObject());
  const QString account = userName();
  GroupInfoPtr group = readGroup(account, *groupId);
  if (!group) {
    group = newGroup(*groupId, *announce);
    group->groupName = stringExistForKey(content, kTitleKey);
    group->anonymous_name = stringExistForKey(content, kAnonymousNameKey);
    group->relation = 1;
    group->type = kAnonymousGroupType;
    storeGroup(*this, group, true);
    DLogInfo("create group %lu", *groupId);
  }
  IMManager::instance().postMessageReadUpdate();
  getChatRoomInfoAndUpdateByObject(group, Done());
  getChatRoomMemberListAndUpdateByObject(group, std::nullopt, Done());
  return true;
}

bool DNMRIMRetainMessageServicer::processReceiveInviteByRemoteControl(const AnnouncePtr& announce) {
  const auto content = remote::content(announce);
  if (!content) return false;
  const auto groupId = remote::idIn(*content, kIdKey);
  if (!groupId) return false;
  const QString inviter = stringExistForKey(*content, kInviterKey);
  const QString account = userName();
  GroupInfoPtr group;
  ContactPtr inviterContact;
  inDatabase(account, [&](database::Connection& db) {
    group = GroupInfo::readByGroupID(*groupId, db);
    if (!inviter.isEmpty()) {
      autoAddContactByName(inviter, QString(), QString(), db);
      inviterContact = Contact::readByAccountName(inviter, db);
    }
  });
  if (inviterContact && inviterContact->isBlock) {
    DLogInfo("receive block user group invite %@", inviterContact->searchKey());
    selfLeaveGroupId(*groupId);
    return true;
  }
  DLogInfo("Recieve remote control inview group %lu", group ? group->groupId.value_or(0) : 0);
  if (group) {
    group->inviter = inviter;
    markJoined(*group, *announce, networkNow());
    group->subTopicTime.reset();
    storeGroup(*this, group, false);
  } else {
    group = newGroup(*groupId, *announce);
    group->groupName = stringExistForKey(*content, kTitleKey);
    group->inviter = inviter;
    storeGroup(*this, group, true);
    DLogInfo("create group %lu", *groupId);
  }
  if (needUIUpdate()) IMManager::instance().postMessageReadUpdate();
  getChatRoomInfoAndUpdateByObject(group, Done());
  return true;
}
