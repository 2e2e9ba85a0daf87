// Single-column writes of the group row, the last-message bookkeeping, removal of a group and
// the group photo file.

#include "core/database/MessageHooks.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groups/GroupInfoSupport.h"
#include "core/rooms/ChatRoomLastMessages.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Numbers.h"

using database::Connection;
using records::bindValue;
using namespace groupinfo;

namespace {

// Writes parts of a GroupInfo row and keeps what depends on them in step. The column setters hand
// a statement and its values to writeColumns, either on the caller's handle or inside the write
// queue, and those that affect a visible list raise reload flags. New messages go through
// updateLastMessageID, which drops a message older than the last one and stores the rest, possibly
// through a LastMessageHold. Removal deletes the row, then hides the group's messages, then drops
// the photo and raises the flags.
const char kUpdateLastMessageSQL[] =
    "UPDATE GroupInfo SET last_update_time = ?, last_msg_id = ?, last_announce_id = ?, show = ? WHERE id = ?";
const char kBlankBeforeDeleteSQL[] = "UPDATE GroupInfo SET member_list =?, group_name = ?, input_text = ? WHERE id=?";
const char kDeleteKeysSQL[] = "DELETE FROM GroupKey WHERE group_id=?";
const char kDeleteSQL[] = "DELETE FROM GroupInfo WHERE id=?";
const char kClearTrIdSQL[] = "UPDATE GroupMessage SET tr_id = ? WHERE group_id=?";
// Has no WHERE clause, so it marks every group; kHiddenGroupIdsSQL later picks out those that
// still carry the mark.
const char kHideAllSQL[] = "UPDATE GroupInfo SET status = ?";
const char kHiddenGroupIdsSQL[] = "SELECT id FROM GroupInfo WHERE status = ?";
const char kLastMessageNullLog[] = "%s last message is null";

// Flags of the setter table: C chat list, K contacts, F favourites.
enum Flags { kNone = 0, kC = 1, kK = 2, kF = 4 };
// The flags are bits and can be combined: kK | kC is 3 and reloads contacts and chat list, but not
// the favourites.
void setFlags(int flags) {
  if (flags & kC) setChatListFlag();
  if (flags & kK) setContactFlag();
  if (flags & kF) setFavoriteFlag();
}

}  // namespace

// --- Single-column writes ---

void GroupInfo::writeColumns(Connection& db, const char* sql, QVariantList values, const QString& failLog) {
  // A last-message write still waiting in a hold goes out first. Otherwise it could land after
  // this statement and lay its older values over the new ones.
  rooms::LastMessageHold::settle(db);
  // The id is bound last, so a statement passed here must end in "WHERE id = ?", with its values
  // listed in the order of its columns.
  values.append(bindValue(groupId));
  const bool ok = db.executeUpdate(QString::fromLatin1(sql), values);
  // A failed write is reported in the log alone, and just when the caller supplied a text for it;
  // nothing is returned.
  if (!ok && !failLog.isEmpty()) DLogDebug("%@", failLog);
}

void GroupInfo::writeInQueue(const char* sql, QVariantList values, const QString& failLog) {
  // The block refers to the arguments by reference, which relies on inWriteQueue finishing it
  // before returning.
  records::inWriteQueue([&](Connection& db) { writeColumns(db, sql, values, failLog); });
}

void GroupInfo::updateShowInChatroomListAndLastUpdateTime(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET last_update_time = ?, show = ? WHERE id = ?",
               {bindValue(lastUpdateTime), bindFlag(showInChatroomList)});
  // Raised after the write, so that a list reloading because of the flag reads the new values.
  setFlags(kC);
}

void GroupInfo::updateJoinStatus() {
  writeInQueue("UPDATE GroupInfo SET status = ? WHERE id = ?", {bindValue(joinStaus)});
  setFlags(kC | kK | kF);
}

void GroupInfo::updateInpuText() {
  writeInQueue("UPDATE GroupInfo SET input_text = ? WHERE id = ?", {bindValue(inputText)});
}

void GroupInfo::updateInpuTextAndDraftTimeWithDB(Connection& db) {
  // Text and draft time go out in one statement, so the row cannot end up with a new text beside
  // the time of an old one.
  writeColumns(db, "UPDATE GroupInfo SET input_text = ?, draft_server_time = ? WHERE id = ?",
               {bindValue(inputText), bindValue(draftServerTime)});
}

void GroupInfo::updateMemberAdminLevelWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET member_admin_level = ? WHERE id = ?",
               {QVariant::fromValue(member_admin_level)});
}

void GroupInfo::updateChatroomFunctionControlWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET chatroom_function_control = ? WHERE id = ?",
               {bindValue(chatroom_function_control)});
}

void GroupInfo::updateIntroductionWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET introduction = ? WHERE id = ?", {bindValue(introduction)});
}

void GroupInfo::updateAnonymousNameWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET anonymous_name = ? WHERE id = ?", {bindValue(anonymous_name)});
}

void GroupInfo::updateClassificationWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET classification = ? WHERE id = ?", {bindValue(classification)});
}

void GroupInfo::updateMemberMTimeWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET member_modify_time = ? WHERE id = ?", {bindValue(memberModifyTime)});
}

void GroupInfo::updateSpeakFrequencyWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET speaking_frequency = ? WHERE id = ?", {bindValue(speaking_frequency)});
  setFlags(kC);
}

void GroupInfo::updateLastSendMSGTimeWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET last_send_msg_time = ? WHERE id = ?", {bindValue(last_send_msg_time)});
  setFlags(kC);
}

void GroupInfo::updateBanExpiredTimeWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET ban_expired_time = ? WHERE id = ?", {bindValue(ban_expired_time)});
}

void GroupInfo::updateConfirmTimeWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET confirm_date = ? WHERE id = ?", {bindValue(confirmDate)});
}

void GroupInfo::updateGroupTypeWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET type = ? WHERE id = ?", {bindValue(type)});
}

void GroupInfo::updateLastMessageIDAndShowInChatRoom() {
  writeInQueue("UPDATE GroupInfo SET last_msg_id = ?, show = ? WHERE id = ?",
               {bindValue(lastReceiveMessageId), bindFlag(showInChatroomList)});
  setFlags(kC);
}

void GroupInfo::updateLastAnnounceID() {
  // The pattern for setters that come in two forms: this one enters the write queue, and the
  // WithDB form does the write for callers that already have a handle.
  records::inWriteQueue([this](Connection& db) { updateLastAnnounceIDWithDB(db); });
}

void GroupInfo::updateLastAnnounceIDWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET last_announce_id = ? WHERE id = ?", {bindValue(lastReceiveAnnounceId)});
}

void GroupInfo::updateTitle() {
  records::inWriteQueue([this](Connection& db) { updateTitleWithDB(db); });
}

void GroupInfo::updateTitleWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET group_name = ? WHERE id = ?", {bindValue(groupName)});
  // The notification goes out on the thread that runs this method and before the flags are raised,
  // so a listener acting at once sees the new name in the row but not yet the flags.
  postContactDataUpdate();
  setFlags(kK | kC);
}

void GroupInfo::updateInviterWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET inviter = ? WHERE id = ?", {bindValue(inviter)});
}

void GroupInfo::updateRelationWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET relation = ? WHERE id = ?", {QVariant::fromValue(relation)});
}

void GroupInfo::updateQRCodeTokenWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET qr_code_token = ? WHERE id = ?", {bindValue(qrCodeToken)});
}

void GroupInfo::updateBotIDSWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET bot_ids = ? WHERE id = ?", {bindValue(bot_ids)});
  // Drops the bot index, so that the next memberObjWithUserName for an "@" name is answered from
  // the new bot_ids.
  botListDict.reset();
}

void GroupInfo::updateSwitchChatWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET switch_chat = ? WHERE id = ?", {bindFlag(switchChat)});
}

void GroupInfo::updateDisbandTimestampWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET disband_timestamp = ? WHERE id = ?", {bindValue(disbandTimestamp)});
}

void GroupInfo::updatePrivateMessagePermissionWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET private_message_permission = ? WHERE id = ?",
               {bindFlag(private_message_permission)},
               QStringLiteral("GroupInfo updatePrivate_message_permission fail"));
}

void GroupInfo::updateEncryptMode() {
  records::inWriteQueue([this](Connection& db) { updateEncryptModeWithDB(db); });
}

void GroupInfo::updateEncryptModeWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET encrypt_mode = ? WHERE id = ?", {bindValue(encryptMode)},
               QStringLiteral("GroupInfo updateEncryptMode fail"));
}

void GroupInfo::updateKeyVer() {
  records::inWriteQueue([this](Connection& db) { updateKeyVerWithDB(db); });
}

void GroupInfo::updateKeyVerWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET hash_id = ? WHERE id = ?", {bindValue(keyVer)},
               QStringLiteral("GroupInfo updateKeyVer fail"));
}

void GroupInfo::updateHashID() {
  // Writes the same column from the same field as updateKeyVer, but leaves no log entry on
  // failure.
  writeInQueue("UPDATE GroupInfo SET hash_id = ? WHERE id = ?", {bindValue(keyVer)});
}

void GroupInfo::updateIllegalAlertWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET illegalAlert = ? WHERE id = ?", {bindValue(illegalAlert)});
}

void GroupInfo::updateMute() {
  writeInQueue("UPDATE GroupInfo SET mute = ? WHERE id = ?", {bindFlag(mute)});
  setFlags(kC | kK | kF);
}

void GroupInfo::updateNoRead() {
  writeInQueue("UPDATE GroupInfo SET no_read = ? WHERE id = ?", {bindFlag(noRead)});
  setFlags(kC | kK | kF);
}

void GroupInfo::updateFavorite() {
  records::inWriteQueue([this](Connection& db) { updateFavoriteWithDB(db); });
  // Here the flags belong to the queue form; updateFavoriteWithDB raises none, so its callers have
  // to do it. For other columns, such as photo_key, the WithDB form raises them itself.
  setFlags(kC | kK | kF);
}

void GroupInfo::updateFavoriteWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET favorite = ? WHERE id = ?", {bindFlag(favorite)});
}

void GroupInfo::updateMemberList() {
  records::inWriteQueue([this](Connection& db) { updateMemberListWithDB(db); });
  // Drops the index of raw member objects, so that the next lookup by name parses the list just
  // written.
  memberListDict.reset();
}

void GroupInfo::updateMemberListWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET member_list = ? WHERE id = ?", {bindValue(memberList)});
  setFlags(kK | kC);
}

void GroupInfo::updateMemberCountWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET member_count = ? WHERE id = ?", {bindValue(memberCount)});
}

void GroupInfo::updatePhotoKey() {
  records::inWriteQueue([this](Connection& db) { updatePhotoKeyWithDB(db); });
}

void GroupInfo::updatePhotoKeyWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET photo_key = ? WHERE id = ?", {bindValue(photoKey)});
  setFlags(kK | kC | kF);
}

void GroupInfo::updateBackgroundKeyWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET background_key = ? WHERE id = ?", {bindValue(backgroundKey)},
               QStringLiteral("GroupInfo updateBackgroundKeyWithDB fail"));
}

void GroupInfo::updateSubTopicTime() {
  writeInQueue("UPDATE GroupInfo SET sub_topic_time = ? WHERE id = ?", {bindValue(subTopicTime)});
}

void GroupInfo::updateHighlight() {
  writeInQueue("UPDATE GroupInfo SET new_invite = ? WHERE id = ?", {bindValue(highlight)});
  // hilightGroupCounts counts by new_invite, so the count can change with this write; the notice
  // follows the write for that reason.
  MessageHooks::postMessageReadUpdate();
  setFlags(kK);
}

void GroupInfo::updateMsgDeleteTime() {
  writeInQueue("UPDATE GroupInfo SET msg_delete_time = ? WHERE id = ?", {bindValue(msgDeleteTime)},
               QStringLiteral("GroupInfo updateMsgDeleteTime fail"));
}

void GroupInfo::updateChatBGFileName() {
  writeInQueue("UPDATE GroupInfo SET background_file_name = ? WHERE id = ?", {bindValue(bgFileName)},
               QStringLiteral("GroupInfo updateChatBGFileName fail"));
}

void GroupInfo::updateReadDeleteTime() {
  writeInQueue("UPDATE GroupInfo SET read_to_delete_second = ? WHERE id = ?", {bindValue(readToDeleteTime)},
               QStringLiteral("GroupInfo updateReadDeleteTime fail"));
}

void GroupInfo::updateBurnMsgSwitch() {
  writeInQueue("UPDATE GroupInfo SET burn_msg_switch = ? WHERE id = ?", {bindFlag(burnMsgSwitch)},
               QStringLiteral("GroupInfo updateupdateBurnMsgSwitch fail"));
}

void GroupInfo::updateBurnMsgSwitchAndReadDeleteTime() {
  // Switch and delay are written together, so no reader finds one changed without the other.
  writeInQueue("UPDATE GroupInfo SET burn_msg_switch = ?, read_to_delete_second = ? WHERE id = ?",
               {bindFlag(burnMsgSwitch), bindValue(readToDeleteTime)},
               QStringLiteral("GroupInfo updateBurnMsgSwitchAndReadDeleteTime fail"));
}

void GroupInfo::updateSendToDeleteTime() {
  records::inWriteQueue([this](Connection& db) { updateSendToDeleteTimeWithDB(db); });
}

void GroupInfo::updateSendToDeleteTimeWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET send_due_date = ? WHERE id = ?", {bindValue(sendToDeleteTime)},
               QStringLiteral("GroupInfo updateSendToDeleteTime fail"));
}

void GroupInfo::updateMainGroupIdAndIsPrivate() {
  records::inWriteQueue([this](Connection& db) { updateMainGroupIdAndIsPrivateWithDB(db); });
}

void GroupInfo::updateMainGroupIdAndIsPrivateWithDB(Connection& db) {
  writeColumns(db, "UPDATE GroupInfo SET main_chatroom_id = ?, is_private = ? WHERE id = ?",
               {bindValue(mainGroupId), bindFlag(isPrivateGroup)},
               QStringLiteral("GroupInfo updateMainGroupIdAndIsPrivate fail"));
}

// --- Last message ---

void GroupInfo::updateLastMessageWithDB(Connection& db) {
  // A missing id is just logged; the write goes on and stores NULL.
  if (!lastReceiveMessageId) DLogDebug(kLastMessageNullLog, QStringLiteral("-[GroupInfo updateLastMessageWithDB:]"));
  // Copied now and captured by value below, so the stored write does not depend on the record
  // still existing or staying unchanged when the hold settles.
  QVariantList values{bindValue(lastUpdateTime), bindValue(lastReceiveMessageId), bindValue(lastReceiveAnnounceId),
                      bindFlag(showInChatroomList), bindValue(groupId)};
  const auto store = [values](Connection& handle) {
    handle.executeUpdate(QString::fromLatin1(kUpdateLastMessageSQL), values);
    setFlags(kC);
  };
  // A page of messages writes the row once: the values as they stand now, when the hold settles.
  if (rooms::LastMessageHold* const hold = groupId ? rooms::LastMessageHold::on(db) : nullptr) {
    // Table and group id form the key of the held write, which is why a group without an id does
    // not take this path.
    hold->keep(rooms::LastMessageHold::Table::GroupInfo, *groupId, {lastReceiveMessageId.value_or(0), lastUpdateTime},
               store);
    return;
  }
  // With no hold to use, anything still waiting is written first, then this row at once, which
  // keeps the writes in order.
  rooms::LastMessageHold::settle(db);
  store(db);
}

void GroupInfo::updateLastMessage() {
  if (!lastReceiveMessageId) DLogDebug(kLastMessageNullLog, QStringLiteral("-[GroupInfo updateLastMessage]"));
  records::inWriteQueue([this](Connection& db) {
    // last_send_msg_time is written by its own statement before the update of the row; if
    // updateWithDB returns false, that is just logged.
    updateLastSendMSGTimeWithDB(db);
    if (!updateWithDB(db)) DLogWarn(records::kNotUpdatedLog, QStringLiteral("GroupInfo"));
  });
  setFlags(kC);
}

namespace {

// True when `chat` is earlier than the stored last message: by instant, then by local time.
bool isEarlierThan(const GroupChat& chat, const GroupChat& stored) {
  const double chatInstant = messageInstant(chat).value_or(0);
  const double storedInstant = messageInstant(stored).value_or(0);
  // Example: at instants 100 and 99 the second message is earlier; at 100 each, local times 98 and
  // 99 decide. A missing time counts as 0, and a full tie is not earlier, so the incoming message
  // is taken.
  if (chatInstant != storedInstant) return chatInstant < storedInstant;
  return chat.time.value_or(0) < stored.time.value_or(0);
}

// The row's last message id as stored, which may be newer than any copy's; nullopt for none.
std::optional<qint64> storedLastMessageId(const std::optional<qint64>& groupId, Connection& db) {
  // A newer last message may still be waiting in a hold; settling first makes the query see it.
  rooms::LastMessageHold::settle(db);
  database::ResultSet rs =
      db.executeQuery(QStringLiteral("SELECT last_msg_id FROM GroupInfo WHERE id = ?"), {bindValue(groupId)});
  std::optional<qint64> id;
  // NULL in the column comes back as no value rather than as message 0, which lets the caller fall
  // back to its own id.
  if (rs.next() && !rs.columnIsNull(0)) id = rs.longLongIntForColumn(0);
  rs.close();
  return id;
}

// The last update time in whole seconds, narrowed to 32 bits as the column has always held it;
// a time beyond any whole number of seconds (another device's value) leaves it as it was.
void setLastSendTime(GroupInfo& group) {
  if (!group.lastUpdateTime) return;
  if (const std::optional<qint64> seconds = platform::checkedInt64(*group.lastUpdateTime))
    group.last_send_msg_time = static_cast<qint32>(*seconds);
}

}  // namespace

void GroupInfo::updateLastMessageID(const GroupChatPtr& chat, Connection& db) {
  if (!chat) return;
  const std::optional<double> instant = messageInstant(*chat);
  // Once this copy has taken a message, lastUpdateTime is that message's instant, and comparing
  // against it saves the database read. Until then the stored message itself has to be compared.
  if (canUseTimeCheck) {
    // Strictly earlier messages are dropped: with lastUpdateTime at 100, an instant of 99 is
    // ignored and one of 100 is taken.
    if (instant.value_or(0) < lastUpdateTime.value_or(0)) return;
  } else if (lastReceiveMessageId) {
    const GroupChatPtr stored = readShownMessage(*lastReceiveMessageId, db);
    // If the stored message can no longer be read there is nothing to compare with, and the new
    // one is taken.
    if (stored && isEarlierThan(*chat, *stored)) return;
  }
  lastReceiveMessageId = chat->chatId();
  lastUpdateTime = instant;
  showInChatroomList = true;
  setLastSendTime(*this);
  updateLastMessageWithDB(db);
  // Set just after a message was taken, since lastUpdateTime may hold some other time before that.
  canUseTimeCheck = true;
}

void GroupInfo::updateLastMessageID(const GroupChatPtr& chat) {
  if (!chat) return;
  bool taken = false;
  // Comparison and write share one block in the write queue, so no other queued write can move the
  // last message between them.
  records::inWriteQueue([&](Connection& db) {
    // The stored row decides, not this copy: another copy of the group (the media or forward path
    // holds its own) may have moved the last message on since this one was read.
    std::optional<qint64> storedId = storedLastMessageId(groupId, db);
    // A row without a stored id falls back to the id this copy holds.
    if (!storedId) storedId = lastReceiveMessageId;
    if (storedId) {
      const GroupChatPtr stored = readShownMessage(*storedId, db);
      if (stored && isEarlierThan(*chat, *stored)) {
        // The incoming message lost, so this copy is brought up to the stored one instead. Nothing
        // is written, taken stays false and no list is told to reload.
        lastReceiveMessageId = storedId;
        lastUpdateTime = messageInstant(*stored);
        return;
      }
    }
    lastReceiveMessageId = chat->chatId();
    lastUpdateTime = messageInstant(*chat);
    // Works from lastUpdateTime, so it has to come after that is set and before
    // updateLastSendMSGTimeWithDB stores the result.
    setLastSendTime(*this);
    showInChatroomList = true;
    updateLastSendMSGTimeWithDB(db);
    if (!updateWithDB(db)) DLogWarn(records::kNotUpdatedLog, QStringLiteral("GroupInfo"));
    taken = true;
  });
  if (taken) setFlags(kC);
}

// --- Removal ---

void GroupInfo::removeRowStatements(Connection& db, bool withKeys) {
  // Held writes of last messages go out before the row does, in the order they were made.
  rooms::LastMessageHold::settle(db);
  const QString blank = QStringLiteral("");
  // Has to come before the delete, as afterwards no row with this id is left to update.
  db.executeUpdate(QString::fromLatin1(kBlankBeforeDeleteSQL), {blank, blank, blank, bindValue(groupId)});
  // deleteByAnnounceID passes false and so leaves the group's rows in GroupKey in place.
  if (withKeys) db.executeUpdate(QString::fromLatin1(kDeleteKeysSQL), {bindValue(groupId)});
  db.executeUpdate(QString::fromLatin1(kDeleteSQL), {bindValue(groupId)});
}

void GroupInfo::afterRemoval(bool notify) {
  deleteProfilePhoto();
  setFlags(kC | kK | kF);
  if (!notify) return;
  // A group that still had unread messages changes the unread total when it goes; with badge 0
  // there is nothing to recount.
  if (badge != 0) MessageHooks::postMessageReadUpdate();
  MessageHooks::postMessageUpdateNotification(std::shared_ptr<MessageProtocol>(), 3);
}

void GroupInfo::deleteRecord() {
  records::inWriteQueue([this](Connection& db) { removeRowStatements(db, true); });
  // Runs after the queue block has ended and uses the form without a handle; deleteWithDB, which
  // is given a handle, passes it on instead.
  hideMessagesOfGroup(groupId.value_or(0));
  afterRemoval(true);
}

bool GroupInfo::deleteWithDB(Connection& db) {
  removeRowStatements(db, true);
  hideMessagesOfGroup(groupId.value_or(0), db);
  // Photo and flags are dealt with as in the other removals, but no notifications are sent from
  // here.
  afterRemoval(false);
  return true;
}

void GroupInfo::deleteByAnnounceID(const QVariant& unused) {
  (void)unused;
  records::inWriteQueue([this](Connection& db) {
    removeRowStatements(db, false);
    // The messages stay in the table: their tr_id is set to -1 here, and they are hidden below.
    db.executeUpdate(QString::fromLatin1(kClearTrIdSQL), {-1, bindValue(groupId)});
  });
  hideMessagesOfGroup(groupId.value_or(0));
  afterRemoval(true);
}

// Deletes the row and nothing else: messages, keys, photo and reload flags are left as they are.
void GroupInfo::removeGroupByGroupID(std::optional<qint64> groupId) {
  records::inWriteQueue([&](Connection& db) {
    rooms::LastMessageHold::settle(db);
    db.executeUpdate(QString::fromLatin1(kDeleteSQL), {bindValue(groupId)});
  });
}

void GroupInfo::hideAllGroup() {
  // The mark goes into the status column and replaces the join status of each row, so groups that
  // are to stay need their status written again before deleteAllHideGroup runs.
  records::inWriteQueue([](Connection& db) { db.executeUpdate(QString::fromLatin1(kHideAllSQL), {-1}); });
}

void GroupInfo::deleteAllHideGroup() {
  // The ids are collected first and the messages hidden after the read has ended, so no result set
  // is open while they change. The group rows themselves stay.
  QList<qint64> ids;
  records::inReadPool([&ids](Connection& db) {
    database::ResultSet rs = db.executeQuery(QString::fromLatin1(kHiddenGroupIdsSQL), {-1});
    while (rs.next()) ids.append(rs.longLongIntForColumn(QStringLiteral("id")));
    rs.close();
  });
  for (qint64 id : ids) hideMessagesOfGroup(id);
}

// --- Photo ---

QString GroupInfo::profilePhotoPath(const QString& photoKey) {
  // The avatar file of the key, where the readers of group photos look; never a path.
  return DNMRMediaFileManager::getProfilePathByFileName(photoKey);
}

void GroupInfo::deleteProfilePhoto() {
  if (photoKey.isEmpty()) return;
  DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
  // Earlier versions kept the photo under its bare key in the account's media folder.
  for (const QString& path : {profilePhotoPath(photoKey), DNMRMediaFileManager::getFilePathByFileName(photoKey)}) {
    // A null path means there is no file name to delete. The empty callback means that a file
    // which is not there, likely for one of the two places, goes unreported.
    if (!path.isNull())
      files.deleteFileByPath(
          path, [](const std::optional<platform::Error>&) {}, files.queue());
  }
}

void GroupInfo::saveProfilePhotoData(const QByteArray& data, const QString& photoFileKey) {
  // Deletes by the record's current photoKey, while the new file is saved under photoFileKey. The
  // record must therefore still carry the old key at this call, or the old file stays behind.
  deleteProfilePhoto();
  const QString path = profilePhotoPath(photoFileKey);
  if (path.isNull()) return;
  // Queued after the removal above on the same queue, so a file of the same key is written anew;
  // written as user avatars are: atomically and kept out of backups.
  DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
  files.saveData(
      data, path, false,
      [](const std::optional<platform::Error>& error) {
        if (error) DLogWarn("group photo not saved: %@", error->message);
      },
      platform::DispatchQueue::global());
}
