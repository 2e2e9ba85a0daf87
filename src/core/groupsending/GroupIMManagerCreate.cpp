// New groups, sub-groups and temporary groups. A group or sub-group is created with its first
// message key: a fresh random key wrapped with the public key the service hands out for this one
// request (the service passes it on to the members; the account's own copy comes back with the
// group data). A temporary group has no key. Once the service has made the group, its row is
// stored at once so that the interface can open it before the next group synchronisation.
#include <QDateTime>
#include <QJsonArray>

#include "core/api/calls/GroupCalls.h"
#include "core/api/calls/GroupCreationCalls.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/groups/GroupInfoSupport.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/groupsending/GroupMembershipSupport.h"
#include "core/retained/RetainServicerSupport.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"

using namespace groupmembership;

namespace {

const QString kPublicKey = QStringLiteral("publicKey");
const QString kRequestId = QStringLiteral("requestId");
const QString kChatRoomData = QStringLiteral("chatRoomData");
const QString kId = QStringLiteral("id");
const QString kPhoto = QStringLiteral("photo");
const QString kBackgroundImg = QStringLiteral("backgroundImg");
const QString kMembers = QStringLiteral("members");
const QString kMessage = QStringLiteral("message");
constexpr int kKindGroup = 0;
constexpr int kKindFailure = 2;

using CreateCompletion = GroupIMManager::CreateGroupCompletion;
using Options = GroupIMManager::CreateGroupOptions;

void fail(const CreateCompletion& completion, qint64 result, const QString& message = QString()) {
  if (completion) completion(result, nullptr, message, kKindFailure);
}

QStringList accountNames(const QList<GroupIMManager::ContactPtr>& contacts) {
  QStringList names;
  for (const auto& contact : contacts)
    if (contact) names << contact->accountName;
  return names;
}

api::GroupCreationCalls::GroupCreationFields creationFields(const Options& options, const Session& session) {
  api::GroupCreationCalls::GroupCreationFields fields;
  fields.userName = session.accountName;
  fields.token = session.token;
  fields.title = options.title;
  fields.invitees = accountNames(options.invitees);
  fields.messageSurvivalLimit = options.sendDeleteSeconds * 1000;
  fields.adminLevel = options.adminLevel;
  fields.avatarObjId = options.avatarObjId;
  fields.backgroundObjId = options.backgroundObjId;
  fields.speakingFrequency = options.speakingFrequency;
  fields.switchChat = options.switchChat;
  return fields;
}

// Asks for the service's group public key; `next` gets the reply only when the service gave one.
// Every other outcome completes the creation as failed.
void withGroupPublicKey(const Session& session, const CreateCompletion& completion,
                        std::function<void(const QJsonObject& reply)> next) {
  api::GroupCalls::instance().chatroom_getGroupPublicKeyWithUserName(
      session.accountName, session.token,
      [completion, next](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
        if (error) {
          DLogError("getGroupPublicKey error %@", errorText(*error));
          fail(completion, resultOf(data, error));
          return;
        }
        const qint64 status = api::replyStatus(data.json);
        if (status != GroupIMManager::kMembershipSuccess) {
          fail(completion, status);
          return;
        }
        next(data.object());
      });
}

// The values every new row has; the caller adds the member list and the kind's own fields.
GroupIMManager::GroupInfoPtr newGroupRow(qint64 groupId, const QJsonObject& chatRoomData, const Options& options) {
  auto group = std::make_shared<GroupInfo>();
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  group->groupId = groupId;
  group->groupName = options.title;
  group->lastUpdateTime = now;
  group->confirmDate = now;
  group->lastReceiveAnnounceId = -1;
  group->lastReceiveMessageId = -1;
  group->highlight = 1;
  group->inviter = LoginManager::instance().loginAccountName();
  group->joinStaus = 1;
  group->photoKey = foundation::stringExistForKey(chatRoomData, kPhoto);
  group->backgroundKey = foundation::stringExistForKey(chatRoomData, kBackgroundImg);
  group->sendToDeleteTime = options.sendDeleteSeconds;
  group->relation = 1;
  return group;
}

// The group list answered while the create call was out may have stored the new group first:
// the creator's row takes its place, keeping how far its messages were fetched. Whether it did.
bool replaceListedCopy(const GroupIMManager::GroupInfoPtr& group) {
  // Read and replaced in one unit, so that nothing the list or a message writes comes between.
  const bool stored = records::fromWriteQueue<bool>(
      [&](database::Connection& db) {
        const GroupIMManager::GroupInfoPtr listed = GroupInfo::readByGroupID(group->groupId, db);
        if (!listed) return false;
        group->lastReceiveMessageId = listed->lastReceiveMessageId;
        group->lastReceiveAnnounceId = listed->lastReceiveAnnounceId;
        return group->updateWithDB(db);
      },
      false);
  if (stored) groupinfo::postContactDataUpdate();
  return stored;
}

// Sorts the create call's answer; `build` makes the row from the group's id and data.
api::DataCompletion createReply(
    const CreateCompletion& completion,
    std::function<GroupIMManager::GroupInfoPtr(qint64 groupId, const QJsonObject& chatRoomData)> build) {
  return [completion, build](const api::ReplyData& data, const api::HttpResponse& response,
                             const std::optional<platform::Error>&) {
    const int http = response.statusCode;
    if (http >= 400 && http <= 499) {
      fail(completion, api::replyStatus(data.json), foundation::stringExistForKey(data.object(), kMessage));
      return;
    }
    if (http < 200 || http > 299) {
      fail(completion, GroupIMManager::kCreateGroupFailCode,
           QString::fromLatin1(GroupIMManager::kCreateGroupFailMessage));
      return;
    }
    const QJsonObject chatRoomData =
        foundation::dictionaryExistForKey(data.object(), kChatRoomData).value_or(QJsonObject());
    const std::optional<qint64> groupId = foundation::integerExistForKey(chatRoomData, kId);
    if (!groupId || *groupId <= 0) {
      // The service made something we cannot name: the caller learns that the creation failed.
      DLogError("createGroup: the reply names no group id");
      fail(completion, GroupIMManager::kCreateGroupFailCode,
           QString::fromLatin1(GroupIMManager::kCreateGroupFailMessage));
      return;
    }
    const GroupIMManager::GroupInfoPtr group = build(*groupId, chatRoomData);
    if (!group->create() && !replaceListedCopy(group)) {
      // The service has the group; it is stored here with the next group list or message of it.
      DLogError("createGroup: group %ld made on the service but not stored", static_cast<long>(*groupId));
      fail(completion, GroupIMManager::kMembershipLocalFailure);
      return;
    }
    DataBaseManager::instance().setNewFriendUpdate(true);
    if (completion) completion(GroupIMManager::kMembershipSuccess, group, QString(), kKindGroup);
  };
}

}  // namespace

QString GroupIMManager::createDefaultMemberList(const QList<ContactPtr>& invitees) {
  QString list = QStringLiteral("%1:2").arg(LoginManager::instance().loginAccountName());
  for (const QString& name : accountNames(invitees)) list += QStringLiteral(";%1:2").arg(name);
  return list;
}

void GroupIMManager::createGroupWithTitle(const CreateGroupOptions& options, std::optional<qint64> mainGroupId,
                                          bool isPrivateSubGroup, CreateGroupCompletion completion) {
  internalQueue_->async([options, mainGroupId, isPrivateSubGroup, completion] {
    const Session session = loginSession();
    if (!session.signedIn()) {
      fail(completion, kMembershipLocalFailure);
      return;
    }
    withGroupPublicKey(session, completion,
                       [session, options, mainGroupId, isPrivateSubGroup, completion](const QJsonObject& reply) {
                         // The key is not kept here: the account's copy arrives wrapped for it with the group data.
                         const QString wrapped = retained::wrapForService(
                             HashKey::createRandomAESKeyString(), foundation::stringExistForKey(reply, kPublicKey));
                         if (wrapped.isNull()) {
                           fail(completion, kMembershipLocalFailure);
                           return;
                         }
                         api::GroupCreationCalls::ChatroomCreateFields fields;
                         fields.group = creationFields(options, session);
                         fields.keyVer = QDateTime::currentMSecsSinceEpoch();  // the device clock
                         fields.encryptedChatKey = wrapped;
                         fields.requestId = foundation::stringExistForKey(reply, kRequestId);
                         fields.mainGroupId = mainGroupId;
                         fields.isPrivateSubGroup = isPrivateSubGroup;
                         api::GroupCreationCalls::instance().createChatroomWithUserName(
                             fields, createReply(completion, [options, mainGroupId, isPrivateSubGroup](
                                                                 qint64 groupId, const QJsonObject& data) {
                               const GroupInfoPtr group = newGroupRow(groupId, data, options);
                               if (mainGroupId) {
                                 group->mainGroupId = mainGroupId;
                                 group->isPrivateGroup = isPrivateSubGroup;
                               }
                               const std::optional<QJsonArray> members = foundation::arrayExistForKey(data, kMembers);
                               const QString memberText = members ? MiscUtil::dictionaryToString(*members) : QString();
                               if (memberText.isEmpty()) {
                                 group->memberList = createDefaultMemberList(options.invitees);
                               } else {
                                 group->memberList = memberText;
                                 group->memberCount = members->size();
                               }
                               return group;
                             }));
                       });
  });
}

void GroupIMManager::createTempGroupWithTitle(const CreateGroupOptions& options, std::optional<qint64> disbandTimestamp,
                                              CreateGroupCompletion completion) {
  internalQueue_->async([options, disbandTimestamp, completion] {
    const Session session = loginSession();
    if (!session.signedIn()) {
      fail(completion, kMembershipLocalFailure);
      return;
    }
    // Only a service that hands out group keys creates temporary groups; the key is not used.
    withGroupPublicKey(session, completion, [session, options, disbandTimestamp, completion](const QJsonObject&) {
      api::GroupCreationCalls::TempChatroomCreateFields fields;
      fields.group = creationFields(options, session);
      fields.disbandTimestamp = disbandTimestamp;
      api::GroupCreationCalls::instance().createTempChatroomWithUserName(
          fields, createReply(completion, [options, disbandTimestamp](qint64 groupId, const QJsonObject& data) {
            const GroupInfoPtr group = newGroupRow(groupId, data, options);
            group->memberList = createDefaultMemberList(options.invitees);
            group->disbandTimestamp = disbandTimestamp;
            return group;
          }));
    });
  });
}
