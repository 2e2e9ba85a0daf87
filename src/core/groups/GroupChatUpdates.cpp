// Changes of a stored group message after its insert: one-column updates, the due date, hiding,
// deletion with its files, and the purges of removed rows.
#include <QStringList>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/MessagePayload.h"
#include "core/database/records/MessageTable.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"

namespace {
using messagestore::run;
using records::bindValue;

const char kUpdateTimeSQL[] = "UPDATE GroupMessage SET time = ? WHERE id = ?";
const char kUpdateReadToDeleteTimeSQL[] = "UPDATE GroupMessage SET read_to_delete_second = ? WHERE id = ?";
const char kUpdateSendStatusAndTimeSQL[] = "UPDATE GroupMessage SET time = ?, status = ? WHERE id = ?";
const char kUpdateReadCountSQL[] = "UPDATE GroupMessage SET read_count = ? WHERE id = ?";
const char kUpdateSendStatusSQL[] = "UPDATE GroupMessage SET status = ? WHERE id = ?";
const char kUpdateSendStatusAndTextSQL[] = "UPDATE GroupMessage SET status = ?, msg = ? WHERE id = ?";
const char kUpdateSendStatusAndTextAndShowSQL[] = "UPDATE GroupMessage SET status = ?, msg = ?, show = ? WHERE id = ?";
const char kUpdateSendStatusAndShowSQL[] = "UPDATE GroupMessage SET status = ?, show = ? WHERE id = ?";
const char kUpdateTextSQL[] = "UPDATE GroupMessage SET msg = ? WHERE id = ?";
const char kUpdateMsgTypeAndTextAndShowSQL[] = "UPDATE GroupMessage SET msg_type = ?, msg = ?, show = ? WHERE id = ?";
const char kUpdateReceivedMemberSQL[] = "UPDATE GroupMessage SET received_member = ? WHERE id = ?";
const char kUpdateGlobalIdSQL[] = "UPDATE GroupMessage SET global_id = ? WHERE id = ?";
const char kUpdateUniqueIdSQL[] = "UPDATE GroupMessage SET unique_id = ? WHERE id = ?";
const char kUpdateServerTimeSQL[] = "UPDATE GroupMessage SET server_time = ? WHERE id = ?";
const char kUpdateGlobalIdAndServerTimeSQL[] = "UPDATE GroupMessage SET global_id = ?, server_time = ? WHERE id = ?";
const char kUpdateDuedateSQL[] = "UPDATE GroupMessage SET duedate = ? WHERE id = ?";
const char kUpdateDuedateAndBurnTimeSQL[] = "UPDATE GroupMessage SET burn_time = ?, duedate = ? WHERE id = ?";
const char kUpdatePlayStatusSQL[] = "UPDATE GroupMessage SET play_status = ? WHERE id = ?";
const char kUpdateNoteTypeSQL[] = "UPDATE GroupMessage SET note_type = ? WHERE id = ?";

const char kBlankBeforeDeleteSQL[] =
    "UPDATE GroupMessage SET owner =?, receiver = ?, msg = ?, received_member = ? WHERE id=?";
const char kDeleteSQL[] = "DELETE FROM GroupMessage WHERE id=?";
const char kDeleteOldRemovedSQL[] = "DELETE FROM GroupMessage WHERE (msg_type=? OR msg_type=?) AND time<?";
const char kReadOldReadRemovedSQL[] =
    "SELECT id, msg, msg_type, show FROM GroupMessage WHERE (msg_type=? OR msg_type=?) AND read_count>0 AND "
    "duedate<? AND show=1";

constexpr int kUpdateTypeHiddenOrDeleted = 2;        // MSG_UPDATE_TYPE
constexpr double kRemovedRowsKeptSeconds = 2592000;  // 30 days
constexpr double kReadRemovedRowsShownSeconds = 86400;

using messagetable::networkNow;
}  // namespace

// --- One-statement updates ---

void GroupChat::updateTime() {
  messagestore::runInWriteQueue(statement(kUpdateTimeSQL), {bindValue(time), bindValue(chatId_)});
}
void GroupChat::updateReadToDeleteTime() {
  messagestore::runInWriteQueue(statement(kUpdateReadToDeleteTimeSQL),
                                {bindValue(readToDeleteTime), bindValue(chatId_)});
}
void GroupChat::updateSendStatusAndTime() {
  messagestore::runInWriteQueue(statement(kUpdateSendStatusAndTimeSQL),
                                {bindValue(time), bindValue(sendStatus), bindValue(chatId_)});
}
void GroupChat::updateReadCount() {
  messagestore::runInWriteQueue(statement(kUpdateReadCountSQL), {bindValue(readCount), bindValue(chatId_)});
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}
void GroupChat::updateReadCountWithDB(database::Connection& db) {
  run(db, statement(kUpdateReadCountSQL), {bindValue(readCount), bindValue(chatId_)});
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}
void GroupChat::updateSendStatus() {
  messagestore::runInWriteQueue(statement(kUpdateSendStatusSQL), {bindValue(sendStatus), bindValue(chatId_)});
}
void GroupChat::updateSendStatusWithDB(database::Connection& db) {
  run(db, statement(kUpdateSendStatusSQL), {bindValue(sendStatus), bindValue(chatId_)});
}
void GroupChat::updateSendStatusAndText() {
  messagestore::runInWriteQueue(statement(kUpdateSendStatusAndTextSQL),
                                {bindValue(sendStatus), bindValue(text()), bindValue(chatId_)});
}
void GroupChat::updateSendStatusAndTextWithDB(database::Connection& db) {
  run(db, statement(kUpdateSendStatusAndTextSQL), {bindValue(sendStatus), bindValue(text()), bindValue(chatId_)});
}
void GroupChat::updateSendStatusAndTextAndShow() {
  messagestore::runInWriteQueue(statement(kUpdateSendStatusAndTextAndShowSQL),
                                {bindValue(sendStatus), bindValue(text()), bindValue(show), bindValue(chatId_)});
}
void GroupChat::updateSendStatusAndTextAndShowWithDB(database::Connection& db) {
  run(db, statement(kUpdateSendStatusAndTextAndShowSQL),
      {bindValue(sendStatus), bindValue(text()), bindValue(show), bindValue(chatId_)});
}
void GroupChat::updateSendStatusAndShowWithDB(database::Connection& db) {
  run(db, statement(kUpdateSendStatusAndShowSQL), {bindValue(sendStatus), bindValue(show), bindValue(chatId_)});
}
void GroupChat::updateText() {
  messagestore::runInWriteQueue(statement(kUpdateTextSQL), {bindValue(text()), bindValue(chatId_)});
}
void GroupChat::updateTextWithDB(database::Connection& db) {
  run(db, statement(kUpdateTextSQL), {bindValue(text()), bindValue(chatId_)});
}
void GroupChat::updateMsgTypeAndTextAndShow() {
  messagestore::runInWriteQueue(statement(kUpdateMsgTypeAndTextAndShowSQL),
                                {bindValue(messageType), bindValue(text()), bindValue(show), bindValue(chatId_)});
}
void GroupChat::updateMsgTypeAndTextAndShowWithDB(database::Connection& db) {
  run(db, statement(kUpdateMsgTypeAndTextAndShowSQL),
      {bindValue(messageType), bindValue(text()), bindValue(show), bindValue(chatId_)});
}
void GroupChat::updateReceivedMemeber() {
  messagestore::runInWriteQueue(statement(kUpdateReceivedMemberSQL), {bindValue(receivedMemeber), bindValue(chatId_)});
}
void GroupChat::updateGlobalId() {
  messagestore::runInWriteQueue(statement(kUpdateGlobalIdSQL), {bindValue(global_id), bindValue(chatId_)});
}
void GroupChat::updateUniqueId(database::Connection& db) {
  run(db, statement(kUpdateUniqueIdSQL), {bindValue(unique_id), bindValue(chatId_)});
}
void GroupChat::updateServerTime() {
  messagestore::runInWriteQueue(statement(kUpdateServerTimeSQL), {bindValue(server_time), bindValue(chatId_)});
}
void GroupChat::updateServerTimeWithDB(database::Connection& db) {
  run(db, statement(kUpdateServerTimeSQL), {bindValue(server_time), bindValue(chatId_)});
}
void GroupChat::updateGlobalIdAndServerTime() {
  messagestore::runInWriteQueue(statement(kUpdateGlobalIdAndServerTimeSQL),
                                {bindValue(global_id), bindValue(server_time), bindValue(chatId_)});
}
void GroupChat::updateGlobalIdAndServerTimeWithDB(database::Connection& db) {
  run(db, statement(kUpdateGlobalIdAndServerTimeSQL),
      {bindValue(global_id), bindValue(server_time), bindValue(chatId_)});
}
void GroupChat::updateDuedateWithDB(database::Connection& db) {
  run(db, statement(kUpdateDuedateSQL), {bindValue(dueDate), bindValue(chatId_)});
}
void GroupChat::updateDuedateAndBurnTime() {
  messagestore::runInWriteQueue(statement(kUpdateDuedateAndBurnTimeSQL),
                                {bindValue(burnTime), bindValue(dueDate), bindValue(chatId_)});
}
void GroupChat::updateDuedateAndBurnTimeWithDB(database::Connection& db) {
  run(db, statement(kUpdateDuedateAndBurnTimeSQL), {bindValue(burnTime), bindValue(dueDate), bindValue(chatId_)});
}
void GroupChat::updatePlayStatus() {
  messagestore::runInWriteQueue(statement(kUpdatePlayStatusSQL), {bindValue(playStatus), bindValue(chatId_)});
}
void GroupChat::updateNoteType() {
  messagestore::runInWriteQueue(statement(kUpdateNoteTypeSQL), {bindValue(note_type), bindValue(chatId_)});
}

void GroupChat::updateDuedateByAddingTimeInterval(double seconds) {
  dueDate = networkNow() + seconds;
  bool ok = false;
  records::inWriteQueue([&](database::Connection& db) {
    ok = db.executeUpdate(statement(kUpdateDuedateSQL), {bindValue(dueDate), bindValue(chatId_)});
  });
  if (!ok) DLogDebug("%@ updateDuedateByAddingTimeInterval fail", className());
  // Handed over even when the write failed: the deletion at the due date still has to happen.
  std::shared_ptr<MessageProtocol> self = selfPointer();
  MessageHooks::autoDelete_AddDuedateMessage(self ? self : copy());
}

// --- Files and text ---

namespace {
void deleteFilesNamedBy(const GroupChat& record, const GroupChatPtr& stored) {
  if (!stored) return;
  const std::optional<QJsonObject> payload = stored->txtDict();
  if (!payload) return;
  const QStringList names =
      messagepayload::mediaFileNames(*payload, record.messageType.value_or(-1), QStringLiteral("oriPath"));
  messagepayload::deleteMediaFiles(names, QString::number(record.chatId().value_or(0)));
}

bool kindHasFiles(std::optional<int> kind) {
  return messagepayload::kindIn(kind, {GroupChat::kTypeImage, GroupChat::kTypeVoice, GroupChat::kTypeVideo,
                                       GroupChat::kTypeFile, foundation::kTypeStatusNotice});
}
}  // namespace

void GroupChat::deleteFile() {
  if (!kindHasFiles(messageType) || !chatId_) return;
  deleteFilesNamedBy(*this, readShownRow());
}

void GroupChat::deleteFileWithDB(database::Connection& db) {
  if (!kindHasFiles(messageType) || !chatId_) return;
  deleteFilesNamedBy(*this, readShownRow(db));
}

void GroupChat::clearText() {
  setText(QString(""));
}

void GroupChat::clear() {
  deleteFile();
  clearText();
}

void GroupChat::clearWithDB(database::Connection& db) {
  deleteFileWithDB(db);
  clearText();
}

// --- Hiding and deletion ---

void GroupChat::hideNoNotify() {
  show = 0;
  clear();
  messageType = kTypeHidden;
  updateMsgTypeAndTextAndShow();
  updateGroupLastMessageid();
}

void GroupChat::hideNoNotifyWithDB(database::Connection& db) {
  show = 0;
  clearWithDB(db);
  messageType = kTypeHidden;
  updateMsgTypeAndTextAndShowWithDB(db);
  updateGroupLastMessageidWithDB(db);
}

void GroupChat::hide() {
  hideNoNotify();
  std::shared_ptr<MessageProtocol> self = selfPointer();
  MessageHooks::postMessageUpdateNotification(self ? self : copy(), kUpdateTypeHiddenOrDeleted);
}

// Every deletion removes the message's files first: once the row is gone nothing names them.
void GroupChat::deleteRecord() {
  deleteFile();
  records::inWriteQueue([this](database::Connection& db) {
    // The texts are overwritten first so that their bytes do not linger in freed pages.
    run(db, statement(kBlankBeforeDeleteSQL), {QString(""), QString(""), QString(""), QString(""), bindValue(chatId_)});
    run(db, statement(kDeleteSQL), {bindValue(chatId_)});
  });
  updateGroupLastMessageid();
  std::shared_ptr<MessageProtocol> self = selfPointer();
  MessageHooks::postMessageUpdateNotification(self ? self : copy(), kUpdateTypeHiddenOrDeleted);
}

void GroupChat::deleteNoNotify() {
  clear();
  records::inWriteQueue([this](database::Connection& db) {
    run(db, statement(kBlankBeforeDeleteSQL),
        {QString(""), QString(""), bindValue(text()), QString(""), bindValue(chatId_)});
    run(db, statement(kDeleteSQL), {bindValue(chatId_)});
  });
  updateGroupLastMessageid();
}

bool GroupChat::deleteNoNotifyWithDB(database::Connection& db) {
  clearWithDB(db);
  run(db, statement(kBlankBeforeDeleteSQL), {QString(""), QString(""), QString(""), QString(""), bindValue(chatId_)});
  const bool deleted = db.executeUpdate(statement(kDeleteSQL), {bindValue(chatId_)});
  updateGroupLastMessageidWithDB(db);
  return deleted;
}

bool GroupChat::deleteWithDB(database::Connection& db) {
  return deleteNoNotifyWithDB(db);
}

// --- Purges of removed rows ---

void GroupChat::deleteOverOneMounthExpriedAndDeletedMessagesWithDB(database::Connection& db) {
  run(db, QString::fromLatin1(kDeleteOldRemovedSQL),
      {kTypeHidden, kTypeRemovedByTimer, networkNow() - kRemovedRowsKeptSeconds});
}

bool GroupChat::hideReadedAndDeletedMessagesWithDB(database::Connection& db) {
  return messagetable::hideReadRemoved<GroupChat>(
      db, QString::fromLatin1(kReadOldReadRemovedSQL),
      {kTypeHidden, kTypeRemovedByTimer, networkNow() - kReadRemovedRowsShownSeconds});
}

// --- The group's last message after a hide or delete ---

namespace {
// The group's newest remaining message takes the place of the one that went (or none: -1, the
// time kept).
void takeLastMessage(GroupInfo& group, const GroupChatPtr& newest) {
  if (newest) {
    group.lastReceiveMessageId = newest->chatId();
    group.lastUpdateTime = newest->server_time ? newest->server_time : newest->time;
  } else {
    group.lastReceiveMessageId = -1;
  }
}
}  // namespace

void GroupChat::updateGroupLastMessageid() {
  if (!groupID() || !chatId_) return;
  GroupInfoPtr group = GroupInfo::readByGroupID(*groupID());
  if (!group || group->lastReceiveMessageId != chatId_) return;  // not the group's last message
  takeLastMessage(*group, group->getLastMessageFromDB());
  group->updateLastMessage();
}

void GroupChat::updateGroupLastMessageidWithDB(database::Connection& db) {
  if (!groupID() || !chatId_) return;
  GroupInfoPtr group = GroupInfo::readByGroupID(*groupID(), db);
  if (!group || group->lastReceiveMessageId != chatId_) return;
  takeLastMessage(*group, group->getLastMessageFromDBAndDataBase(db));
  group->updateLastMessageWithDB(db);
}
