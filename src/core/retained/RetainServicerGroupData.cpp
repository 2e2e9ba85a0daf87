// DNMRIMRetainMessageServicer: reloading one group's data and applying group data records to the
// groups stored already.
#include <functional>

#include "core/api/calls/GroupCalls.h"
#include "core/database/Connection.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/retained/RetainServicerSupport.h"
#include "platform/Numbers.h"

using namespace retained;
using foundation::arrayExistForKey;
using foundation::boolExistForKey;
using foundation::dictionaryExistForKey;
using foundation::integerExistForKey;
using foundation::objectExistForKey;
using foundation::stringExistForKey;

namespace {

// Group data records, fetched from the service or handed in by a caller, are compared here with
// the groups already stored, and only differing fields are written. A reload takes a number from
// dataFetches, merges the lists in the reply, keeps the records that are admitted and passes them
// through handleDatas to applyData. There the steps for names, message rules, look, membership and
// keys run in that order on one group object. They share a Write, which runs each update as its
// own database block, and the first four also share a Changes. Its flags are acted on once, after
// the last step. The file-wide dataFetches and its mutex are shared by every servicer instance,
// which is why admission names the account as well as the group.
FetchOrder dataFetches;

using Group = DNMRIMRetainMessageServicer::GroupInfoPtr;
// Runs a block of its own on the account's write queue.
using Write = std::function<void(const std::function<void(database::Connection&)>&)>;

// What applying a record changed: the stored group, and what the views show of it.
struct Changes {
  // Makes applyData drop the receiver's cached group info. Every step that sets viewChange sets
  // this too.
  bool changed = false;
  // Makes applyData call postRoomChanged, once per record however many fields differ.
  bool viewChange = false;
};

// The group's names and positions: anonymous name, admin level, illegal alert, inviter, title, QR
// code token, last announcement id.
void applyNames(const Group& group, const QJsonObject& record, const Write& write, Changes& changes) {
  // Only an anonymous group takes a name from here, out of the nested kMe object. Without that
  // object the name stays null and is skipped. The isNull test on the stored name matters because
  // Qt compares a null and an empty string as equal: without it, an empty name could not replace
  // one that was never set.
  if (group->type == DNMRIMRetainMessageServicer::kAnonymousGroupType) {
    const auto me = dictionaryExistForKey(record, key::kMe);
    const QString name = me ? stringExistForKey(*me, key::kUserName) : QString();
    if (!name.isNull() && (group->anonymous_name.isNull() || group->anonymous_name != name)) {
      group->anonymous_name = name;
      write([&](database::Connection& db) { group->updateAnonymousNameWithDB(db); });
      changes.changed = true;
    }
  }
  if (const auto adminLevel = integerExistForKey(record, key::kAdminLevel);
      adminLevel && *adminLevel != group->member_admin_level) {
    group->member_admin_level = *adminLevel;
    write([&](database::Connection& db) { group->updateMemberAdminLevelWithDB(db); });
    changes.changed = changes.viewChange = true;
  }
  // Only zero against non-zero counts, with an unset stored value read as 0. Stored 1 and received
  // 2 are therefore equal and nothing is written, as with unset and 0; stored 1 and received 0
  // differ, and 0 is stored.
  if (const auto illegalAlert = integerExistForKey(record, key::kIllegalAlert);
      illegalAlert && (*illegalAlert != 0) != (group->illegalAlert.value_or(0) != 0)) {
    group->illegalAlert = *illegalAlert;
    write([&](database::Connection& db) { group->updateIllegalAlertWithDB(db); });
    changes.changed = true;
  }
  if (const QString inviter = stringExistForKey(record, key::kInviterName);
      !inviter.isNull() && (group->inviter.isNull() || group->inviter != inviter)) {
    group->inviter = inviter;
    write([&](database::Connection& db) { group->updateInviterWithDB(db); });
    changes.changed = true;
  }
  // A record without a usable title leaves the name alone.
  if (const QString title = stringExistForKey(record, key::kTitle); !title.isNull() && title != group->groupName) {
    group->groupName = title;
    write([&](database::Connection& db) { group->updateTitleWithDB(db); });
    changes.changed = changes.viewChange = true;
  }
  if (const QString token = stringExistForKey(record, key::kQrcodeToken);
      !token.isNull() && (group->qrCodeToken.isNull() || group->qrCodeToken != token)) {
    group->qrCodeToken = token;
    write([&](database::Connection& db) { group->updateQRCodeTokenWithDB(db); });
    changes.changed = true;
  }
  // Stored 0 and received 57 gives 57; stored 57 and received 60 stays 57; stored -1 and received
  // -1 writes nothing. The outer test leaves the stored id alone when the record has no such
  // entry.
  if (!objectExistForKey(record, key::kAnnounceLastId).isUndefined()) {
    const auto stored = group->lastReceiveAnnounceId;
    const auto announceId = integerExistForKey(record, key::kAnnounceLastId);
    // A stored id other than -1 and 0 is never replaced from here.
    if ((!stored || *stored == -1 || *stored == 0) && (!stored || stored != announceId)) {
      group->lastReceiveAnnounceId = announceId;
      write([&](database::Connection& db) { group->updateLastAnnounceIDWithDB(db); });
      changes.changed = true;
    }
  }
}

// How the group's messages are kept and who may speak: survival time, relation, members and bots,
// speaking frequency, ban time, join date.
void applyMessageRules(DNMRIMRetainMessageServicer& servicer, qint64 groupId, const Group& group,
                       const QJsonObject& record, const Write& write, Changes& changes) {
  // The test is whether the optional holds a value, not whether it is non-zero, so a time of 0 can
  // be applied. groupTopic_updateGroupDBMessage runs only when the time differs, after the group's
  // own write.
  if (const auto seconds = survivalSeconds(record); seconds && group->sendToDeleteTime != seconds) {
    group->sendToDeleteTime = seconds;
    write([&](database::Connection& db) { group->updateSendToDeleteTimeWithDB(db); });
    servicer.groupTopic_updateGroupDBMessage(groupId, *seconds);
    changes.changed = true;
  }
  // The value is narrowed before the comparison because the field is stored as 32 bits. Comparing
  // the wide number would make one outside that range differ on each record and be written again
  // each time.
  if (const auto relation = integerExistForKey(record, key::kRelation);
      relation && static_cast<qint32>(*relation) != group->relation) {
    group->relation = static_cast<qint32>(*relation);
    write([&](database::Connection& db) { group->updateRelationWithDB(db); });
    changes.changed = true;
  }
  // Count and member list are compared separately, so either can change without the other. A new
  // count alone does not set viewChange.
  if (const auto count = integerExistForKey(record, key::kMemberCount); count && group->memberCount != count) {
    group->memberCount = count;
    write([&](database::Connection& db) { group->updateMemberCountWithDB(db); });
    changes.changed = true;
  }
  // The lists are compared as the text arrayText makes of them, which is also the stored form. An
  // empty text leaves the stored list as it is.
  if (const auto members = arrayExistForKey(record, key::kMembers)) {
    const QString text = arrayText(*members);
    if (!text.isEmpty() && text != group->memberList) {
      group->memberList = text;
      write([&](database::Connection& db) { group->updateMemberListWithDB(db); });
      changes.changed = changes.viewChange = true;
    }
  }
  if (const auto bots = arrayExistForKey(record, key::kChatroomBots)) {
    // Runs for each record that carries a bot list, even when the list equals the stored one; only
    // the write below depends on a difference.
    servicer.autoAddBotByBotID(*bots);
    const QString text = arrayText(*bots);
    if (!text.isEmpty() && (group->bot_ids.isNull() || group->bot_ids != text)) {
      group->bot_ids = text;
      write([&](database::Connection& db) { group->updateBotIDSWithDB(db); });
      changes.changed = changes.viewChange = true;
    }
  }
  // speakingFrequencySeconds returns a plain number, so there is no "absent" case here: whatever
  // it gives for the record replaces a different stored value.
  if (const qint64 frequency = speakingFrequencySeconds(record); group->speaking_frequency != frequency) {
    group->speaking_frequency = frequency;
    write([&](database::Connection& db) { group->updateSpeakFrequencyWithDB(db); });
    changes.changed = changes.viewChange = true;
  }
  // Unlike the list synchronisation, an absent ban time leaves the stored one.
  if (const auto banTime = integerExistForKey(record, key::kBanExpiredTime);
      banTime && group->ban_expired_time != banTime) {
    group->ban_expired_time = banTime;
    write([&](database::Connection& db) { group->updateBanExpiredTimeWithDB(db); });
    changes.changed = changes.viewChange = true;
  }
  // Storing the new join date and deleting the group's messages from before it happen in one
  // block, so no other block on the queue comes between them. A record repeating the stored date
  // deletes nothing.
  if (const auto date = joinDate(record); date && group->confirmDate != date) {
    group->confirmDate = date;
    write([&](database::Connection& db) {
      group->updateConfirmTimeWithDB(db);
      GroupChat::deleteGroupMessageBeforeServerTime(*date, static_cast<int>(groupId), db);
    });
    changes.changed = true;
  }
}

// How the group looks and what it offers: photo, background, functions, introduction,
// classification, favourite.
void applyLook(const Group& group, const QJsonObject& record, const Write& write, Changes& changes) {
  if (const QString photoKey = stringExistForKey(record, key::kPhotoKey);
      !photoKey.isNull() && (group->photoKey.isNull() || group->photoKey != photoKey)) {
    // Called while the group object still holds the old photoKey, which the next line overwrites.
    group->deleteProfilePhoto();
    group->photoKey = photoKey;
    write([&](database::Connection& db) { group->updatePhotoKeyWithDB(db); });
    changes.changed = true;
  }
  if (const QString background = stringExistForKey(record, key::kBackgroundImg);
      !background.isNull() && (group->backgroundKey.isNull() || group->backgroundKey != background)) {
    group->backgroundKey = background;
    write([&](database::Connection& db) { group->updateBackgroundKeyWithDB(db); });
    changes.changed = true;
  }
  // Both sides are optionals, so an unset stored value differs from any received number, 0
  // included, and the first value is always written.
  if (const auto control = integerExistForKey(record, key::kFunctionCompetence);
      control && group->chatroom_function_control != control) {
    group->chatroom_function_control = control;
    write([&](database::Connection& db) { group->updateChatroomFunctionControlWithDB(db); });
    changes.changed = true;
  }
  if (const QString introduction = stringExistForKey(record, key::kIntroduction);
      !introduction.isNull() && (group->introduction.isNull() || group->introduction != introduction)) {
    group->introduction = introduction;
    write([&](database::Connection& db) { group->updateIntroductionWithDB(db); });
    changes.changed = true;
  }
  if (const auto classification = integerExistForKey(record, key::kClassification);
      classification && group->classification != classification) {
    group->classification = classification;
    write([&](database::Connection& db) { group->updateClassificationWithDB(db); });
    changes.changed = true;
  }
  // No presence test here: boolExistForKey gives a plain bool, so its answer for a record without
  // the entry is applied like a received one. The chat switch in applyMembership checks for a
  // number first.
  if (const bool favorite = boolExistForKey(record, key::kFavorite); group->favorite != favorite) {
    group->favorite = favorite;
    write([&](database::Connection& db) { group->updateFavoriteWithDB(db); });
    changes.changed = true;
  }
}

// Member list reload, chat switch, main group: the steps after the group's look.
void applyMembership(DNMRIMRetainMessageServicer& servicer, const Group& group, const QJsonObject& record,
                     const Write& write, Changes& changes) {
  // Reloads the member list when no modify time is stored or the stored one is older. With 100
  // stored, a record with 100 or 90 does nothing and one with 120 starts the reload. Neither the
  // group's modify time nor the Changes flags are set in this step itself.
  if (const auto memberMtime = integerExistForKey(record, key::kMemberMtime);
      memberMtime && (!group->memberModifyTime || *group->memberModifyTime < *memberMtime)) {
    servicer.getChatRoomMemberListAndUpdateByObject(group, memberMtime);
  }
  // The entry must be a number before it is read as a bool; otherwise a record that lacks it could
  // not be told from one that carries a real value.
  if (platform::isNumber(objectExistForKey(record, key::kSwitchChat).toVariant())) {
    if (const bool switchChat = boolExistForKey(record, key::kSwitchChat); group->switchChat != switchChat) {
      group->switchChat = switchChat;
      write([&](database::Connection& db) { group->updateSwitchChatWithDB(db); });
      changes.changed = changes.viewChange = true;
    }
  }
  // The main group id and the private flag are one unit: both must be in the record, and a
  // difference in either writes both. With 5 and false stored, a record of 5 and true stores the
  // pair again, while a record with only the id changes nothing.
  const auto mainId = integerExistForKey(record, key::kMainChatroomId);
  if (mainId && platform::isNumber(objectExistForKey(record, key::kIsPrivate).toVariant())) {
    const bool isPrivate = boolExistForKey(record, key::kIsPrivate);
    if (!(group->mainGroupId == mainId && group->isPrivateGroup == isPrivate)) {
      group->mainGroupId = mainId;
      group->isPrivateGroup = isPrivate;
      write([&](database::Connection& db) { group->updateMainGroupIdAndIsPrivateWithDB(db); });
      changes.changed = true;
    }
  }
}

// The group's encryption: mode, key version, the account's copy of the key (its messages decoded
// again once it is stored) and the key the service asks to have uploaded. Answers the account's
// receive servicer.
std::shared_ptr<DNMRIMMessageReceiveServicer> applyKeys(DNMRIMRetainMessageServicer& servicer, qint64 groupId,
                                                        const Group& group, const QJsonObject& record,
                                                        const QString& account, const Write& write) {
  if (const QString mode = stringExistForKey(record, key::kEncryptMode); !mode.isNull() && mode != group->encryptMode) {
    group->encryptMode = mode;
    write([&](database::Connection& db) { group->updateEncryptModeWithDB(db); });
  }
  const auto keyVer = integerExistForKey(record, key::kKeyVer);
  // A version of 0 or below, or none, leaves the stored one. The group's version must be set
  // before the key calls below, since they take it from the group object: one writes it with the
  // key, the other sends it with the upload.
  if (keyVer && *keyVer > 0 && group->keyVer != keyVer) {
    group->keyVer = keyVer;
    write([&](database::Connection& db) { group->updateKeyVerWithDB(db); });
  }
  const auto receiver = receiveServicer(account);
  // The received copy is unwrapped only if neither the receiver's cache nor the database has a key
  // for this version. The lookup fills known by reference and it is read straight afterwards, so
  // write has to have run its block by the time it returns.
  if (const QString ownChatKey = stringExistForKey(record, key::kOwnChatKey); !ownChatKey.isEmpty()) {
    const bool cached = receiver && !receiver->getGroupEncryptKeyCache(groupId, keyVer).isEmpty();
    QString known;
    write([&](database::Connection& db) { known = group->getGroupEncryptWithHashId(keyVer, db); });
    if (!cached && known.isEmpty()) {
      // Called outside any write block because this overload opens its own. Decoding the messages
      // again comes second, as it needs the stored key.
      servicer.handleAddGroupEnryptKey(group, ownChatKey);
      if (receiver) receiver->redoGroupMessageByGroupID(groupId);
    }
  }
  // The record's version decides, not the group's. With version 3 the existing key is uploaded;
  // with 0 or none a new key is created and uploaded.
  if (boolExistForKey(record, key::kNeedUploadKey)) {
    if (keyVer.value_or(0) != 0) {
      servicer.handleNeedUploadGroupEnryptKey(group);
    } else {
      write([&](database::Connection& db) { servicer.handleNeedCreateAndUploadGroupEnryptKey(group, db); });
    }
  }
  // May be null; applyData checks before using it to drop the cached info.
  return receiver;
}

}  // namespace

void DNMRIMRetainMessageServicer::getChatRoomInfoAndUpdateByObject(const GroupInfoPtr& group, Done done) {
  if (!group || !group->groupId) {
    finish(done, kLocalFailure);
    return;
  }
  std::weak_ptr<DNMRIMRetainMessageServicer> weak = weak_from_this();
  // Taken before the request goes out, so the number ranks a reply by when it was asked for, not
  // by when it arrived.
  const quint64 order = dataFetches.next();
  api::GroupCalls::instance().chatroom_getChatroomDatas(
      *group->groupId, userName(), token(), group->type == kAnonymousGroupType,
      [weak, done, order](const api::ReplyData& data, const api::HttpResponse&,
                          const std::optional<platform::Error>& error) {
        if (error) DLogError("chatroom_getChatroomDatas error %@", errorText(*error));
        const auto self = servicerAfterReply(weak, data, error, done);
        if (!self) return;
        const QJsonObject reply = data.object();
        QJsonArray datas;
        // Ordinary and anonymous groups arrive in separate lists, either of which may be missing;
        // merged, they take the same path.
        for (const QString* name : {&key::kChatrooms, &key::kAnonymousRooms})
          if (const auto list = arrayExistForKey(reply, *name))
            for (const QJsonValue& value : *list) datas.append(value);
        {
          // Held from admission until the records are applied, so another reply cannot be admitted
          // and written in between. The scope ends before finish, so the callback runs without the
          // lock.
          std::lock_guard lock(dataFetches.mutex());
          QJsonArray current;
          for (const QJsonValue& value : std::as_const(datas)) {
            const auto groupId = integerExistForKey(value.toObject(), key::kChatroomId);
            // Admission is decided group by group, so one reply may be applied in part. A record
            // without a group id is left out.
            if (groupId && dataFetches.admit(self->userName(), *groupId, order, "data")) current.append(value);
          }
          self->handleDatas(current);
        }
        finish(done, kSuccess);
      });
}

// Applies the records in array order with no admission check of its own; the reload above does
// that beforehand, under the lock.
void DNMRIMRetainMessageServicer::handleDatas(const QJsonArray& datas) {
  for (const QJsonValue& value : datas) applyData(value.toObject());
}

// Updates stored groups only: a record without an id, or for a group readGroup does not find, is
// ignored and no group is created.
void DNMRIMRetainMessageServicer::applyData(const QJsonObject& record) {
  const auto groupId = integerExistForKey(record, key::kChatroomId);
  if (!groupId) return;
  const GroupInfoPtr group = readGroup(userName(), *groupId);
  if (!group) return;
  // Read once so that all writes of this record go to the same account. The Write below refers to
  // this local, so it must not be kept beyond this call.
  const QString account = userName();
  // Each write is a block of its own on the account's write queue.
  const Write write = [&](const std::function<void(database::Connection&)>& block) { inDatabase(account, block); };
  Changes changes;

  applyNames(group, record, write, changes);
  applyMessageRules(*this, *groupId, group, record, write, changes);
  applyLook(group, record, write, changes);
  applyMembership(*this, group, record, write, changes);
  const auto receiver = applyKeys(*this, *groupId, group, record, account, write);
  // Comes after all the steps, so whoever reacts to it finds the whole record applied rather than
  // half of it.
  if (changes.viewChange) postRoomChanged(group);
  if (changes.changed && receiver) receiver->removeGroupInfoCache(*groupId);
}
