/*
 * Stores, loads, changes and removes single rows of table Message through SQL constants with
 * positional placeholders. A write binds the record's current fields, either on a handle the
 * caller passes or inside the write queue; a lookup runs a SELECT and fills a new record from the
 * row found. Removal is the longest path: the payload's files are found from the stored row and
 * deleted, the text in memory is replaced with filler, the row is rewritten or deleted, and the
 * room's last message is refreshed. That order matters, because the file step needs the row still
 * shown and the record still holding its original kind.
 */
#include "core/database/records/Chat.h"

#include <QDebug>
#include <QJsonArray>
#include <QStringList>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/MessagePayload.h"
#include "core/database/records/MessageTable.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/StringUtil.h"
#include "core/rooms/AlbumMedia.h"
#include "platform/Format.h"

namespace {
using records::bindValue;

// There are 27 columns and 27 placeholders, filled by position from the list in createWithDB. A
// new column needs its name, its question mark and its value added at the same position in all
// three places.
const char kInsertSQL[] =
    "INSERT INTO Message (status, read_count, owner, msg, chat_room_id, time, msg_type, duedate, tr_id, show, tr_time, "
    "hash_type, hash_id, hash_content_key, from_device, send_time, edited, global_id, server_time, "
    "read_to_delete_second, burn_time, from_uuid, play_status, feedback_record, note_type, "
    "unique_id,topic_sequence_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?)";
// Takes 23 column values and then the row id. The columns left out keep what the row holds, so a
// record loaded earlier cannot overwrite a newer reaction summary through this statement.
const char kUpdateSQL[] =
    "UPDATE Message SET status = ?, read_count = ?, owner = ?, msg = ?, chat_room_id = ?, time = ?, msg_type = ?, "
    "duedate = ?, tr_id = ?, show = ?, tr_time = ?, hash_type = ?, hash_id = ?, hash_content_key = ?, from_device = ?, "
    "send_time = ?, edited = ?, global_id = ?, server_time = ?, read_to_delete_second = ?, burn_time = ?, "
    "from_uuid = ?, play_status = ? WHERE id = ?";

// The narrow updates below write only the columns they name, so a record that is stale in its
// other fields leaves those columns of the row alone.
const char kUpdateReadCountSQL[] = "UPDATE Message SET read_count = ? WHERE id = ?";
const char kUpdateReadCountAndDuedateSQL[] = "UPDATE Message SET read_count = ?, duedate = ? WHERE id = ?";
const char kUpdateTimeSQL[] = "UPDATE Message SET time = ? WHERE id = ?";
const char kUpdateReadToDeleteTimeSQL[] = "UPDATE Message SET read_to_delete_second = ? WHERE id = ?";
const char kUpdateSendStatusSQL[] = "UPDATE Message SET status = ? WHERE id = ?";
const char kUpdateSendStatusAndTextSQL[] = "UPDATE Message SET status = ?, msg = ? WHERE id = ?";
const char kUpdateSendStatusAndTextAndShowSQL[] = "UPDATE Message SET status = ?, msg = ?, show = ? WHERE id = ?";
const char kUpdateSendStatusAndShowSQL[] = "UPDATE Message SET status = ?, show = ? WHERE id = ?";
const char kUpdateSendStatusAndTimeSQL[] = "UPDATE Message SET status = ?, time = ? WHERE id = ?";
const char kUpdateTextSQL[] = "UPDATE Message SET msg = ? WHERE id = ?";
const char kUpdateMsgTypeSQL[] = "UPDATE Message SET msg_type = ? WHERE id = ?";
const char kUpdateMsgTypeAndTextAndShowSQL[] = "UPDATE Message SET msg_type = ?, msg = ?, show = ? WHERE id = ?";
const char kUpdateMsgTypeTextShowStatusKeySQL[] =
    "UPDATE Message SET msg_type = ?, msg = ?, show = ?, status = ?, hash_content_key = ? WHERE id = ?";
const char kUpdateGlobalIdSQL[] = "UPDATE Message SET global_id = ? WHERE id = ?";
const char kUpdateUniqueIdSQL[] = "UPDATE Message SET unique_id = ? WHERE id = ?";
const char kUpdateServerTimeSQL[] = "UPDATE Message SET server_time = ? WHERE id = ?";
const char kUpdateGlobalIdAndServerTimeSQL[] = "UPDATE Message SET global_id = ?, server_time = ? WHERE id = ?";
const char kUpdateDuedateSQL[] = "UPDATE Message SET duedate = ? WHERE id = ?";
// burn_time comes before duedate here, the reverse of the order in the names of the methods that
// use it. Both methods therefore bind burnTime first.
const char kUpdateDuedateAndBurnTimeSQL[] = "UPDATE Message SET burn_time = ?, duedate = ? WHERE id = ?";
const char kUpdatePlayStatusSQL[] = "UPDATE Message SET play_status = ? WHERE id = ?";
const char kUpdateNoteTypeSQL[] = "UPDATE Message SET note_type = ? WHERE id = ?";

const char kScrubBeforeDeleteSQL[] = "UPDATE Message SET owner =?, msg = ? WHERE id=?";
const char kDeleteSQL[] = "DELETE FROM Message WHERE id=?";
// A row whose time is NULL is not deleted, since a comparison with NULL is not true in SQL.
const char kDeleteOldRemovedSQL[] = "DELETE FROM Message WHERE (msg_type=? OR msg_type=?) AND time<?";
// Takes only rows still marked as shown, so a row whose show has been set to 0 is not picked up
// again on the next run.
const char kReadOldReadRemovedSQL[] =
    "SELECT id, msg, msg_type, show FROM Message WHERE (msg_type=? OR msg_type=?) AND read_count>0 AND duedate<? AND "
    "show=1";
const char kInsertCallKeySQL[] = "INSERT INTO RTCCallKey (key, save_time) VALUES(?, ?)";

// A row with a NULL hash_type does not match either: NULL<>4 yields NULL, not true.
const char kCheckTridExistSQL[] = "SELECT id FROM Message WHERE tr_id=? AND owner=? AND tr_time=? AND hash_type<>?";
const char kCheckTypeExistSQL[] = "SELECT id FROM Message WHERE msg_type=? AND owner=? AND tr_time=?";
const char kCheckCallKeySQL[] = "SELECT key FROM RTCCallKey WHERE key=?";
const char kCallHistorySQL[] = "SELECT * FROM Message WHERE hash_content_key = ? AND msg_type = ?";
const char kReadEvenHideSQL[] = "SELECT * FROM Message WHERE id=?";
const char kStoredMessageTypeSQL[] = "SELECT msg_type FROM Message WHERE id=?";
const char kReadSQL[] = "SELECT * FROM Message WHERE id=? AND show=1";
const char kReadTimeSQL[] = "SELECT * FROM Message WHERE id=? AND show=1 AND time = ?";
// Has no condition on show, so hidden rows are found as well, unlike the two statements after it,
// which ask for show=1.
const char kReadTridSenderSQL[] = "SELECT * FROM Message WHERE tr_id=? AND owner = ? AND from_device = ?";
const char kReadTridSQL[] = "SELECT * FROM Message WHERE tr_id=? AND show=1 AND from_device = ?";
const char kReadTridTimeSQL[] = "SELECT * FROM Message WHERE tr_id=? AND show=1 AND time = ? AND from_device = ?";
const char kReadTridTrTimeSenderSQL[] = "SELECT * FROM Message WHERE tr_id = ? AND tr_time = ? AND owner = ?";
const char kReadGlobalIdSQL[] = "SELECT * FROM Message WHERE global_id = ?";
const char kReadGlobalIdShowSQL[] = "SELECT * FROM Message WHERE global_id = ? AND show = ?";
const char kReadUniqueIdSQL[] = "SELECT * FROM Message WHERE unique_id = ?";
const char kReadUniqueIdShowSQL[] = "SELECT * FROM Message WHERE unique_id = ? AND show = ?";

constexpr int kUpdateTypeHiddenOrDeleted = 2;  // MSG_UPDATE_TYPE
constexpr int kHashTypeLeftOutOfTridCheck = 4;
// 30 * 24 * 3600 = 2592000.
constexpr double kRemovedRowsKeptSeconds = 2592000;  // 30 days
// One day, 24 * 3600 seconds.
constexpr double kReadRemovedRowsShownSeconds = 86400;

using messagetable::networkNow;

// The runners the group record uses too (MessagePayload.h).
using messagestore::dateColumn;
using messagestore::exists;
using messagestore::run;
using messagestore::runInWriteQueue;

// Supplies the shared lookup with the factory for the record type, so the result is a new Chat and
// never one that a caller already holds.
ChatPtr lookup(database::Connection& db, const QString& sql, const QVariantList& values) {
  return messagestore::lookup<ChatPtr>(db, sql, values, [] { return std::make_shared<Chat>(); });
}
ChatPtr lookupInPool(const char* sql, const QVariantList& values) {
  return records::fromReadPool<ChatPtr>([&](database::Connection& db) { return lookup(db, sql, values); });
}

// Turns a caller's flag into the 0 or 1 that the show column is compared with: 5 becomes 1 and 0
// stays 0. An empty optional would also give 0, which is why the callers pick the statement
// without a show condition before they get here.
QVariant showFilter(std::optional<int> show) {
  return (show && *show != 0) ? 1 : 0;
}

// The file names of the web pages a bot's button bar opens.
QStringList buttonFileNames(const QJsonObject& payload) {
  QStringList names;
  const QJsonValue markup = payload.value(QStringLiteral("reply_markup"));
  // An absent key gives an undefined value, which is not an object, so a payload without a button
  // bar ends here with an empty list.
  if (!markup.isObject()) return names;
  const QJsonObject bar = markup.toObject();
  if (bar.value(QStringLiteral("type")).toString() != QStringLiteral("button")) return names;
  const QJsonValue actions = bar.value(QStringLiteral("actions"));
  if (!actions.isArray()) return names;
  for (const QJsonValue& action : actions.toArray()) {
    const QJsonObject item = action.toObject();
    // Actions of other types name no page file and are passed over; the loop goes on, so one bar
    // can yield several names.
    if (item.value(QStringLiteral("type")).toString() != QStringLiteral("open_web")) continue;
    if (item.contains(QStringLiteral("data_file_name")))
      names.append(item.value(QStringLiteral("data_file_name")).toString());
  }
  return names;
}

// The files a stored row's payload names for the record's kind: a text's button pages, else the
// media files (a video's original under "oirPath"). Each success is logged with the file's path.
void deleteFilesOf(const Chat& record, const ChatPtr& stored) {
  // The payload comes from the stored row but the kind from the record in memory. A caller that
  // changes messageType first would make this look for the wrong names. An unset kind is passed on
  // as -1.
  if (!stored) return;
  const std::optional<QJsonObject> payload = stored->txtDict();
  if (!payload) return;
  messagepayload::deleteMediaFiles(Chat::payloadFileNames(*payload, record.messageType.value_or(-1)));
}

// Lets deleteFile and deleteFileWithDB skip reading the row for kinds outside this list. Text is
// in it because of the pages its button bar can name.
bool kindHasFiles(std::optional<int> kind) {
  return messagepayload::kindIn(kind, {Chat::kTypeText, Chat::kTypeImage, Chat::kTypeVoice, Chat::kTypeVideo,
                                       Chat::kTypeFile, foundation::kTypeStatusNotice});
}
}  // namespace

QStringList Chat::payloadFileNames(const QJsonObject& payload, int kind) {
  return kind == kTypeText ? buttonFileNames(payload)
                           : messagepayload::mediaFileNames(payload, kind, QStringLiteral("oirPath"));
}

// The members are listed by hand, so a new field is lost in copies until it is added here. The
// copy keeps chatId_ and therefore stands for the same row: an update on it writes to that row.
// The medias list is copied, but its pointers lead to the same AlbumMedia objects.
Chat::Chat(const Chat& other)
    : MessageProtocol(other),
      tr_id(other.tr_id),
      tr_time(other.tr_time),
      hash_type(other.hash_type),
      hashID(other.hashID),
      hashContentKey(other.hashContentKey),
      send_time(other.send_time),
      edited(other.edited),
      readToDeleteTime(other.readToDeleteTime),
      burnTime(other.burnTime),
      fromUUID(other.fromUUID),
      playStatus(other.playStatus),
      note_type(other.note_type),
      unique_id(other.unique_id),
      transportedSecurely(other.transportedSecurely),
      medias(other.medias),
      chatId_(other.chatId_) {
  // The base class copy has just taken this value over, so it has to be cleared explicitly.
  topicSequenceId.reset();
  // Reads through the accessor, not the raw member, so the copy holds the summary as the other
  // record presents it for its kind.
  feedbackRecord_ = other.feedback_record();
}

ChatPtr Chat::copy() const {
  return std::make_shared<Chat>(*this);
}

// Differing global ids do not settle the question: records with global ids 7 and 9 but the same
// row id 3 are still equal. Two separate records with neither id set are unequal, and a record of
// another class never matches because the cast fails.
bool Chat::isEqual(const MessageProtocol& other) const {
  if (this == &other) return true;
  const auto* chat = dynamic_cast<const Chat*>(&other);
  if (!chat) return false;
  if (chat->global_id && global_id && *global_id != 0 && *chat->global_id == *global_id) return true;
  return chat->chatId_ && chatId_ && *chat->chatId_ == *chatId_;
}

QString Chat::uploadFileReuseKey() const {
  if (!chatId_ || !chatroomId) return QString("");
  return platform::stringWithFormat("%d-%d", *chatId_, *chatroomId);
}

QString Chat::feedback_record() const {
  // The kind is an input, so changing messageType can change the answer although the stored text
  // is the same.
  return messagepayload::feedbackRecord(messageType, feedbackRecord_);
}

// Numbers are set even where the column is NULL. After loading, such a field holds 0 instead of
// being empty, and a later updateWithDB writes that 0 back.
void Chat::setDataWithDBResult(const database::ResultSet& rs) {
  chatId_ = rs.longLongIntForColumn(QStringLiteral("id"));
  tr_id = rs.longLongIntForColumn(QStringLiteral("tr_id"));
  hash_type = rs.longLongIntForColumn(QStringLiteral("hash_type"));
  hashID = rs.longLongIntForColumn(QStringLiteral("hash_id"));
  readToDeleteTime = rs.longLongIntForColumn(QStringLiteral("read_to_delete_second"));
  // 0 means that no global id has been given. Keeping it empty in memory makes a later write bind
  // NULL instead of 0.
  const qint64 globalId = rs.longLongIntForColumn(QStringLiteral("global_id"));
  global_id = globalId != 0 ? std::optional<qint64>(globalId) : std::nullopt;
  const qint64 sequenceId = rs.longLongIntForColumn(QStringLiteral("topic_sequence_id"));
  topicSequenceId = sequenceId != 0 ? std::optional<qint64>(sequenceId) : std::nullopt;

  chatroomId = rs.intForColumn(QStringLiteral("chat_room_id"));
  readCount = rs.intForColumn(QStringLiteral("read_count"));
  sendStatus = rs.intForColumn(QStringLiteral("status"));
  messageType = rs.intForColumn(QStringLiteral("msg_type"));
  show = rs.intForColumn(QStringLiteral("show"));
  fromDevice = rs.intForColumn(QStringLiteral("from_device"));
  edited = rs.intForColumn(QStringLiteral("edited"));
  playStatus = rs.intForColumn(QStringLiteral("play_status"));
  note_type = rs.intForColumn(QStringLiteral("note_type"));

  time = dateColumn(rs, QStringLiteral("time"));
  dueDate = dateColumn(rs, QStringLiteral("duedate"));
  tr_time = dateColumn(rs, QStringLiteral("tr_time"));
  send_time = dateColumn(rs, QStringLiteral("send_time"));
  server_time = dateColumn(rs, QStringLiteral("server_time"));
  burnTime = dateColumn(rs, QStringLiteral("burn_time"));

  sender = rs.stringForColumn(QStringLiteral("owner"));
  setText(rs.stringForColumn(QStringLiteral("msg")));
  hashContentKey = rs.stringForColumn(QStringLiteral("hash_content_key"));
  fromUUID = rs.stringForColumn(QStringLiteral("from_uuid"));
  // The raw column goes into the member; the conversion of older forms happens in
  // feedback_record() when the value is asked for.
  feedbackRecord_ = rs.stringForColumn(QStringLiteral("feedback_record"));
  unique_id = rs.stringForColumn(QStringLiteral("unique_id"));
}

// --- Insert and whole-row update ---

bool Chat::createWithDB(database::Connection& db) {
  // Made once: a page of received messages inserts one row after another.
  static const QString insertSql = QString::fromLatin1(kInsertSQL);
  // The values must follow the column order of kInsertSQL exactly, since nothing but the position
  // ties a value to its column. The reaction summary is written in the form the accessor returns,
  // not as the raw member.
  const bool ok = db.executeUpdate(
      insertSql,
      {bindValue(sendStatus), bindValue(readCount),      bindValue(sender),         bindValue(text()),
       bindValue(chatroomId), bindValue(time),           bindValue(messageType),    bindValue(dueDate),
       bindValue(tr_id),      bindValue(show),           bindValue(tr_time),        bindValue(hash_type),
       bindValue(hashID),     bindValue(hashContentKey), bindValue(fromDevice),     bindValue(send_time),
       bindValue(edited),     bindValue(global_id),      bindValue(server_time),    bindValue(readToDeleteTime),
       bindValue(burnTime),   bindValue(fromUUID),       bindValue(playStatus),     bindValue(feedback_record()),
       bindValue(note_type),  bindValue(unique_id),      bindValue(topicSequenceId)});
  // Has to be read on the same connection before another insert runs there, as that would replace
  // the value. From here on the one-statement updates can find the row.
  if (ok) chatId_ = db.lastInsertRowId();
  return ok;
}

bool Chat::create() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return createWithDB(db); }, false);
}

// Without a chatId_ the id is bound as NULL, and "id = NULL" matches no row. An UPDATE that
// matches nothing is not an SQL error, so success does not prove that a row was changed.
bool Chat::updateWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(
      QString::fromLatin1(kUpdateSQL),
      {bindValue(sendStatus), bindValue(readCount),      bindValue(sender),      bindValue(text()),
       bindValue(chatroomId), bindValue(time),           bindValue(messageType), bindValue(dueDate),
       bindValue(tr_id),      bindValue(show),           bindValue(tr_time),     bindValue(hash_type),
       bindValue(hashID),     bindValue(hashContentKey), bindValue(fromDevice),  bindValue(send_time),
       bindValue(edited),     bindValue(global_id),      bindValue(server_time), bindValue(readToDeleteTime),
       bindValue(burnTime),   bindValue(fromUUID),       bindValue(playStatus),  bindValue(chatId_)});
  // The console only, as the other clients report it.
  qDebug().noquote() << platform::stringWithFormat("update %@", records::outcomeText(ok));
  return ok;
}

void Chat::update() {
  records::updateInWriteQueue(QStringLiteral("Message"), [this](database::Connection& db) { return updateWithDB(db); });
}

// --- One-statement updates ---

void Chat::updateReadCount() {
  // This and the methods below write what the fields hold at the moment of the call, so the caller
  // sets the field first. The values follow the question marks of the statement, with the row id
  // last. A record that was never inserted has no id and changes no row.
  runInWriteQueue(kUpdateReadCountSQL, {bindValue(readCount), bindValue(chatId_)});
}
void Chat::updateReadCountWithDB(database::Connection& db) {
  run(db, kUpdateReadCountSQL, {bindValue(readCount), bindValue(chatId_)});
}
void Chat::updateReadCountAndDudeDate() {
  runInWriteQueue(kUpdateReadCountAndDuedateSQL, {bindValue(readCount), bindValue(dueDate), bindValue(chatId_)});
  // Raised after the write has run, so code that reacts to the flag can read the new count. It is
  // raised whatever the outcome of the write.
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}
void Chat::updateTime() {
  runInWriteQueue(kUpdateTimeSQL, {bindValue(time), bindValue(chatId_)});
}
void Chat::updateReadToDeleteTime() {
  runInWriteQueue(kUpdateReadToDeleteTimeSQL, {bindValue(readToDeleteTime), bindValue(chatId_)});
}
void Chat::updateSendStatus() {
  runInWriteQueue(kUpdateSendStatusSQL, {bindValue(sendStatus), bindValue(chatId_)});
}
void Chat::updateSendStatusWithDB(database::Connection& db) {
  run(db, kUpdateSendStatusSQL, {bindValue(sendStatus), bindValue(chatId_)});
}
void Chat::updateSendStatusAndText() {
  runInWriteQueue(kUpdateSendStatusAndTextSQL, {bindValue(sendStatus), bindValue(text()), bindValue(chatId_)});
}
void Chat::updateSendStatusAndTextWithDB(database::Connection& db) {
  run(db, kUpdateSendStatusAndTextSQL, {bindValue(sendStatus), bindValue(text()), bindValue(chatId_)});
}
void Chat::updateSendStatusAndTextAndShow() {
  runInWriteQueue(kUpdateSendStatusAndTextAndShowSQL,
                  {bindValue(sendStatus), bindValue(text()), bindValue(show), bindValue(chatId_)});
}
void Chat::updateSendStatusAndTextAndShowWithDB(database::Connection& db) {
  run(db, kUpdateSendStatusAndTextAndShowSQL,
      {bindValue(sendStatus), bindValue(text()), bindValue(show), bindValue(chatId_)});
}
void Chat::updateSendStatusAndShowWithDB(database::Connection& db) {
  run(db, kUpdateSendStatusAndShowSQL, {bindValue(sendStatus), bindValue(show), bindValue(chatId_)});
}
void Chat::updateSendStatusAndTime() {
  runInWriteQueue(kUpdateSendStatusAndTimeSQL, {bindValue(sendStatus), bindValue(time), bindValue(chatId_)});
}
void Chat::updateText() {
  runInWriteQueue(kUpdateTextSQL, {bindValue(text()), bindValue(chatId_)});
}
void Chat::updateTextWithDB(database::Connection& db) {
  run(db, kUpdateTextSQL, {bindValue(text()), bindValue(chatId_)});
}
void Chat::updateMsgType() {
  runInWriteQueue(kUpdateMsgTypeSQL, {bindValue(messageType), bindValue(chatId_)});
}
void Chat::updateMsgTypeAndTextAndShow() {
  runInWriteQueue(kUpdateMsgTypeAndTextAndShowSQL,
                  {bindValue(messageType), bindValue(text()), bindValue(show), bindValue(chatId_)});
}
void Chat::updateMsgTypeAndTextAndShowWithDB(database::Connection& db) {
  run(db, kUpdateMsgTypeAndTextAndShowSQL,
      {bindValue(messageType), bindValue(text()), bindValue(show), bindValue(chatId_)});
}
void Chat::updateMsgTypeAndTextAndShowAndSendStatusAndHashContentKeyWithDB(database::Connection& db) {
  // One statement for all five columns, so a reader never sees the new kind beside the old text or
  // key.
  run(db, kUpdateMsgTypeTextShowStatusKeySQL,
      {bindValue(messageType), bindValue(text()), bindValue(show), bindValue(sendStatus), bindValue(hashContentKey),
       bindValue(chatId_)});
}
void Chat::updateGlobalId() {
  runInWriteQueue(kUpdateGlobalIdSQL, {bindValue(global_id), bindValue(chatId_)});
}
void Chat::updateUniqueId(database::Connection& db) {
  run(db, kUpdateUniqueIdSQL, {bindValue(unique_id), bindValue(chatId_)});
}
void Chat::updateServerTime() {
  runInWriteQueue(kUpdateServerTimeSQL, {bindValue(server_time), bindValue(chatId_)});
}
void Chat::updateServerTimeWithDB(database::Connection& db) {
  run(db, kUpdateServerTimeSQL, {bindValue(server_time), bindValue(chatId_)});
}
void Chat::updateGlobalIdAndServerTime() {
  runInWriteQueue(kUpdateGlobalIdAndServerTimeSQL, {bindValue(global_id), bindValue(server_time), bindValue(chatId_)});
}
void Chat::updateGlobalIdAndServerTimeWithDB(database::Connection& db) {
  run(db, kUpdateGlobalIdAndServerTimeSQL, {bindValue(global_id), bindValue(server_time), bindValue(chatId_)});
}
void Chat::updateDuedateWithDB(database::Connection& db) {
  run(db, kUpdateDuedateSQL, {bindValue(dueDate), bindValue(chatId_)});
}
void Chat::updateDuedateAndBurnTime() {
  // burnTime goes first to match the statement; swapping the two would store the due date as the
  // burn time.
  runInWriteQueue(kUpdateDuedateAndBurnTimeSQL, {bindValue(burnTime), bindValue(dueDate), bindValue(chatId_)});
}
void Chat::updateDuedateAndBurnTimeWithDB(database::Connection& db) {
  run(db, kUpdateDuedateAndBurnTimeSQL, {bindValue(burnTime), bindValue(dueDate), bindValue(chatId_)});
}
void Chat::updatePlayStatus() {
  runInWriteQueue(kUpdatePlayStatusSQL, {bindValue(playStatus), bindValue(chatId_)});
}
void Chat::updateNoteType() {
  runInWriteQueue(kUpdateNoteTypeSQL, {bindValue(note_type), bindValue(chatId_)});
}

void Chat::updateDuedateByAddingTimeInterval(double seconds) {
  // Counted from the network time at the call, not from an earlier due date: with now at 1000 and
  // 30 seconds the result is 1030, whatever dueDate held before.
  dueDate = networkNow() + seconds;
  bool ok = false;
  records::inWriteQueue([&](database::Connection& db) {
    // ok starts as false, so a block that did not run is logged as a failure too.
    ok = db.executeUpdate(QString::fromLatin1(kUpdateDuedateSQL), {bindValue(dueDate), bindValue(chatId_)});
  });
  if (!ok) DLogDebug("Chat updateDuedateByAddingTimeInterval fail");
  // Handed over even when the write failed: the deletion at the due date still has to happen.
  std::shared_ptr<MessageProtocol> self = selfPointer();
  // When selfPointer() gives nothing, a copy is handed over so that the hook still gets an object
  // with shared ownership. dueDate is already set at this point, which the hook relies on.
  MessageHooks::autoDelete_AddDuedateMessage(self ? self : copy());
}

// --- Removal ---

void Chat::hideNoNotify() {
  show = 0;
  // Must run before the kind changes and before the row is written. deleteFile checks messageType
  // against the kinds with files, and it reads the row through a lookup that finds only shown
  // rows. Setting show in memory beforehand does no harm, because the stored row still has its old
  // value.
  clear();
  messageType = kTypeHidden;
  updateMsgTypeAndTextAndShow();
  // Comes after the write so that the search for a new last message meets the row as already
  // hidden.
  updateChatRoomLastMessageid();
}

void Chat::hideNoNotifyWithDB(database::Connection& db) {
  show = 0;
  // The same order as in hideNoNotify, with all steps on the caller's handle, since the forms
  // without a handle must not run inside the write queue.
  clearWithDB(db);
  messageType = kTypeHidden;
  updateMsgTypeAndTextAndShowWithDB(db);
  updateChatRoomLastMessageidWithDB(db);
}

void Chat::hide() {
  hideNoNotify();
  std::shared_ptr<MessageProtocol> self = selfPointer();
  // Sent after the writes, so a receiver that reads the row finds it hidden. The record passed on
  // already has kind kTypeHidden and filler text but keeps its chatId_.
  MessageHooks::postMessageUpdateNotification(self ? self : copy(), kUpdateTypeHiddenOrDeleted);
}

bool Chat::deleteNoNotifyWithDB(database::Connection& db) {
  DLogDebug("deleteNoNotify %@", chatId_.value_or(0));
  // Has to come before the scrub below: it reads the file names from the stored payload, and it
  // puts the filler into text(), which the scrub then writes over the row's content.
  clearWithDB(db);
  // Author and content are overwritten first so that their bytes do not linger in freed pages.
  run(db, kScrubBeforeDeleteSQL, {QString(""), bindValue(text()), bindValue(chatId_)});
  // Only the outcome of this statement is returned. The room's last message is refreshed in either
  // case.
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {bindValue(chatId_)});
  updateChatRoomLastMessageidWithDB(db);
  return ok;
}

bool Chat::deleteWithDB(database::Connection& db) {
  return deleteNoNotifyWithDB(db);
}

void Chat::deleteNoNotify() {
  DLogDebug("deleteNoNotify %@", chatId_.value_or(0));
  // The files go too: once the row is gone nothing names them any more.
  clear();
  // Scrub and delete share one block. clear() stays before it because its file lookup uses the
  // read pool, and the refresh of the last message follows outside because it takes the write
  // queue itself.
  records::inWriteQueue([this](database::Connection& db) {
    run(db, kScrubBeforeDeleteSQL, {QString(""), bindValue(text()), bindValue(chatId_)});
    run(db, kDeleteSQL, {bindValue(chatId_)});
  });
  updateChatRoomLastMessageid();
}

void Chat::deleteRecord() {
  deleteNoNotify();
  std::shared_ptr<MessageProtocol> self = selfPointer();
  // The row is gone by now, but the record keeps its chatId_, by which a receiver can tell which
  // message to drop.
  MessageHooks::postMessageUpdateNotification(self ? self : copy(), kUpdateTypeHiddenOrDeleted);
}

void Chat::clear() {
  deleteFile();
  clearText();
}

void Chat::clearWithDB(database::Connection& db) {
  deleteFileWithDB(db);
  clearText();
}

// Changes the record only; the callers write the result. A text of 5 characters becomes the first
// 5 characters of the filler, while one longer than the filler becomes the whole filler and so
// gets shorter.
void Chat::clearText() {
  const QString old = text();
  if (old.isEmpty()) return;
  const QString filler = foundation::maxRandomString();
  setText(old.size() < filler.size() ? filler.left(old.size()) : filler);
}

void Chat::deleteFile() {
  // A record without a row id was not stored, so there is no payload to read file names from.
  if (!kindHasFiles(messageType) || !chatId_) return;
  // read() finds shown rows only, so for a row that is already hidden this deletes nothing.
  deleteFilesOf(*this, read(*chatId_));
}

void Chat::deleteFileWithDB(database::Connection& db) {
  if (!kindHasFiles(messageType) || !chatId_) return;
  // Reads on the caller's handle, so it sees what the same block has already written. A caller
  // that has overwritten the row's msg or show before this point loses the file names.
  deleteFilesOf(*this, read(*chatId_, db));
}

void Chat::deleteOverOneMounthExpriedAndDeletedMessagesWithDB(database::Connection& db) {
  // The age is measured by the message's time, not by when it was removed. With now at 10000000
  // the limit is 7408000, and removed rows with an earlier time go.
  run(db, kDeleteOldRemovedSQL, {kTypeHidden, kTypeRemovedByTimer, networkNow() - kRemovedRowsKeptSeconds});
}

bool Chat::hideReadedAndDeletedMessagesWithDB(database::Connection& db) {
  // Unlike the 30-day clean-up, this measures by duedate and needs a read_count above 0. With now
  // at 1000000, rows due before 913600 are taken.
  return messagetable::hideReadRemoved<Chat>(
      db, QString::fromLatin1(kReadOldReadRemovedSQL),
      {kTypeHidden, kTypeRemovedByTimer, networkNow() - kReadRemovedRowsShownSeconds});
}

bool Chat::insertRTCCallKeyWithDB(database::Connection& db) {
  // An unset messageType also differs from kTypeCall, so such a record is turned away here before
  // the table is touched.
  if (hashContentKey.isNull() || messageType != kTypeCall) return false;
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kInsertCallKeySQL), {bindValue(hashContentKey), bindValue(time)});
  if (!ok) DLogDebug("Chat updateRTCCallKey fail");
  return ok;
}

// --- Existence checks and call history ---

bool Chat::checkMsgExist(double trTime, qint64 trId, const QString& owner) {
  return records::fromReadPool<bool>([&](database::Connection& db) {
    // trTime is compared for exact equality, so it must be the same double that was stored,
    // without rounding or a change of unit.
    return exists(db, kCheckTridExistSQL, {trId, bindValue(owner), trTime, kHashTypeLeftOutOfTridCheck});
  });
}

// Differs from the overload above only in the type of the second argument: a qint64 is taken as a
// transfer id, an int as a message kind. Passing a transfer id held in an int would silently ask
// the other question.
bool Chat::checkMsgExist(double trTime, int messageType, const QString& owner) {
  return records::fromReadPool<bool>([&](database::Connection& db) {
    return exists(db, kCheckTypeExistSQL, {messageType, bindValue(owner), trTime});
  });
}

bool Chat::checkCallMsgExist(const QString& callKey, const QString& /*sender*/, database::Connection& db) {
  // Looks in RTCCallKey, not in Message. The deletes in this class's removal methods touch Message
  // only, so a key is still found after its call message is gone.
  return exists(db, kCheckCallKeySQL, {bindValue(callKey)});
}

ChatPtr Chat::getCallHistory(const QString& callKey, database::Connection& db) {
  if (callKey.isNull()) return nullptr;
  // The statement has no condition on show, but a call record hidden through hideNoNotify has lost
  // its call kind and is not found.
  return lookup(db, kCallHistorySQL, {callKey, kTypeCall});
}

// --- Lookups ---

ChatPtr Chat::readEvenHide(std::optional<qint64> chatId, database::Connection& db) {
  if (!chatId) return nullptr;
  return lookup(db, kReadEvenHideSQL, {*chatId});
}

// Reads one column and builds no record, for callers that need only the kind. A row with a NULL
// msg_type answers 0; an empty result means that there is no such row.
std::optional<int> Chat::storedMessageType(std::optional<qint64> chatId, database::Connection& db) {
  if (!chatId) return std::nullopt;
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kStoredMessageTypeSQL), {*chatId});
  if (!rs.next()) return std::nullopt;
  return rs.intForColumn(QStringLiteral("msg_type"));
}

ChatPtr Chat::readEvenHide(std::optional<qint64> chatId) {
  return records::fromReadPool<ChatPtr>([&](database::Connection& db) { return readEvenHide(chatId, db); });
}

std::shared_ptr<MessageProtocol> Chat::readEvenHideByProtocol() const {
  return readEvenHide(chatId_);
}

ChatPtr Chat::read(qint64 chatId) {
  return lookupInPool(kReadSQL, {chatId});
}

ChatPtr Chat::read(qint64 chatId, database::Connection& db) {
  return lookup(db, kReadSQL, {chatId});
}

ChatPtr Chat::read(qint64 chatId, double time) {
  // Both values must match exactly; a row with this id but another time gives nullptr.
  return lookupInPool(kReadTimeSQL, {chatId, time});
}

ChatPtr Chat::readTrid(qint64 trId, int fromDevice, const QString& sender) {
  return lookupInPool(kReadTridSenderSQL, {trId, bindValue(sender), fromDevice});
}

ChatPtr Chat::readTrid(qint64 trId, int fromDevice) {
  return lookupInPool(kReadTridSQL, {trId, fromDevice});
}

ChatPtr Chat::readTrid(qint64 trId, int fromDevice, double time) {
  // The time goes before the device here, in the order of the placeholders and not of the
  // parameters.
  return lookupInPool(kReadTridTimeSQL, {trId, time, fromDevice});
}

ChatPtr Chat::readTrid(qint64 trId, double trTime, const QString& sender, database::Connection& db) {
  // tr_id is a row id from the author's own database, so different authors can send the same
  // number; the author and the transfer time tell them apart. Hidden rows are found too.
  return lookup(db, kReadTridTrTimeSenderSQL, {trId, trTime, bindValue(sender)});
}

ChatPtr Chat::readTrid(qint64 trId, double trTime, const QString& sender) {
  return records::fromReadPool<ChatPtr>([&](database::Connection& db) { return readTrid(trId, trTime, sender, db); });
}

ChatPtr Chat::readByGlobalID(qint64 globalId, std::optional<int> show, database::Connection& db) {
  // The unfiltered statement is a case of its own because "show = NULL" would match no row at all.
  if (!show) return lookup(db, kReadGlobalIdSQL, {globalId});
  return lookup(db, kReadGlobalIdShowSQL, {globalId, showFilter(show)});
}

ChatPtr Chat::readByGlobalID(qint64 globalId, std::optional<int> show) {
  return records::fromReadPool<ChatPtr>([&](database::Connection& db) { return readByGlobalID(globalId, show, db); });
}

ChatPtr Chat::readByUniqueID(const QString& uniqueId, std::optional<int> show, database::Connection& db) {
  ChatPtr record = show ? lookup(db, kReadUniqueIdShowSQL, {bindValue(uniqueId), showFilter(show)})
                        : lookup(db, kReadUniqueIdSQL, {bindValue(uniqueId)});
  // Filling the record from its row does not load medias, so an album's photos are fetched here.
  // The album id is the record's own unique_id, and the same handle is used so that the photos are
  // read in the same context as the row.
  if (record && record->messageType == kTypeAlbum)
    record->medias = AlbumMedia::loadMediaByAlbumId(record->unique_id, 1, db);
  return record;
}
