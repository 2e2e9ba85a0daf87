// DNMRIMRetainMessageServicer, groupTopic_: the account's whole group list, applied in one
// transaction by mark and sweep, one synchronisation per account at a time.
#include <QHash>
#include <atomic>
#include <mutex>

#include "core/api/calls/GroupCalls.h"
#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/database/records/IdChunks.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/retained/RetainServicerSupport.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

using namespace retained;
using foundation::arrayExistForKey;
using foundation::boolExistForKey;
using foundation::dictionaryExistForKey;
using foundation::integerExistForKey;
using foundation::numberExistForKey;
using foundation::objectExistForKey;
using foundation::stringExistForKey;

namespace {

constexpr int kListed = 1;
constexpr int kMarked = -1;

// A missing list leaves that type's stored groups alone, so only the types whose list came are
// marked; rows of no type are ordinary groups.
// Only groups stored before the list was asked for are marked: a group stored while the request
// was on its way (made, joined or accepted here) cannot be in a list the service made before it.
const char kMarkGroupsSQL[] = "UPDATE GroupInfo SET status = ? WHERE (type IS NULL OR type = ?) AND id IN %1";
const char kMarkAnonymousGroupsSQL[] = "UPDATE GroupInfo SET status = ? WHERE type = ? AND id IN %1";
const char kStoredIdsSQL[] = "SELECT id FROM GroupInfo";
const char kListedSQL[] = "UPDATE GroupInfo SET status=? WHERE id=?";
const char kSweepSQL[] = "DELETE FROM GroupInfo WHERE status=?";
const char kOfficialSQL[] = "UPDATE GroupInfo SET official_group = ? WHERE id = ?";

// The ids of the account's stored groups; empty when its database cannot be read. Read on the
// account's queue, open already, so that the request leaves without waiting for a reader to open.
QList<qint64> storedGroupIds(const QString& account) {
  QList<qint64> ids;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) return ids;
  queue->inDatabase([&](database::Connection& db) {
    database::ResultSet rs = db.executeQuery(QString::fromLatin1(kStoredIdsSQL), {});
    while (rs.next()) ids << rs.longLongIntForColumn(0);
    rs.close();
  });
  return ids;
}

void markStored(database::Connection& db, const char* sql, int type, const QList<qint64>& ids) {
  const QString statement = QString::fromLatin1(sql).arg(records::idChunkMarks());
  records::forEachIdChunk(ids, {kMarked, type},
                          [&](const QVariantList& values) { db.executeUpdate(statement, values); });
}

bool present(const QJsonObject& record, const QString& name) {
  return !objectExistForKey(record, name).isUndefined();
}

// The synchronisation of each account's group list. Two at once would each read a list asking
// this member for a new group key before either had handed one in, and replace the key twice. A
// run lasts until its list is applied and the key hand-ins it started are answered; requests
// made meanwhile wait for one follow-up run, so no change of the service is missed.
struct SyncGate {
  bool followUp = false;
  QList<Done> waiting;                              // completions of the follow-up run
  std::weak_ptr<DNMRIMRetainMessageServicer> next;  // the servicer that asked last runs it
};
std::mutex gatesMutex;
QHash<QString, SyncGate> gates;  // the accounts whose synchronisation runs

// Runs its step when the scope it guards ends, whichever way it ends.
struct AtScopeEnd {
  std::function<void()> step;
  ~AtScopeEnd() { step(); }
};

// The synchronisation's steps for a group stored already; each answers whether it changed the
// stored group.

// Positions and names: admin level, inviter, favourite, illegal alert, title, QR code token,
// relation, member count.
bool applyPositions(const GroupInfoPtr& group, const QJsonObject& record, database::Connection& db) {
  bool changed = false;
  if (const auto adminLevel = integerExistForKey(record, key::kAdminLevel);
      adminLevel && group->member_admin_level != *adminLevel) {
    group->member_admin_level = *adminLevel;
    group->updateMemberAdminLevelWithDB(db);
    changed = true;
  }
  if (const QString inviter = stringExistForKey(record, key::kInviterName);
      !inviter.isNull() && (group->inviter.isNull() || group->inviter != inviter)) {
    group->inviter = inviter;
    group->updateInviterWithDB(db);
    changed = true;
  }
  if (const bool favorite = boolExistForKey(record, key::kFavorite); group->favorite != favorite) {
    group->favorite = favorite;
    group->updateFavoriteWithDB(db);
    changed = true;
  }
  if (const auto illegalAlert = integerExistForKey(record, key::kIllegalAlert);
      illegalAlert && (*illegalAlert != 0) != (group->illegalAlert.value_or(0) != 0)) {
    group->illegalAlert = *illegalAlert;
    group->updateIllegalAlertWithDB(db);
    changed = true;
  }
  // A title that is absent or not a text leaves the name as it is.
  if (const QString title = stringExistForKey(record, key::kTitle); !title.isNull() && title != group->groupName) {
    group->groupName = title;
    group->updateTitleWithDB(db);
    changed = true;
  }
  if (const QString token = stringExistForKey(record, key::kQrcodeToken);
      !token.isNull() && (group->qrCodeToken.isNull() || group->qrCodeToken != token)) {
    group->qrCodeToken = token;
    group->updateQRCodeTokenWithDB(db);
    changed = true;
  }
  if (const auto relation = integerExistForKey(record, key::kRelation);
      relation && group->relation != static_cast<qint32>(*relation)) {
    group->relation = static_cast<qint32>(*relation);
    group->updateRelationWithDB(db);
    changed = true;
  }
  if (const auto count = integerExistForKey(record, key::kMemberCount); count && group->memberCount != count) {
    group->memberCount = count;
    group->updateMemberCountWithDB(db);
    changed = true;
  }
  return changed;
}

// How the group looks and what it offers: photo, background, functions, introduction,
// classification.
bool applyLook(const GroupInfoPtr& group, const QJsonObject& record, database::Connection& db) {
  bool changed = false;
  if (const QString photoKey = stringExistForKey(record, key::kPhotoKey);
      !photoKey.isNull() && (group->photoKey.isNull() || group->photoKey != photoKey)) {
    group->deleteProfilePhoto();
    group->photoKey = photoKey;
    group->updatePhotoKeyWithDB(db);
    changed = true;
  }
  if (const QString background = stringExistForKey(record, key::kBackgroundImg);
      !background.isNull() && (group->backgroundKey.isNull() || group->backgroundKey != background)) {
    group->backgroundKey = background;
    group->updateBackgroundKeyWithDB(db);
    changed = true;
  }
  if (const auto control = integerExistForKey(record, key::kFunctionCompetence);
      control && group->chatroom_function_control != control) {
    group->chatroom_function_control = control;
    group->updateChatroomFunctionControlWithDB(db);
    changed = true;
  }
  if (const QString introduction = stringExistForKey(record, key::kIntroduction);
      !introduction.isNull() && (group->introduction.isNull() || group->introduction != introduction)) {
    group->introduction = introduction;
    group->updateIntroductionWithDB(db);
    changed = true;
  }
  if (const auto classification = integerExistForKey(record, key::kClassification);
      classification && group->classification != classification) {
    group->classification = classification;
    group->updateClassificationWithDB(db);
    changed = true;
  }
  return changed;
}

// The list's type, the anonymous name, the official mark and how messages are kept: speaking
// frequency, ban time, join date, chat switch.
bool applyTypeAndRules(const GroupInfoPtr& group, const QJsonObject& record, int type, qint64 groupId,
                       database::Connection& db) {
  bool changed = false;
  if (!group->type || *group->type != type) {
    group->type = type;
    group->updateGroupTypeWithDB(db);
    changed = true;
  }
  if (group->type == DNMRIMRetainMessageServicer::kAnonymousGroupType) {
    if (const auto me = dictionaryExistForKey(record, key::kMe)) {
      const QString name = stringExistForKey(*me, key::kUserName);
      if (!name.isNull() && (group->anonymous_name.isNull() || group->anonymous_name != name)) {
        group->anonymous_name = name;
        group->updateAnonymousNameWithDB(db);
        changed = true;
      }
    }
  }
  if (const auto official = integerExistForKey(record, key::kIsOfficial); group->official_group != official) {
    group->official_group = official;
    db.executeUpdate(QString::fromLatin1(kOfficialSQL),
                     {official ? QVariant(*official) : QVariant(QMetaType(QMetaType::LongLong)), groupId});
    changed = true;
  }
  if (const qint64 frequency = speakingFrequencySeconds(record); group->speaking_frequency != frequency) {
    group->speaking_frequency = frequency;
    group->updateSpeakFrequencyWithDB(db);
    changed = true;
  }
  // Unlike the single-group reload, an absent ban time clears the stored one.
  if (const auto banTime = integerExistForKey(record, key::kBanExpiredTime); group->ban_expired_time != banTime) {
    group->ban_expired_time = banTime;
    group->updateBanExpiredTimeWithDB(db);
    changed = true;
  }
  if (const auto date = joinDate(record); date && group->confirmDate != date) {
    group->confirmDate = date;
    group->updateConfirmTimeWithDB(db);
    GroupChat::deleteGroupMessageBeforeServerTime(*date, static_cast<int>(groupId), db);
    changed = true;
  }
  if (platform::isNumber(objectExistForKey(record, key::kSwitchChat).toVariant())) {
    if (const bool switchChat = boolExistForKey(record, key::kSwitchChat); group->switchChat != switchChat) {
      group->switchChat = switchChat;
      group->updateSwitchChatWithDB(db);
      changed = true;
    }
  }
  return changed;
}

// The disband time and the encryption's mode and key version, none of which the caches hold.
// Answers the record's key version.
std::optional<qint64> applyDisbandAndEncryption(const GroupInfoPtr& group, const QJsonObject& record,
                                                database::Connection& db) {
  if (const auto disband = integerExistForKey(record, key::kDisbandTimestamp);
      disband && group->disbandTimestamp != disband) {
    group->disbandTimestamp = disband;
    group->updateDisbandTimestampWithDB(db);
  }
  if (const QString mode = stringExistForKey(record, key::kEncryptMode);
      !mode.isNull() && (group->encryptMode.isNull() || group->encryptMode != mode)) {
    group->encryptMode = mode;
    group->updateEncryptModeWithDB(db);
  }
  const auto keyVer = integerExistForKey(record, key::kKeyVer);
  if (keyVer && *keyVer > 0 && group->keyVer != keyVer) {
    group->keyVer = keyVer;
    group->updateKeyVerWithDB(db);
  }
  return keyVer;
}

// What an open chat view shows of a group, absent and 0 alike: the steps above count a record
// without "isOfficial" or "banExpiredTime" as a change every time, which must not reach the views.
struct ViewState {
  QString title, photoKey, anonymousName;
  qint64 adminLevel = 0, official = 0, frequency = 0, banTime = 0, relation = 0, memberCount = 0, type = 0;
  double joinDate = 0;
  bool switchChat = false;
  explicit ViewState(const GroupInfo& g)
      : title(g.groupName),
        photoKey(g.photoKey),
        anonymousName(g.anonymous_name),
        adminLevel(g.member_admin_level),
        official(g.official_group.value_or(0)),
        frequency(g.speaking_frequency.value_or(0)),
        banTime(g.ban_expired_time.value_or(0)),
        relation(g.relation),
        memberCount(g.memberCount.value_or(0)),
        type(g.type.value_or(0)),
        joinDate(g.confirmDate.value_or(0)),
        switchChat(g.switchChat) {}
  bool operator==(const ViewState&) const = default;
};

}  // namespace

struct DNMRIMRetainMessageServicer::GroupSyncRun {
  QString account;
  Done done;                   // when the list is applied (or the run failed)
  std::atomic<int> holds{1};   // the reply and each key hand-in still on its way
  QList<qint64> storedBefore;  // the groups stored when the list was asked for: the only ones it sweeps
  // Stored groups whose record changed what a chat shows, told to the open chat views once the
  // list is applied: a chat left open would keep an old speaking frequency, ban or title.
  std::vector<GroupInfoPtr> roomsChanged;
  // Groups the list brought that were not stored: their key, members and bots come with the
  // group's own data, asked for once the list is applied, so that the messages the service holds
  // for them decrypt now rather than after the next synchronisation.
  std::vector<GroupInfoPtr> groupsAdded;
};

void DNMRIMRetainMessageServicer::groupTopic_syncGroup(Done done) {
  const QString account = userName();
  {
    std::lock_guard lock(gatesMutex);
    if (const auto running = gates.find(account); running != gates.end()) {
      running->followUp = true;
      running->waiting << std::move(done);
      running->next = weak_from_this();
      DLogDebug("%s of %@ waits for the one running", "groupTopic_syncGroup", account);
      return;
    }
    gates.insert(account, SyncGate());
  }
  auto run = std::make_shared<GroupSyncRun>();
  run->account = account;
  run->done = std::move(done);
  groupTopic_runSync(run);
}

void DNMRIMRetainMessageServicer::groupTopic_releaseSync(const GroupSyncRunPtr& run) {
  if (run->holds.fetch_sub(1) != 1) return;
  QList<Done> waiting;
  std::shared_ptr<DNMRIMRetainMessageServicer> next;
  {
    std::lock_guard lock(gatesMutex);
    const auto gate = gates.find(run->account);
    if (gate == gates.end()) return;
    if (gate->followUp) {
      waiting.swap(gate->waiting);
      next = runningServicer(gate->next);
      *gate = SyncGate();
    }
    if (!next) gates.erase(gate);
  }
  if (!next) {
    for (const Done& done : waiting) finish(done, kServicerGone);
    return;
  }
  auto followUp = std::make_shared<GroupSyncRun>();
  followUp->account = run->account;
  followUp->done = [waiting](qint64 result) {
    for (const Done& done : waiting) finish(done, result);
  };
  next->groupTopic_runSync(followUp);
}

void DNMRIMRetainMessageServicer::groupTopic_runSync(const GroupSyncRunPtr& run) {
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  run->storedBefore = storedGroupIds(run->account);
  api::GroupCalls::instance().chatroom_getChatroomDatas(
      std::nullopt, userName(), token(), false,
      [weak, run](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // The run ends with this reply unless a key hand-in holds it.
        const AtScopeEnd release{[run] { groupTopic_releaseSync(run); }};
        const Done& done = run->done;
        if (error) {
          DLogError("getGroupListWithUserName error %@", errorText(*error));
        } else if (resultOf(data, error) == 4) {
          DLogError("er ror");
        }
        const auto self = servicerAfterReply(weak, data, error, done);
        if (!self) return;
        const QJsonObject reply = data.object();
        const auto chatrooms = arrayExistForKey(reply, key::kChatrooms);
        const auto anonymousRooms = arrayExistForKey(reply, key::kAnonymousRooms);
        if (!chatrooms) DLogWarn("%s: the reply has no %s; stored groups stay", "groupTopic_syncGroup", "chatrooms");
        if (!anonymousRooms)
          DLogWarn("%s: the reply has no %s; stored groups stay", "groupTopic_syncGroup", "anonymousRooms");
        const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(self->userName());
        if (!queue) {
          finish(done, kLocalFailure);
          return;
        }
        queue->inTransaction([&](database::Connection& db, bool&) {
          if (chatrooms) markStored(db, kMarkGroupsSQL, kGroupType, run->storedBefore);
          if (anonymousRooms) markStored(db, kMarkAnonymousGroupsSQL, kAnonymousGroupType, run->storedBefore);
          if (chatrooms) self->applyChatrooms(*chatrooms, db, kGroupType, run);
          if (anonymousRooms) self->applyChatrooms(*anonymousRooms, db, kAnonymousGroupType, run);
          db.executeUpdate(QString::fromLatin1(kSweepSQL), {kMarked});
        });
        for (const GroupInfoPtr& group : run->roomsChanged) self->postRoomChanged(group);
        run->roomsChanged.clear();
        for (const GroupInfoPtr& group : run->groupsAdded) self->getChatRoomInfoAndUpdateByObject(group, Done());
        run->groupsAdded.clear();
        if (self->needUIUpdate()) {
          platform::DispatchQueue::main()->async(
              [] { platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification); });
        }
        AccountPreferenceManager::instance().setGroupListUpdateTime(
            static_cast<qint64>(platform::NetworkClock::sharedNetworkClock().networkDate()), self->userName());
        finish(done, kSuccess);
      });
}

void DNMRIMRetainMessageServicer::groupTopic_syncGroupHandleChatrooms(const QJsonArray& chatrooms,
                                                                      database::Connection& db, int type) {
  applyChatrooms(chatrooms, db, type, nullptr);
}

void DNMRIMRetainMessageServicer::applyChatrooms(const QJsonArray& chatrooms, database::Connection& db, int type,
                                                 const GroupSyncRunPtr& run) {
  for (const QJsonValue& value : chatrooms) {
    const QJsonObject record = value.toObject();
    const auto groupId = integerExistForKey(record, key::kChatroomId);
    if (!groupId) continue;
    const GroupInfoPtr stored = GroupInfo::readByGroupID(*groupId, db);
    if (stored) {
      applyExistingGroup(stored, record, db, type, run);
    } else if (const GroupInfoPtr added = applyNewGroup(record, db, type); added && run) {
      run->groupsAdded.push_back(added);
    }
  }
}

void DNMRIMRetainMessageServicer::applyExistingGroup(const GroupInfoPtr& group, const QJsonObject& record,
                                                     database::Connection& db, int type, const GroupSyncRunPtr& run) {
  const qint64 groupId = *group->groupId;
  bool changed = false;
  const ViewState before(*group);
  db.executeUpdate(QString::fromLatin1(kListedSQL), {kListed, groupId});

  changed = applyPositions(group, record, db) || changed;
  changed = applyLook(group, record, db) || changed;
  if (const auto memberMtime = integerExistForKey(record, key::kMemberMtime);
      memberMtime && (!group->memberModifyTime || *group->memberModifyTime < *memberMtime)) {
    getChatRoomMemberListAndUpdateByObject(group, memberMtime);
  }
  changed = applyTypeAndRules(group, record, type, groupId, db) || changed;
  const auto keyVer = applyDisbandAndEncryption(group, record, db);
  const auto receiver = receiveServicer(userName());
  if (const QString ownChatKey = stringExistForKey(record, key::kOwnChatKey); !ownChatKey.isEmpty()) {
    const bool cached = receiver && !receiver->getGroupEncryptKeyCache(groupId, keyVer).isEmpty();
    if (!cached && group->getGroupEncryptWithHashId(keyVer, db).isEmpty()) {
      handleAddGroupEnryptKey(group, ownChatKey, db);
      if (receiver) receiver->redoGroupMessageByGroupID(groupId, db);
    }
  }
  if (boolExistForKey(record, key::kNeedUploadKey)) {
    // The synchronisation lasts until the service has the key: a list read before that would ask
    // for it again.
    Done handedIn;
    if (run) {
      run->holds.fetch_add(1);
      handedIn = [run](qint64) { groupTopic_releaseSync(run); };
    }
    if (static_cast<qint32>(keyVer.value_or(0)) != 0) {
      handleNeedUploadGroupEnryptKey(group, handedIn);
    } else {
      handleNeedCreateAndUploadGroupEnryptKey(group, db, handedIn);
    }
  }
  if (changed && receiver) receiver->removeGroupInfoCache(groupId);
  if (changed && run && !(ViewState(*group) == before)) run->roomsChanged.push_back(group);
}

GroupInfoPtr DNMRIMRetainMessageServicer::applyNewGroup(const QJsonObject& record, database::Connection& db, int type) {
  auto group = std::make_shared<GroupInfo>();
  group->inviter = stringExistForKey(record, key::kInviterName);
  group->groupId = integerExistForKey(record, key::kChatroomId);
  group->favorite = boolExistForKey(record, key::kFavorite);
  group->groupName = stringExistForKey(record, key::kTitle);
  group->photoKey = stringExistForKey(record, key::kPhotoKey);
  group->backgroundKey = stringExistForKey(record, key::kBackgroundImg);
  group->illegalAlert = integerExistForKey(record, key::kIllegalAlert);
  group->member_admin_level = integerExistForKey(record, key::kAdminLevel).value_or(0);
  group->chatroom_function_control = integerExistForKey(record, key::kFunctionCompetence);
  // The service's own join time, when it gives one: dated by this computer's clock, which stored
  // the group only now, every message the service delivered before would be refused.
  group->receiveInviteTime = joinDate(record);
  group->lastReceiveMessageId = -1;
  group->lastReceiveAnnounceId = -1;
  group->joinStaus = kListed;
  group->qrCodeToken = stringExistForKey(record, key::kQrcodeToken);
  group->type = type;
  group->introduction = stringExistForKey(record, key::kIntroduction);
  group->classification = integerExistForKey(record, key::kClassification);
  group->memberModifyTime = integerExistForKey(record, key::kMemberMtime);
  if (present(record, key::kMuteExpire)) {
    const qint64 expire = integerExistForKey(record, key::kMuteExpire).value_or(0);
    group->mute = expire == 1;
    group->keep_mute_millisecond = (expire == 0 || expire == 1) ? 0 : expire;
  } else if (present(record, key::kMute)) {
    group->mute = boolExistForKey(record, key::kMute);
    group->keep_mute_millisecond = 0;
  }
  group->memberList = QStringLiteral("");
  group->memberCount = integerExistForKey(record, key::kMemberCount);
  group->relation = static_cast<qint32>(integerExistForKey(record, key::kRelation).value_or(0));
  if (platform::isNumber(objectExistForKey(record, key::kSwitchChat).toVariant()))
    group->switchChat = boolExistForKey(record, key::kSwitchChat);
  if (const auto disband = integerExistForKey(record, key::kDisbandTimestamp)) group->disbandTimestamp = disband;
  if (const auto date = joinDate(record)) group->confirmDate = date;
  if (const auto seconds = survivalSeconds(record)) group->sendToDeleteTime = seconds;
  if (type == kAnonymousGroupType) {
    if (const auto me = dictionaryExistForKey(record, key::kMe))
      group->anonymous_name = stringExistForKey(*me, key::kUserName);
  }
  group->official_group = integerExistForKey(record, key::kIsOfficial);
  if (const auto mainId = integerExistForKey(record, key::kMainChatroomId)) {
    group->mainGroupId = mainId;
    group->isPrivateGroup = platform::isNumber(objectExistForKey(record, key::kIsPrivate).toVariant()) &&
                            boolExistForKey(record, key::kIsPrivate);
  } else {
    group->mainGroupId = 0;
    group->isPrivateGroup = false;
  }
  return group->createNextReloadShowWithDB(db) ? group : nullptr;
}
