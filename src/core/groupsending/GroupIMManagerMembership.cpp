// The account's own membership changes: accepting an invitation, blocking a group, leaving a group,
// an anonymous group or a sub-group, joining a sub-group, renaming. Each is one service call; on
// success the local records follow (relation, notification-list entry, the group row, the group's
// data or members, the personal remote controls and the receive servicer's cached group). Work
// starts on the internal queue, so the session's values and the database are never read on the
// caller's (GUI) thread.
#include <QDateTime>
#include <QVariantMap>

#include "core/api/calls/ChatroomCalls.h"
#include "core/api/calls/ContactCalls.h"
#include "core/api/calls/GroupCalls.h"
#include "core/api/calls/GroupCreationCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/groupsending/GroupMembershipSupport.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/retained/RetainServicerSupport.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"

namespace groupmembership {

// Copies the session's values once, so a call and its reply handler work with the same account
// even if the login changes meanwhile. Without an account name, token and user id keep their
// defaults; callers test signedIn() before using them.
Session loginSession() {
  LoginManager& login = LoginManager::instance();
  Session session;
  session.accountName = login.loginAccountName();
  if (!session.signedIn()) return session;
  session.token = login.token();
  session.userId = login.user_id();
  return session;
}

qint64 resultOf(const api::ReplyData& data, const std::optional<platform::Error>& error) {
  return retained::resultOf(data, error);
}

QString errorText(const platform::Error& error) {
  return retained::errorText(error);
}

// Queues the work even when already on the main queue, so it does not run before the caller has
// returned there.
void onMain(std::function<void()> work) {
  platform::DispatchQueue::main()->async(std::move(work));
}

namespace {

// The name passed in is for the log line alone. Null is a normal result while no servicer runs for
// the account; the functions below then skip their request, so a membership change still completes
// without the refresh.
DNMRIMRetainMessageServicer::Ptr retainedServicer(const char* what) {
  const auto servicer = DNMRIMRetainMessageServicer::forAccount(LoginManager::instance().loginAccountName());
  if (!servicer) DLogWarn("%s: no retained-message servicer is running", what);
  return servicer;
}

}  // namespace

void reloadGroupData(const std::shared_ptr<GroupInfo>& group) {
  if (const auto servicer = retainedServicer("getChatRoomInfoAndUpdateByObject"))
    servicer->getChatRoomInfoAndUpdateByObject(group);
}

void reloadGroupMembers(const std::shared_ptr<GroupInfo>& group) {
  if (const auto servicer = retainedServicer("getChatRoomMemberListAndUpdateByObject"))
    servicer->getChatRoomMemberListAndUpdateByObject(group);
}

void refreshPersonalRemoteControls() {
  if (const auto servicer = retainedServicer("remoteControl_getPersonalRemoteControl"))
    servicer->remoteControl_getPersonalRemoteControl();
}

// Unlike the reloads above, this stays silent without a servicer: with none running there is no
// cache to clear.
void dropCachedGroup(std::optional<qint64> groupId) {
  if (const auto servicer = DNMRIMMessageReceiveServicer::forAccount(LoginManager::instance().loginAccountName()))
    servicer->removeGroupInfoCache(groupId);
}

}  // namespace groupmembership

using namespace groupmembership;

namespace {

constexpr qint64 kAnonymousGroup = 1;
// Target type of a group in the add-contact call; "chatroom" targets of the block call.
constexpr qint64 kGroupTargetType = 2;
const QString kChatroomTarget = QStringLiteral("chatroom");

// Must hold before *group->groupId is read; callers report a local failure otherwise.
bool usable(const GroupIMManager::GroupInfoPtr& group) {
  return group && group->groupId.has_value();
}

// Hops to the main queue from whichever thread the answer came on. The completion is copied into
// the block, so it outlives the call, and an empty one is accepted.
void completeOnMain(const GroupIMManager::MembershipCompletion& completion, qint64 code,
                    const QJsonValue& value = QJsonValue(QJsonValue::Undefined)) {
  onMain([completion, code, value] {
    if (completion) completion(code, value);
  });
}

// The accepted group's notification-list entry; none for group types other than 0 and 1.
std::optional<receiving::NotificationListEntry> acceptedEntry(const GroupInfo& group, const QString& account) {
  // A missing type counts as 0, an ordinary group. For another type, such as 2, the caller still
  // saves the relation but writes no entry.
  const qint64 type = group.type.value_or(0);
  if (type != 0 && type != kAnonymousGroup) return std::nullopt;
  receiving::NotificationListEntry entry;
  entry.type = type == kAnonymousGroup ? foundation::kNotificationListAnonymousGroupJoined
                                       : foundation::kNotificationListGroupJoined;
  entry.sender = group.groupName;
  entry.globalId = 0;
  entry.groupId = group.groupId;
  // Milliseconds become seconds with a fraction: 2500 ms gives 2.5. Dividing by 1000 as an integer
  // would lose the part that keeps entries of the same second in order.
  entry.time = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;  // the device clock
  entry.dbAccountName = account;
  return entry;
}

// The group row goes, its data is asked for again, then the remote controls and the cached group.
// The row takes its stored keys along, so the cached key goes too: kept, it would stop the list
// synchronisation from storing the member's copy again after a rejoin.
void forgetLeftGroup(const GroupIMManager::GroupInfoPtr& group, std::optional<qint64> groupId) {
  // The group can be null when the caller had just an id and found no record; the steps that need
  // just the id still run. That is why the id is passed separately.
  if (group) group->deleteRecord();
  if (group) reloadGroupData(group);
  refreshPersonalRemoteControls();
  dropCachedGroup(groupId);
  if (const auto servicer = DNMRIMMessageReceiveServicer::forAccount(LoginManager::instance().loginAccountName()))
    servicer->removeGroupEncryptKeyCache(groupId);
}

}  // namespace

// Accepting goes through the add-contact call with the group id as its target. Local records
// change once the service has agreed, and the completion comes after them, so the caller finds the
// relation already set.
void GroupIMManager::acceptGroup(const GroupInfoPtr& group, MembershipCompletion completion) {
  internalQueue_->async([group, completion] {
    const Session session = loginSession();
    if (!usable(group) || !session.signedIn()) {
      DLogWarn("%s: no group or no signed-in account", "acceptGroup");
      completeOnMain(completion, kMembershipLocalFailure);
      return;
    }
    api::ContactCalls::instance().addContact(
        QString::number(session.userId), {QString::number(*group->groupId)}, kGroupTargetType, session.token,
        [group, completion, account = session.accountName](const api::ReplyData& data, const api::HttpResponse&,
                                                           const std::optional<platform::Error>& error) {
          // A failed call reports 0, not the error's code.
          const qint64 status = error ? 0 : api::replyStatus(data.json);
          if (status == kMembershipSuccess) {
            // Set on the object first, because updateRelationWithDB below writes the object's
            // value. Without a database queue the object still changes and success is still
            // reported.
            group->relation = 1;
            const auto entry = acceptedEntry(*group, account);
            if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
              // The relation and its list entry are written in one turn on the database queue, so
              // no other queued work gets between them. The lambda holds entry by reference and so
              // has to finish before this block ends.
              queue->inDatabase([&](database::Connection& db) {
                group->updateRelationWithDB(db);
                if (entry) receiving::ReceiveNotifications::createNotificaionMessage(*entry, db);
              });
            }
            DataBaseManager::instance().setNewFriendUpdate(true);
            reloadGroupData(group);
          }
          completeOnMain(completion, status);
        });
  });
}

// Blocks the group as a target of the contact-blocking call, and removes the local row after
// success. A refused call leaves the local records as they are.
void GroupIMManager::blockGroup(const GroupInfoPtr& group, MembershipCompletion completion) {
  internalQueue_->async([group, completion] {
    const Session session = loginSession();
    // The block call sends nothing without a user id or token, and would never answer.
    if (!usable(group) || !session.signedIn() || session.userId < 0 || session.token.isEmpty()) {
      DLogWarn("%s: no group or no signed-in account", "blockGroup");
      completeOnMain(completion, kMembershipLocalFailure);
      return;
    }
    // The blocking call takes a list of targets, each naming its type beside its id; here the list
    // has the one group.
    const QVariantMap target{{QStringLiteral("contactType"), kChatroomTarget},
                             {QStringLiteral("targetId"), *group->groupId}};
    api::ContactCalls::instance().blockContacts(
        {target}, session.userId, session.token,
        [group, completion](const api::ReplyData& data, const api::HttpResponse&,
                            const std::optional<platform::Error>& error) {
          const qint64 code = resultOf(data, error);
          if (code == kMembershipSuccess) {
            // Both refreshes are requested before the row is deleted, whereas forgetLeftGroup
            // deletes first. The completion is queued after all three.
            reloadGroupData(group);
            refreshPersonalRemoteControls();
            group->deleteRecord();
          }
          completeOnMain(completion, code);
        });
  });
}

// Chooses among three ways of leaving: the anonymous call here, or selfLeaveSubGroupId or
// selfLeaveGroupId. The completion runs on the main queue for the anonymous and ordinary ways; the
// sub-group way completes on the thread of its answer.
void GroupIMManager::selfLeaveGroup(const GroupInfoPtr& group, MembershipCompletion completion) {
  internalQueue_->async([this, group, completion] {
    if (!usable(group)) {
      DLogWarn("%s: no group", "selfLeaveGroup");
      completeOnMain(completion, kMembershipLocalFailure);
      return;
    }
    // Copied so that the reply handler can clear the caches by id after the group's record has
    // been deleted.
    const std::optional<qint64> groupId = group->groupId;
    if (group->type.value_or(0) != kAnonymousGroup) {
      // The cached group goes at once, whatever the service answers.
      dropCachedGroup(groupId);
      // A main group id other than 0 marks a sub-group: 40 leads to the sub-group call, while 0 or
      // a missing value leads to the ordinary one.
      if (group->mainGroupId.value_or(0) != 0)
        selfLeaveSubGroupId(groupId, completion);
      else
        selfLeaveGroupId(groupId, completion);
      return;
    }
    // Read here because the other two ways fetch the account themselves on their own turn of the
    // queue.
    const Session session = loginSession();
    if (!session.signedIn()) {
      completeOnMain(completion, kMembershipLocalFailure);
      return;
    }
    api::ChatroomCalls::instance().anonymousChatRoom_leaveChatroom(
        session.accountName, session.token, *groupId,
        [group, groupId, completion](const api::ReplyData& data, const api::HttpResponse&,
                                     const std::optional<platform::Error>& error) {
          const qint64 code = resultOf(data, error);
          // Local records go only when there was neither an error nor a refusing code; otherwise
          // the group stays and the caller gets the code.
          if (!error && code == kMembershipSuccess) {
            DLogInfo("kick self sucess");
            forgetLeftGroup(group, groupId);
          }
          completeOnMain(completion, code);
        });
  });
}

// Leaves an ordinary group by removing the account itself through the member-removal call. The
// caller has to pass an id, since without one the function returns before queueing work or
// answering; selfLeaveGroup has checked this beforehand.
void GroupIMManager::selfLeaveGroupId(std::optional<qint64> groupId, MembershipCompletion completion) {
  if (!groupId) return;
  internalQueue_->async([this, groupId, completion] {
    const Session session = loginSession();
    if (!session.signedIn()) {
      completeOnMain(completion, kMembershipLocalFailure);
      return;
    }
    // A contact with nothing but the account name is enough here, as the member to remove is the
    // signed-in account.
    auto self = std::make_shared<Contact>();
    self->accountName = session.accountName;
    api::GroupCalls::instance().kickUser({self}, *groupId, session.accountName, session.token,
                                         [this, groupId, completion](qint64 status, const QJsonValue&) {
                                           if (status == kMembershipSuccess) {
                                             DLogInfo("kick self sucess");
                                             // The group object is looked up at reply time because
                                             // the caller supplied just an id; a null result is
                                             // handled by forgetLeftGroup.
                                             forgetLeftGroup(getGroupInfoFromCacheOrDB(groupId), groupId);
                                           } else {
                                             DLogWarn("self leave group fail status %d", static_cast<int>(status));
                                           }
                                           completeOnMain(completion, status);
                                         });
  });
}

namespace {

using SubGroupCall = void (api::GroupCreationCalls::*)(const QString&, const QString&, qint64, api::DataCompletion);

// Common body of joining and leaving a sub-group, which differ in the member function passed in.
// It leaves the local records alone. The completion is not moved to the main queue: it runs on the
// given queue for a local failure and on the answer's thread otherwise, so interface code has to
// hop itself.
void subGroupCall(const platform::DispatchQueue::Ptr& queue, SubGroupCall call, const char* what,
                  std::optional<qint64> subGroupId, GroupIMManager::MembershipCompletion completion) {
  queue->async([call, what, subGroupId, completion] {
    const QString account = LoginManager::instance().loginAccountName();
    if (!subGroupId || account.isEmpty()) {
      DLogWarn("%s: no sub-group or no signed-in account", what);
      if (completion) completion(GroupIMManager::kMembershipLocalFailure, QJsonValue(QJsonValue::Undefined));
      return;
    }
    // These calls are authorised with the account's JWT rather than the session token, which is
    // why loginSession is not used. It is read on the queue, just before the call.
    const QString jwt = AccountPreferenceManager::instance().API_getV5BackendJWTTokenByAccountName(account);
    (api::GroupCreationCalls::instance().*call)(account, jwt, *subGroupId,
                                                [completion](const api::ReplyData& data, const api::HttpResponse&,
                                                             const std::optional<platform::Error>& error) {
                                                  // The reply's JSON is handed on for failures as
                                                  // well, so the caller can read details beyond the
                                                  // code.
                                                  if (completion) completion(resultOf(data, error), data.json);
                                                });
  });
}

}  // namespace

// Also reached from selfLeaveGroup, which has dropped the cached group by then; called directly,
// that cache is left as it was.
void GroupIMManager::selfLeaveSubGroupId(std::optional<qint64> subGroupId, MembershipCompletion completion) {
  subGroupCall(internalQueue_, &api::GroupCreationCalls::leaveSubGroupWithAccountName, "selfLeaveSubGroupId",
               subGroupId, std::move(completion));
}

// Passes the caller an answer but fetches nothing again, so a caller that shows the joined
// sub-group has to ask for its data itself.
void GroupIMManager::selfJoinSubGroupId(std::optional<qint64> subGroupId, MembershipCompletion completion) {
  subGroupCall(internalQueue_, &api::GroupCreationCalls::joinSubGroupWithAccountName, "selfJoinSubGroupId", subGroupId,
               std::move(completion));
}

// The new name is not written to the group object here. On success the completion receives it as
// its value, so the caller can show it without waiting for a reload.
void GroupIMManager::changeGroupName(const QString& name, const GroupInfoPtr& group, MembershipCompletion completion) {
  internalQueue_->async([name, group, completion] {
    const Session session = loginSession();
    if (!usable(group) || !session.signedIn()) {
      DLogWarn("%s: no group or no signed-in account", "changeGroupName");
      completeOnMain(completion, kMembershipLocalFailure);
      return;
    }
    // The last flag tells the call whether the group is anonymous; a missing type counts as 0 and
    // so as not anonymous.
    api::GroupCalls::instance().changeChatRoomTitle(
        name, *group->groupId, session.accountName, session.token, group->type.value_or(0) == kAnonymousGroup,
        [name, group, completion](qint64 status, const QJsonValue&) {
          // Completion, log line and reload share one block on the main queue, which fixes their
          // order: the caller hears of the success before the member list is requested again.
          onMain([name, group, completion, status] {
            if (status == kMembershipSuccess) {
              if (completion) completion(kMembershipSuccess, name);
              DLogInfo("change group name success");
              reloadGroupMembers(group);
            } else {
              if (completion) completion(status, QJsonValue(QJsonValue::Undefined));
              DLogWarn("change group name fail state %d", static_cast<int>(status));
            }
          });
        });
  });
}
