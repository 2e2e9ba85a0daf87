// The contact row's single-column writes: each writes its columns by the row id and tells the
// contact and chat lists that they changed where they show the column.
#include "core/database/DataBaseManager.h"
#include "core/rooms/Contact.h"

using database::Connection;
using records::bindValue;

namespace {

void setContactFlag() {
  DataBaseManager::instance().setContactDataUpdate(true);
}
void setChatListFlag() {
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}
void setContactAndChatListFlags() {
  setContactFlag();
  setChatListFlag();
}

QVariant bindFlag(bool value) {
  return value ? 1 : 0;
}

}  // namespace

void Contact::writeColumns(Connection& db, const char* sql, QVariantList values, const QString& failLog) {
  values.append(bindValue(contactId_));
  if (!db.executeUpdate(QString::fromLatin1(sql), values) && !failLog.isEmpty()) DLogError("%@", failLog);
}

void Contact::writeInQueue(const char* sql, QVariantList values, const QString& failLog) {
  records::inWriteQueue([&](Connection& db) { writeColumns(db, sql, values, failLog); });
}

void Contact::updateFriend() {
  records::inWriteQueue([this](Connection& db) { updateFriendWithDB(db); });
}

void Contact::updateFriendWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET friend = ? WHERE id = ?", {bindFlag(isFriend)});
  setContactAndChatListFlags();
}

void Contact::updateFriendNextTimeReload() {
  writeInQueue("UPDATE Contact SET friend = ?, new_friend = ? WHERE id = ?",
               {bindFlag(isFriend), bindFlag(isNewFriend)});
  setContactAndChatListFlags();
}

void Contact::updateFirendAndNewFriendAndConfirmDateAndStatusAndBlock() {
  writeInQueue("UPDATE Contact SET friend = ?, new_friend = ?, confirm_date = ?, status = ?, block = ? WHERE id = ?",
               {bindFlag(isFriend), bindFlag(isNewFriend), bindValue(confirmDate), QVariant::fromValue(status),
                bindFlag(isBlock)});
}

void Contact::updateDisplayName() {
  records::inWriteQueue([this](Connection& db) { updateDisplayNameWithDB(db); });
}

void Contact::updateDisplayNameWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET display_name = ? WHERE id = ?", {bindValue(displayName)});
  setContactAndChatListFlags();
}

void Contact::updateDisplayNameAndFavorite() {
  writeInQueue("UPDATE Contact SET favorite = ?, display_name = ? WHERE id = ?",
               {bindFlag(favorite), bindValue(displayName)});
  setContactAndChatListFlags();
}

void Contact::updateEditDisplayName() {
  writeInQueue("UPDATE Contact SET edit_display_name = ? WHERE id = ?", {bindValue(editDisplayName)});
  setContactAndChatListFlags();
}

void Contact::updateRemark() {
  writeInQueue("UPDATE Contact SET remark = ? WHERE id = ?", {bindValue(remark)});
  setContactAndChatListFlags();
}

void Contact::updatePhotoKey() {
  records::inWriteQueue([this](Connection& db) { updatePhotoKeyWithDB(db); });
}

void Contact::updatePhotoKeyWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET photo_key = ? WHERE id = ?", {bindValue(photoKey)});
  setContactAndChatListFlags();
}

void Contact::updateFavorite() {
  records::inWriteQueue([this](Connection& db) { updateFavoriteWithDB(db); });
  setContactAndChatListFlags();
}

void Contact::updateFavoriteWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET favorite = ? WHERE id = ?", {bindFlag(favorite)});
}

void Contact::updateMute() {
  writeInQueue("UPDATE Contact SET mute = ? WHERE id = ?", {bindFlag(mute)});
  setContactAndChatListFlags();
}

void Contact::updateNoRead() {
  writeInQueue("UPDATE Contact SET no_read = ? WHERE id = ?", {bindFlag(noRead)});
  setContactAndChatListFlags();
}

void Contact::updateBlock() {
  writeInQueue("UPDATE Contact SET block = ? WHERE id = ?", {bindFlag(isBlock)},
               QStringLiteral("Contact updateBlock fail"));
  setChatListFlag();
  setContactFlag();
}

void Contact::updateStatus() {
  records::inWriteQueue([this](Connection& db) { updateStatusWithDB(db); });
}

void Contact::updateStatusWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET status = ? WHERE id = ?", {QVariant::fromValue(status)},
               QStringLiteral("Contact updateStatus fail"));
}

void Contact::updateHavePubKey() {
  records::inWriteQueue([this](Connection& db) { updateHavePubKeyWithDB(db); });
}

void Contact::updateHavePubKeyWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET have_key = ? WHERE id = ?", {bindFlag(havePubKey)});
  setContactFlag();
}

void Contact::updateIllegalAlertWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET illegalAlert = ? WHERE id = ?", {bindValue(illegalAlert)});
}

void Contact::updateOfficialWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET official = ? WHERE id = ?", {bindValue(official)});
}

void Contact::updateIsDelete(Connection& db) {
  writeColumns(db, "UPDATE Contact SET isDelete = ? WHERE id = ?", {bindFlag(isDelete)},
               QStringLiteral("Contact updateIsDelete fail"));
}

void Contact::updateStatusMessage() {
  records::inWriteQueue([this](Connection& db) { updateStatusMessageWithDB(db); });
}

void Contact::updateStatusMessageWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET status_message = ? WHERE id = ?", {bindValue(status_message)});
}

void Contact::updateUserId() {
  records::inWriteQueue([this](Connection& db) { updateUserIdWithDB(db); });
}

void Contact::updateUserIdWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET user_id = ? WHERE id = ?", {bindValue(userId)});
}

void Contact::updateTextBubbleColor() {
  records::inWriteQueue([this](Connection& db) { updateTextBubbleColorWithDB(db); });
}

void Contact::updateTextBubbleColorWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET text_bubble_color = ? WHERE id = ?", {bindValue(textBubbleColor)},
               platform::stringWithFormat("Contact text_bubble_color fail color:%d",
                                          static_cast<int>(textBubbleColor.value_or(0))));
}

void Contact::updateMsgDeleteTime() {
  writeInQueue("UPDATE Contact SET msg_delete_time = ? WHERE id = ?", {bindValue(msgDeleteTime)},
               QStringLiteral("Contact updateMsgDeleteTime fail"));
}

void Contact::updateReadDeleteTime() {
  writeInQueue("UPDATE Contact SET read_to_delete_second = ? WHERE id = ?", {bindValue(readToDeleteTime)},
               QStringLiteral("Contact updateReadDeleteTime fail"));
}

void Contact::updateBurnMsgSwitch() {
  writeInQueue("UPDATE Contact SET burn_msg_switch = ? WHERE id = ?", {bindFlag(burnMsgSwitch)},
               QStringLiteral("Contact updateupdateBurnMsgSwitch fail"));
}

void Contact::updateBurnMsgSwitchAndReadDeleteTime() {
  writeInQueue("UPDATE Contact SET burn_msg_switch = ?, read_to_delete_second = ? WHERE id = ?",
               {bindFlag(burnMsgSwitch), bindValue(readToDeleteTime)},
               QStringLiteral("Contact updateBurnMsgSwitchAndReadDeleteTime fail"));
}

void Contact::updateEncodeHashID() {
  writeInQueue("UPDATE Contact SET encode_hash_id = ? WHERE id = ?", {bindValue(encodeHashID)});
}

void Contact::updateEncdeHashID() {
  records::inWriteQueue([this](Connection& db) { updateEncdeHashIDWithDB(db); });
}

void Contact::updateEncdeHashIDWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET encode_hash_id = ? WHERE id = ?", {bindValue(encodeHashID)},
               QStringLiteral("Contact updateEncdeHashID fail"));
}

void Contact::updateDefaultKeyCreateDate() {
  writeInQueue("UPDATE Contact SET default_key_create_date = ? WHERE id = ?", {bindValue(default_key_create_date)},
               QStringLiteral("Contact default_key_create_date fail"));
}

void Contact::updateEncodeHashIDAndDefaultKeyCreateDate() {
  records::inWriteQueue([this](Connection& db) { updateEncodeHashIDAndDefaultKeyCreateDateWithDB(db); });
}

void Contact::updateEncodeHashIDAndDefaultKeyCreateDateWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET encode_hash_id = ?, default_key_create_date = ? WHERE id = ?",
               {bindValue(encodeHashID), bindValue(default_key_create_date)});
}

void Contact::updateBusinessAccountID() {
  writeInQueue("UPDATE Contact SET server_business_account_id = ? WHERE id = ?", {bindValue(serverBusinessAccountID)});
}

void Contact::updateServerBusinessAccountID() {
  records::inWriteQueue([this](Connection& db) { updateServerBusinessAccountIDWithDB(db); });
}

void Contact::updateServerBusinessAccountIDWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET server_business_account_id = ? WHERE id = ?",
               {bindValue(serverBusinessAccountID)}, QStringLiteral("Contact server_business_account_id fail"));
}

void Contact::updatePQVersion() {
  records::inWriteQueue([this](Connection& db) { updatePQVersionWithDB(db); });
}

void Contact::updatePQVersionWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET pq_version = ? WHERE id = ?", {bindValue(pqVersion)},
               QStringLiteral("Contact PQVersion fail"));
}

void Contact::updatePQKeyVersion() {
  records::inWriteQueue([this](Connection& db) { updatePQKeyVersionWithDB(db); });
}

void Contact::updatePQKeyVersionWithDB(Connection& db) {
  writeColumns(db, "UPDATE Contact SET pq_key_version = ? WHERE id = ?", {bindValue(pqKeyVersion)},
               QStringLiteral("Contact PQKeyVersion fail"));
}
