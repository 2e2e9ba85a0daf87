// The group row: reading and filling a record, the inserts, the full write, the refresh,
// equality and the dictionary forms.
#include "core/groups/GroupInfo.h"

#include <QJsonDocument>
#include <QJsonValue>

#include "core/database/DataBaseManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfoSupport.h"
#include "core/rooms/ChatRoomLastMessages.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"

using database::Connection;
using database::ResultSet;
using records::bindValue;
using namespace groupinfo;

namespace {

// The placeholders are positional: 43 columns, filled by insertValues as 4 leading values, the 21
// of sharedColumnValues and 18 trailing ones. A new column needs its name, its placeholder and its
// value at the same position. Some columns that setDataWithDBResult reads, such as
// draft_server_time and member_modify_time, are not inserted here.
const char kInsertSQL[] =
    "INSERT INTO GroupInfo (id, last_update_time, input_text, last_msg_id, group_name, member_list, favorite, "
    "last_announce_id, inviter, mute, show, status, photo_key, hash_id, no_read, receive_invite_time, sub_topic_time, "
    "new_invite, confirm_date, msg_delete_time, background_file_name, read_to_delete_second, burn_msg_switch, "
    "send_due_date, qr_code_token, keep_mute_millisecond, bot_ids, private_message_permission, illegalAlert, "
    "member_admin_level, background_key, chatroom_function_control, member_count, relation, type, anonymous_name, "
    "introduction, classification, switch_chat, disband_timestamp, encrypt_mode, main_chatroom_id, is_private) "
    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, "
    "?, ?, ?, ?, ?, ?, ?)";
// Writes 23 columns and takes the id as the 24th value. input_text and the 18 columns after
// qr_code_token in the insert are left out, so a changed draft, bot_ids, relation or member_count
// is not saved by update() and needs its own single-column write. In return, a full write from an
// older record cannot overwrite them.
const char kUpdateSQL[] =
    "UPDATE GroupInfo SET last_update_time = ?, last_msg_id = ?, group_name = ?, member_list = ?, favorite = ?, "
    "last_announce_id = ?, inviter = ?,  mute = ?, show = ?, status = ?, photo_key = ?, hash_id = ?, no_read = ?, "
    "receive_invite_time = ?, sub_topic_time = ?, new_invite = ?, confirm_date = ?, msg_delete_time = ?, "
    "background_file_name = ?, read_to_delete_second = ?, burn_msg_switch = ?, send_due_date = ?, qr_code_token = ? "
    "WHERE id = ?";
const char kListAllSQL[] = "SELECT * FROM GroupInfo WHERE id IS NOT NULL ORDER BY id";
const char kCreateModelsFailLog[] = "createModels -- create GroupInfo fail -- %@";

}  // namespace

namespace groupinfo {

QString text(const ResultSet& rs, const char* column) {
  return rs.stringForColumn(QString::fromLatin1(column));
}
qint64 number(const ResultSet& rs, const char* column) {
  return rs.longLongIntForColumn(QString::fromLatin1(column));
}
qint32 number32(const ResultSet& rs, const char* column) {
  return rs.intForColumn(QString::fromLatin1(column));
}
bool flag(const ResultSet& rs, const char* column) {
  return rs.boolForColumn(QString::fromLatin1(column));
}
// Keeps NULL apart from a stored 0, which number and number32 cannot do because they return plain
// integers.
std::optional<double> date(const ResultSet& rs, const char* column) {
  const QString name = QString::fromLatin1(column);
  if (rs.columnIsNull(name)) return std::nullopt;
  return rs.doubleForColumn(name);
}
QVariant bindFlag(bool value) {
  return value;
}

// Only marks the data as changed and tells no listener; that is the separate job of
// postContactDataUpdate. This is why the forms named for the next reload set these flags without
// posting.
void setAllReloadFlags() {
  DataBaseManager& manager = DataBaseManager::instance();
  manager.setChatRoomDataUpdate(true);
  manager.setContactDataUpdate(true);
  manager.setFavoriteContactDataUpdate(true);
}
void setChatListFlag() {
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}
void setContactFlag() {
  DataBaseManager::instance().setContactDataUpdate(true);
}
void setFavoriteFlag() {
  DataBaseManager::instance().setFavoriteContactDataUpdate(true);
}

void postContactDataUpdate() {
  platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification);
}

// Group 42 gives "chatroom#42". An absent id gives "chatroom#0", so records without an id share
// one key.
QString avatarCacheKey(std::optional<qint64> groupId) {
  return platform::stringWithFormat("chatroom#%lu", groupId.value_or(0));
}

}  // namespace groupinfo

// --- Derived answers ---

QString GroupInfo::getInputTextString() const {
  // With {"type":0,"text":"hi"} the answer is "hi"; a JSON array, or an object whose text is not a
  // string, gives null. Both null and "" count as empty, which the draft check in
  // setDataWithDBResult relies on.
  if (inputText.isEmpty()) return QStringLiteral("");
  const QJsonDocument document = MiscUtil::receiveJson(inputText);
  if (!document.isObject()) return QString();
  const QJsonValue value = document.object().value(QStringLiteral("text"));
  return value.isString() ? value.toString() : QString();
}

QString GroupInfo::avatarCacheKey() const {
  return groupinfo::avatarCacheKey(groupId);
}

// Compares group ids alone, so two records of one group are equal even when their other properties
// differ. A record without an id equals only itself.
bool GroupInfo::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* group = dynamic_cast<const GroupInfo*>(&other);
  if (!group || !groupId || !group->groupId) return false;
  return *groupId == *group->groupId;
}

// --- Filling ---

void GroupInfo::setDataWithDBResult(const ResultSet& rs) {
  // The query must return columns under these names, and rs must stand on a row. Integers go
  // straight into the optionals, so after a row read groupId or type holds a value even where the
  // column was NULL; only dates can come back absent. The member and bot caches are not touched,
  // so refilling a record that has built them calls for dropMemberCaches afterwards.
  groupId = number(rs, "id");
  lastReceiveMessageId = number(rs, "last_msg_id");
  lastUpdateTime = date(rs, "last_update_time");
  // Must be set before the draft check below, because getInputTextString parses this property and
  // not the row.
  inputText = text(rs, "input_text");
  // The draft time means something only while a draft is held.
  if (!getInputTextString().isEmpty())
    draftServerTime = date(rs, "draft_server_time").value_or(0.0);
  else
    draftServerTime.reset();
  groupName = text(rs, "group_name");
  inviter = text(rs, "inviter");
  memberList = text(rs, "member_list");
  favorite = flag(rs, "favorite");
  mute = flag(rs, "mute");
  switchChat = flag(rs, "switch_chat");
  confirmDate = date(rs, "confirm_date");
  photoKey = text(rs, "photo_key");
  joinStaus = number32(rs, "status");
  showInChatroomList = flag(rs, "show");
  lastReceiveAnnounceId = number(rs, "last_announce_id");
  keyVer = number(rs, "hash_id");
  encryptMode = text(rs, "encrypt_mode");
  noRead = flag(rs, "no_read");
  receiveInviteTime = date(rs, "receive_invite_time");
  subTopicTime = date(rs, "sub_topic_time");
  highlight = number32(rs, "new_invite");
  msgDeleteTime = number(rs, "msg_delete_time");
  readToDeleteTime = number(rs, "read_to_delete_second");
  burnMsgSwitch = flag(rs, "burn_msg_switch");
  sendToDeleteTime = number32(rs, "send_due_date");
  qrCodeToken = text(rs, "qr_code_token");
  bot_ids = text(rs, "bot_ids");
  keep_mute_millisecond = number(rs, "keep_mute_millisecond");
  private_message_permission = flag(rs, "private_message_permission");
  illegalAlert = number32(rs, "illegalAlert");
  member_admin_level = number32(rs, "member_admin_level");
  chatroom_function_control = number32(rs, "chatroom_function_control");
  memberCount = number32(rs, "member_count");
  relation = number32(rs, "relation");
  type = number32(rs, "type");
  anonymous_name = text(rs, "anonymous_name");
  introduction = text(rs, "introduction");
  classification = number32(rs, "classification");
  memberModifyTime = number(rs, "member_modify_time");
  official_group = number32(rs, "official_group");
  speaking_frequency = number32(rs, "speaking_frequency");
  ban_expired_time = number(rs, "ban_expired_time");
  last_send_msg_time = number32(rs, "last_send_msg_time");
  disbandTimestamp = number(rs, "disband_timestamp");
  // The wallpaper columns are read too: a row read and written back would otherwise lose them.
  bgFileName = text(rs, "background_file_name");
  backgroundKey = text(rs, "background_key");
  searchKey_ = groupName;
  // The photo comes from the media file manager's image cache, which this build does not keep.
  mainGroupId = number32(rs, "main_chatroom_id");
  isPrivateGroup = flag(rs, "is_private");
}

// Reads the same 24 keys that toDictionaryWithTemplate writes. Other properties keep the value
// they had: a new object filled this way still has relation 0, so isNotJoinGroup() answers true
// until relation is set. The result is true whatever the dictionary holds, so it does not tell a
// caller that keys were missing.
bool GroupInfo::initWithDictionary(const QVariantMap& dict) {
  using records::boolFrom;
  using records::longLongFrom;
  using records::textFrom;
  groupId = longLongFrom(dict, QStringLiteral("id"));
  inputText = textFrom(dict, QStringLiteral("input_text"));
  lastReceiveMessageId = longLongFrom(dict, QStringLiteral("last_msg_id"));
  memberList = textFrom(dict, QStringLiteral("member_list"));
  groupName = textFrom(dict, QStringLiteral("group_name"));
  favorite = boolFrom(dict, QStringLiteral("favorite"));
  showInChatroomList = boolFrom(dict, QStringLiteral("show"));
  lastReceiveAnnounceId = longLongFrom(dict, QStringLiteral("last_announce_id"));
  inviter = textFrom(dict, QStringLiteral("inviter"));
  mute = boolFrom(dict, QStringLiteral("mute"));
  joinStaus = longLongFrom(dict, QStringLiteral("status"));
  photoKey = textFrom(dict, QStringLiteral("photo_key"));
  keyVer = longLongFrom(dict, QStringLiteral("hash_id"));
  noRead = boolFrom(dict, QStringLiteral("no_read"));
  highlight = longLongFrom(dict, QStringLiteral("new_invite"));
  msgDeleteTime = longLongFrom(dict, QStringLiteral("msg_delete_time"));
  bgFileName = textFrom(dict, QStringLiteral("background_file_name"));
  lastUpdateTime = MiscUtil::dateFromMsObj(dict.value(QStringLiteral("last_update_time")));
  confirmDate = MiscUtil::dateFromMsObj(dict.value(QStringLiteral("confirm_date")));
  receiveInviteTime = MiscUtil::dateFromMsObj(dict.value(QStringLiteral("receive_invite_time")));
  subTopicTime = MiscUtil::dateFromMsObj(dict.value(QStringLiteral("sub_topic_time")));
  readToDeleteTime = longLongFrom(dict, QStringLiteral("read_to_delete_second"));
  burnMsgSwitch = boolFrom(dict, QStringLiteral("burn_msg_switch"));
  sendToDeleteTime = longLongFrom(dict, QStringLiteral("send_due_date"));
  searchKey_ = groupName;
  return true;
}

QVariantMap GroupInfo::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  auto put = [&dict](const char* key, const QVariant& value) {
    foundation::setObjectIfExist(dict, QString::fromLatin1(key), value);
  };
  // Dates leave as the text msStringFromDate makes, the counterpart of dateFromMsObj in
  // initWithDictionary. The row keeps them as plain doubles, so the two forms must not be mixed.
  auto putDate = [&put](const char* key, const std::optional<double>& value) {
    put(key, bindValue(MiscUtil::msStringFromDate(value)));
  };
  put("id", bindValue(groupId));
  put("input_text", bindValue(inputText));
  put("last_msg_id", bindValue(lastReceiveMessageId));
  put("member_list", bindValue(memberList));
  put("group_name", bindValue(groupName));
  put("favorite", favorite);
  put("show", showInChatroomList);
  put("last_announce_id", bindValue(lastReceiveAnnounceId));
  put("inviter", bindValue(inviter));
  put("mute", mute);
  put("status", bindValue(joinStaus));
  put("photo_key", bindValue(photoKey));
  put("hash_id", bindValue(keyVer));
  put("no_read", noRead);
  put("new_invite", bindValue(highlight));
  put("msg_delete_time", bindValue(msgDeleteTime));
  put("background_file_name", bindValue(bgFileName));
  putDate("last_update_time", lastUpdateTime);
  putDate("confirm_date", confirmDate);
  putDate("receive_invite_time", receiveInviteTime);
  putDate("sub_topic_time", subTopicTime);
  put("read_to_delete_second", bindValue(readToDeleteTime));
  put("burn_msg_switch", burnMsgSwitch);
  put("send_due_date", bindValue(sendToDeleteTime));
  records::mergeTemplate(dict, tmpl);
  return dict;
}

// --- Insert and full write ---

namespace {
// The columns from group_name to qr_code_token, in the order both the insert and the full
// write list them.
QVariantList sharedColumnValues(const GroupInfo& group) {
  // These 21 values must follow the column order of both statements. Swapping two of them leaves
  // the count right, so the statement would still run and put the values into each other's
  // columns.
  return {bindValue(group.groupName),
          bindValue(group.memberList),
          bindFlag(group.favorite),
          bindValue(group.lastReceiveAnnounceId),
          bindValue(group.inviter),
          bindFlag(group.mute),
          bindFlag(group.showInChatroomList),
          bindValue(group.joinStaus),
          bindValue(group.photoKey),
          bindValue(group.keyVer),
          bindFlag(group.noRead),
          bindValue(group.receiveInviteTime),
          bindValue(group.subTopicTime),
          bindValue(group.highlight),
          bindValue(group.confirmDate),
          bindValue(group.msgDeleteTime),
          bindValue(group.bgFileName),
          bindValue(group.readToDeleteTime),
          bindFlag(group.burnMsgSwitch),
          bindValue(group.sendToDeleteTime),
          bindValue(group.qrCodeToken)};
}
}  // namespace

// The id comes first here but last in updateValues, where it fills the WHERE clause. Absent
// optionals are bound as NULL, while member_admin_level and relation are plain integers and are
// stored with a number in each case.
QVariantList GroupInfo::insertValues() const {
  return QVariantList{bindValue(groupId), bindValue(lastUpdateTime), bindValue(inputText),
                      bindValue(lastReceiveMessageId)} +
         sharedColumnValues(*this) +
         QVariantList{bindValue(keep_mute_millisecond),
                      bindValue(bot_ids),
                      bindFlag(private_message_permission),
                      bindValue(illegalAlert),
                      QVariant::fromValue(member_admin_level),
                      bindValue(backgroundKey),
                      bindValue(chatroom_function_control),
                      bindValue(memberCount),
                      QVariant::fromValue(relation),
                      bindValue(type),
                      bindValue(anonymous_name),
                      bindValue(introduction),
                      bindValue(classification),
                      bindFlag(switchChat),
                      bindValue(disbandTimestamp),
                      bindValue(encryptMode),
                      bindValue(mainGroupId),
                      bindFlag(isPrivateGroup)};
}

// The order is 2 leading values, the 21 shared ones and the id, 24 in all. With no groupId the
// condition becomes id = NULL, which matches no row in SQL, so nothing is written.
QVariantList GroupInfo::updateValues() const {
  return QVariantList{bindValue(lastUpdateTime), bindValue(lastReceiveMessageId)} + sharedColumnValues(*this) +
         QVariantList{bindValue(groupId)};
}

// For callers already holding a handle. The reload flags are set even when the insert fails, so
// the returned value is the one sign of failure; no notification is posted.
bool GroupInfo::createNextReloadShowWithDB(Connection& db) {
  rooms::LastMessageHold::settle(db);
  const bool ok = db.executeUpdate(QString::fromLatin1(kInsertSQL), insertValues());
  setAllReloadFlags();
  return ok;
}

// The values are gathered inside the queued block. Capturing this is sound because the call blocks
// until the block has run, and for the same reason it must not be made from within the write
// queue.
bool GroupInfo::createNextReloadShow() {
  const bool ok = records::fromWriteQueue<bool>(
      [this](Connection& db) { return db.executeUpdate(QString::fromLatin1(kInsertSQL), insertValues()); }, false);
  setAllReloadFlags();
  return ok;
}

// Posts after the insert has returned, so a listener that reads the table again finds the new row.
// The notification goes out after a failed insert as well.
bool GroupInfo::create() {
  const bool ok = createNextReloadShow();
  postContactDataUpdate();
  return ok;
}

bool GroupInfo::createWithDB(Connection& db) {
  postContactDataUpdate();
  return createNextReloadShowWithDB(db);
}

// Changes an existing row only: an id the table does not hold is not inserted. It posts no
// notification, so a caller that wants the lists refreshed at once has to post it.
bool GroupInfo::updateWithDB(Connection& db) {
  rooms::LastMessageHold::settle(db);
  const bool ok = db.executeUpdate(QString::fromLatin1(kUpdateSQL), updateValues());
  setAllReloadFlags();
  return ok;
}

// The outcome of the write is not passed on; a caller that must know whether it worked needs
// updateWithDB.
void GroupInfo::updateNextTimeReload() {
  records::inWriteQueue([this](Connection& db) { db.executeUpdate(QString::fromLatin1(kUpdateSQL), updateValues()); });
  setAllReloadFlags();
}

void GroupInfo::update() {
  updateNextTimeReload();
  postContactDataUpdate();
}

// Running in the write queue places the read after the writes queued before it. If the row no
// longer exists the loop does not run and the properties stay as they were, but the caches are
// still dropped.
void GroupInfo::updateNewPropertyFromDB() {
  records::inWriteQueue([this](Connection& db) {
    rooms::LastMessageHold::settle(db);
    ResultSet rs = db.executeQuery(QString::fromLatin1(kReadByIdSQL), {bindValue(groupId)});
    while (rs.next()) {
      setDataWithDBResult(rs);
      // Comes after the row is taken in, because the count is made from this record's fresh
      // properties.
      badge = groupinfo::unreadCountWithAlbums(*this, db);
      // Keeps the markers -1 (no message) and -2 (creation not complete) from being looked up as
      // message ids.
      if (lastReceiveMessageId && static_cast<qint32>(*lastReceiveMessageId) >= 0)
        groupinfo::fillLastMessage(*this, db, /*repair=*/false);
      haveExpiredMessages = groupinfo::haveExpiredMessages(*this, db);
    }
    rs.close();
  });
  // The lists may have been built from the previous member_list and bot_ids, so they go once the
  // new texts are in.
  dropMemberCaches();
}

// The caches are made absent, not empty: an empty list counts as built, so hasMemberContacts would
// stay true and whenRead would answer with no members instead of reading them. They go together
// because they derive from the same two texts.
void GroupInfo::dropMemberCaches() {
  memberContactArray.reset();
  memberContactDict_.reset();
  botContactArray.reset();
  memberListDict.reset();
  botListDict.reset();
}

// --- Dictionary and bulk forms ---

QList<GroupInfoPtr> GroupInfo::listAll() {
  QList<GroupInfoPtr> list;
  records::inReadPool([&list](Connection& db) {
    ResultSet rs = db.executeQuery(QString::fromLatin1(kListAllSQL));
    while (rs.next()) {
      auto group = std::make_shared<GroupInfo>();
      group->setDataWithDBResult(rs);
      // Groups whose creation is not complete are left out before the unread count and message
      // queries. Rows with last_msg_id 7, -1 and -2 give two groups: the first with its message,
      // the second with lastMessage unset.
      if (group->lastReceiveMessageId.value_or(0) == -2) continue;
      group->badge = groupinfo::unreadCountWithAlbums(*group, db);
      if (group->lastReceiveMessageId && *group->lastReceiveMessageId > 0)
        group->lastMessage = groupinfo::readShownMessage(*group->lastReceiveMessageId, db);
      list.append(group);
    }
    rs.close();
  });
  return list;
}

// Built on listAll, so groups with last_msg_id -2 are missing here too, and the unread counts and
// last messages are read although the dictionaries do not carry them.
QList<QVariantMap> GroupInfo::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QList<QVariantMap> list;
  for (const GroupInfoPtr& group : listAll()) list.append(group->toDictionaryWithTemplate(tmpl));
  return list;
}

// A failed insert is logged with its group id, or 0 when it has none, and is not reported to the
// caller. The flags and the notification follow once after the whole batch, not per group, and
// also for an empty list.
void GroupInfo::createModels(const QList<GroupInfoPtr>& groups) {
  records::createEachInOwnTransaction(
      groups.size(),
      [&](Connection& db, qsizetype i) {
        return db.executeUpdate(QString::fromLatin1(kInsertSQL), groups.at(i)->insertValues());
      },
      [&](qsizetype i) { DLogError(kCreateModelsFailLog, QString::number(groups.at(i)->groupId.value_or(0))); });
  setAllReloadFlags();
  postContactDataUpdate();
}
