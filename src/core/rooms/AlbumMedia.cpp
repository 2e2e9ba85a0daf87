/*
 * Maps rows of table AlbumMedia to objects and back: the statements stand at the top, and mostly
 * thin methods bind values to them on the caller's connection. The update methods write what the
 * object holds, so a caller sets the fields first and then calls the update that covers them.
 * Hiding keeps the row and changes its show, kind and text; the time-bound forms can also queue
 * each item for an interface update. Changes to single photos reach the album message through
 * checkAllMediaIsAllDelete, which rereads the album's rows and so has to run after those changes
 * are written.
 */
#include "core/rooms/AlbumMedia.h"

#include <QJsonValue>
#include <QStringList>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/MessagePayload.h"
#include "core/database/records/MessageTable.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/session/LoginManager.h"
#include "core/shell/FeatureControl.h"

namespace {
using records::bindValue;

// The sixteen columns, the placeholders and the bind list in createWithDB share one order; a new
// column has to go into all three at the same place.
const char kInsertSQL[] =
    "INSERT INTO AlbumMedia (album_id, album_index, album_msg, tr_time, server_time, status, global_id, "
    "feedback_record, msg_type, show, owner, read_count, chatroom_id, is_group, unique_id,topic_sequence_id) "
    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char kUpdateTextSQL[] = "UPDATE AlbumMedia SET album_msg = ? WHERE id = ?";
const char kUpdateTextAndShowSQL[] = "UPDATE AlbumMedia SET album_msg = ?, show = ? WHERE id = ?";
// Binds text, show, kind and row id in that order, which is not the order of the name.
const char kUpdateMsgTypeAndTextAndShowSQL[] =
    "UPDATE AlbumMedia SET album_msg = ?, show = ?, msg_type = ? WHERE id = ?";
const char kUpdateReadCountSQL[] = "UPDATE AlbumMedia SET read_count = ? WHERE id = ?";
const char kUpdateSendStatusSQL[] = "UPDATE AlbumMedia SET status = ? WHERE id = ?";
const char kUpdateGlobalIdAndServerTimeSQL[] = "UPDATE AlbumMedia SET global_id = ?, server_time = ? WHERE id = ?";
// Matches by global_id, not by row id; an item without a global id binds NULL, which equals no
// row.
const char kUpdateFeedbackRecordSQL[] = "UPDATE AlbumMedia SET feedback_record = ? WHERE global_id = ?";

const char kReadSQL[] = "SELECT * FROM AlbumMedia WHERE id = ?";
const char kReadGlobalIdSQL[] = "SELECT * FROM AlbumMedia WHERE global_id = ?";
const char kReadGlobalIdShowSQL[] = "SELECT * FROM AlbumMedia WHERE global_id = ? AND show = ?";
const char kLoadAlbumSQL[] = "SELECT * FROM AlbumMedia WHERE album_id = ? AND show = ? ORDER BY album_index";
// Statuses 0 to 2 are the range checkIsSending accepts too; a change to one needs the same change
// in the other.
const char kUnsentSQL[] =
    "SELECT * FROM AlbumMedia WHERE (status = 1 OR status = 0 OR status = 2) AND show=1 AND msg_type = 2";
const char kFirstUnreadSQL[] =
    "SELECT * FROM AlbumMedia WHERE chatroom_id = ? AND is_group = ? AND show = ? AND read_count = ? ORDER BY "
    "server_time ASC LIMIT 1";

// One-to-one items count directly, group items only while GroupInfo has a row for the room with
// relation 1. Items owned by the bound account are left out.
const char kUnreadSQL[] =
    "SELECT count(*) FROM AlbumMedia WHERE ((EXISTS(SELECT relation FROM GroupInfo WHERE AlbumMedia.chatroom_id = "
    "GroupInfo.id AND GroupInfo.relation=1 AND AlbumMedia.is_group=1)) OR is_group = 0) AND read_count=0 AND show=1 "
    "AND owner!=?";
const char kNotGroupUnreadSQL[] = "SELECT count(*) FROM AlbumMedia WHERE is_group = 0 AND read_count=0 AND show=1 ";
const char kGroupUnreadSQL[] =
    "SELECT count(*) FROM AlbumMedia WHERE (EXISTS(SELECT relation FROM GroupInfo WHERE AlbumMedia.chatroom_id = "
    "GroupInfo.id AND GroupInfo.relation=1 AND AlbumMedia.is_group=1 AND GroupInfo.type = ?)) AND read_count=0 AND "
    "show=1 ";
const char kRoomUnreadSQL[] =
    "SELECT count(*) FROM AlbumMedia WHERE is_group = ? AND chatroom_id = ? AND read_count=0 AND show=1";
// Differs from the statement above by also counting rows of status -2, whatever their show value.
const char kRoomUnreadWithUndecodedSQL[] =
    "SELECT count(*) FROM AlbumMedia WHERE is_group = ? AND chatroom_id = ? AND read_count=0 AND (show=1 OR "
    "status=-2)";
const char kUnreadByRoomSQL[] =
    "SELECT chatroom_id, count(*) FROM AlbumMedia WHERE read_count=0 AND show=1 AND is_group = ? GROUP BY chatroom_id";

const char kReadRoomSQL[] = "UPDATE AlbumMedia SET read_count = 1 WHERE chatroom_id = ? AND is_group = ?";
// The server time decides when there is one; tr_time is consulted only for rows without it. Both
// read-by-time statements take their values in the same order, so one bind list serves either.
const char kReadByTimeGroupSQL[] =
    "UPDATE AlbumMedia SET read_count = 1 WHERE chatroom_id = ? AND read_count = 0 AND owner <> ? AND is_group = ? "
    "AND (server_time <= ? OR (server_time ISNULL AND tr_time <= ?))";
const char kReadByTimeSQL[] =
    "UPDATE AlbumMedia SET read_count = 1 WHERE chatroom_id = ? AND read_count = 0 AND owner = ? AND is_group = ? "
    "AND (server_time <= ? OR (server_time ISNULL AND tr_time <= ?))";

const char kShownOfRoomSQL[] = "SELECT * FROM AlbumMedia WHERE chatroom_id=? AND show=1 AND is_group = ?";
// The comparison is strict: an item stamped exactly at the cut-off stays shown, while read marking
// includes its limit.
const char kShownBeforeSQL[] =
    "SELECT * FROM AlbumMedia WHERE ((server_time<?) OR (server_time IS NULL AND tr_time<?)) AND show=1";
const char kShownOfRoomBeforeSQL[] =
    "SELECT * FROM AlbumMedia WHERE chatroom_id=? AND is_group=? AND ((server_time<?) OR (server_time IS NULL AND "
    "tr_time<?)) AND show=1";

// The runners of the message records (MessagePayload.h, MessageTable.h).
using messagestore::dateColumn;
using messagestore::run;
using messagetable::countOf;
using messagetable::networkNow;

QList<AlbumMediaPtr> readList(database::Connection& db, const char* sql, const QVariantList& values) {
  return messagestore::lookupAll<AlbumMediaPtr>(db, sql, values, [] { return std::make_shared<AlbumMedia>(); });
}

AlbumMediaPtr readOne(database::Connection& db, const char* sql, const QVariantList& values) {
  return messagestore::lookup<AlbumMediaPtr>(db, sql, values, [] { return std::make_shared<AlbumMedia>(); });
}

// Deletes the photo files a payload names; only bare file names of the account's media folder
// are removed, and each success is logged with the file's path (payload texts stay out of the
// log).
void deleteFilesNamedIn(const std::optional<QJsonObject>& payload) {
  if (!payload) return;
  QStringList names;
  for (const char* key : {"thumb_path", "image_path"}) {
    const QJsonValue value = payload->value(QString::fromLatin1(key));
    // An absent key or a JSON null adds no name, so a payload with only one of the two paths
    // works.
    if (!value.isUndefined() && !value.isNull()) names.append(value.toString());
  }
  messagepayload::deleteMediaFiles(names);
}
}  // namespace

// The row id is copied too, so updates through the copy write the same row as the original.
// Calling createWithDB on the copy inserts a second row and gives the copy that row's id.
AlbumMedia::AlbumMedia(const AlbumMedia& other)
    : MessageProtocol(other),
      albumMediaId(other.albumMediaId),
      album_id(other.album_id),
      album_index(other.album_index),
      unique_id(other.unique_id),
      isGroup_(other.isGroup_) {
  // The base class copy has already carried the value over, so it is cleared here and not merely
  // left out of the list above.
  topicSequenceId.reset();
}

AlbumMediaPtr AlbumMedia::copy() const {
  return std::make_shared<AlbumMedia>(*this);
}

// Row id, global id and server time are not set here; the item reaches the table only through
// createWithDB.
AlbumMediaPtr AlbumMedia::createMedia(const QJsonObject& mediaInfo, int messageType, int roomId, const QString& sender,
                                      int sendStaus, const QString& album_id, qint64 album_index, bool isGroup) {
  auto media = std::make_shared<AlbumMedia>();
  media->setText(MiscUtil::dictionaryToString(mediaInfo));
  media->messageType = messageType;
  media->chatroomId = roomId;
  media->sender = sender;
  media->sendStatus = sendStaus;
  media->album_id = album_id;
  media->album_index = album_index;
  media->isGroup_ = isGroup;
  // The same clock that checkChatIsExpired and checkFileAliveByDays read, so ages are differences
  // within one clock.
  media->time = networkNow();
  return media;
}

// Differing global ids do not settle the matter: the row ids are still compared. Two separate new
// items with neither id are unequal, even with the same content.
bool AlbumMedia::isEqual(const MessageProtocol& other) const {
  if (this == &other) return true;
  const auto* media = dynamic_cast<const AlbumMedia*>(&other);
  if (!media) return false;
  if (media->global_id && global_id && *global_id != 0 && *media->global_id == *global_id) return true;
  return media->albumMediaId && albumMediaId && *media->albumMediaId == *albumMediaId;
}

void AlbumMedia::setDataWithDBResult(const database::ResultSet& rs) {
  albumMediaId = rs.longLongIntForColumn(QStringLiteral("id"));
  album_index = rs.longLongIntForColumn(QStringLiteral("album_index"));
  // A stored 0 must not become a set id: checkIsSending takes any set global_id as a sign that
  // sending is over.
  const qint64 globalId = rs.longLongIntForColumn(QStringLiteral("global_id"));
  global_id = globalId != 0 ? std::optional<qint64>(globalId) : std::nullopt;
  const qint64 sequenceId = rs.longLongIntForColumn(QStringLiteral("topic_sequence_id"));
  topicSequenceId = sequenceId != 0 ? std::optional<qint64>(sequenceId) : std::nullopt;

  album_id = rs.stringForColumn(QStringLiteral("album_id"));
  setText(rs.stringForColumn(QStringLiteral("album_msg")));
  feedbackRecord_ = rs.stringForColumn(QStringLiteral("feedback_record"));
  sender = rs.stringForColumn(QStringLiteral("owner"));

  time = dateColumn(rs, QStringLiteral("tr_time"));
  server_time = dateColumn(rs, QStringLiteral("server_time"));

  sendStatus = rs.intForColumn(QStringLiteral("status"));
  chatroomId = rs.intForColumn(QStringLiteral("chatroom_id"));
  messageType = rs.intForColumn(QStringLiteral("msg_type"));
  show = rs.intForColumn(QStringLiteral("show"));
  readCount = rs.intForColumn(QStringLiteral("read_count"));
  isGroup_ = rs.longLongIntForColumn(QStringLiteral("is_group")) == 1;
}

// --- Insert and updates ---

bool AlbumMedia::createWithDB(database::Connection& db) {
  // unique_id is bound from the object, and a read does not fill it; inserting an item that came
  // from a read therefore does not carry the stored value over.
  const bool ok = db.executeUpdate(
      QString::fromLatin1(kInsertSQL),
      {bindValue(album_id), bindValue(album_index), bindValue(text()), bindValue(time), bindValue(server_time),
       bindValue(sendStatus), bindValue(global_id), bindValue(feedback_record()), bindValue(messageType),
       bindValue(show), bindValue(sender), bindValue(readCount), bindValue(chatroomId), isGroup_ ? 1 : 0,
       bindValue(unique_id), bindValue(topicSequenceId)});
  // Has to follow the insert directly, since another insert on this connection would change the
  // value. Before this the row id is empty, and the updates keyed by it match no row.
  if (ok) albumMediaId = db.lastInsertRowId();
  return ok;
}

void AlbumMedia::updateTextWithDB(database::Connection& db) {
  run(db, kUpdateTextSQL, {bindValue(text()), bindValue(albumMediaId)});
}

void AlbumMedia::updateTextAndShowWithDB(database::Connection& db) {
  run(db, kUpdateTextAndShowSQL, {bindValue(text()), bindValue(show), bindValue(albumMediaId)});
}

void AlbumMedia::updateMsgTypeAndTextAndShowWithDB(database::Connection& db) {
  run(db, kUpdateMsgTypeAndTextAndShowSQL,
      {bindValue(text()), bindValue(show), bindValue(messageType), bindValue(albumMediaId)});
}

void AlbumMedia::updateReadCountWithDB(database::Connection& db) {
  run(db, kUpdateReadCountSQL, {bindValue(readCount), bindValue(albumMediaId)});
}

void AlbumMedia::updateSendStatus(database::Connection& db) {
  run(db, kUpdateSendStatusSQL, {bindValue(sendStatus), bindValue(albumMediaId)});
}

void AlbumMedia::updateGlobalIdAndServerTimeWithDB(database::Connection& db) {
  // Once the global id is set, checkIsSending returns false whatever the status. With a server
  // time stored, the time-based statements stop looking at tr_time for this row.
  run(db, kUpdateGlobalIdAndServerTimeSQL, {bindValue(global_id), bindValue(server_time), bindValue(albumMediaId)});
}

bool AlbumMedia::updateFeedbackRecordWithDB(database::Connection& db) {
  // The result tells whether the statement ran, not whether a row had this global id.
  return db.executeUpdate(QString::fromLatin1(kUpdateFeedbackRecordSQL),
                          {bindValue(feedback_record()), bindValue(global_id)});
}

void AlbumMedia::update() {
  // The block may hold a bare this because the call returns only after the block has run.
  records::inWriteQueue([this](database::Connection& db) { updateTextWithDB(db); });
}

void AlbumMedia::updateText() {
  update();
}

// --- Reads ---

AlbumMediaPtr AlbumMedia::read(qint64 albumMediaId) {
  return records::fromReadPool<AlbumMediaPtr>([&](database::Connection& db) { return read(albumMediaId, db); });
}

AlbumMediaPtr AlbumMedia::read(qint64 albumMediaId, database::Connection& db) {
  return readOne(db, kReadSQL, {albumMediaId});
}

AlbumMediaPtr AlbumMedia::readByGlobalId(qint64 globalId, std::optional<int> show, database::Connection& db) {
  if (!show) return readOne(db, kReadGlobalIdSQL, {globalId});
  // Reduces the value to 0 or 1, so a show of 5 looks for rows with 1; loadMediaByAlbumId binds
  // its value unchanged.
  return readOne(db, kReadGlobalIdShowSQL, {globalId, *show != 0 ? 1 : 0});
}

QList<AlbumMediaPtr> AlbumMedia::loadMediaByAlbumId(const QString& albumId, int show, database::Connection& db) {
  return readList(db, kLoadAlbumSQL, {bindValue(albumId), show});
}

QList<AlbumMediaPtr> AlbumMedia::listUnSentMediasDb(database::Connection& db) {
  return readList(db, kUnsentSQL, {});
}

AlbumMediaPtr AlbumMedia::getFirstUnreadMedia(bool isGroup, int chatroomId, database::Connection& db) {
  // The last two values are show 1 and read_count 0. SQLite sorts NULL first, so an unread item
  // without a server time comes before those that have one.
  return readOne(db, kFirstUnreadSQL, {chatroomId, isGroup ? 1 : 0, 1, 0});
}

// --- Unread counts ---

int AlbumMedia::unreadMessagesWithDB(database::Connection& db) {
  // The account is looked up at each call, so the result follows a change of login.
  return countOf(db, kUnreadSQL, {bindValue(LoginManager::instance().loginAccountName())});
}

int AlbumMedia::notGroupUnreadMessagesWithDB(database::Connection& db) {
  return countOf(db, kNotGroupUnreadSQL, {});
}

int AlbumMedia::groupUnreadMessagesWithDB(database::Connection& db, qint64 groupType) {
  // Counts only groups of the given type that also have relation 1 in GroupInfo; a group without a
  // GroupInfo row adds nothing.
  return countOf(db, kGroupUnreadSQL, {groupType});
}

int AlbumMedia::unreadMessagesCount(bool isGroup, int chatroomId, database::Connection& db) {
  // With three shown unread items and two hidden unread ones of status -2, the room counts 5 when
  // the feature is on and 3 when it is off.
  const char* sql = FeatureControl::instance().showNeedDecodeMsg() ? kRoomUnreadWithUndecodedSQL : kRoomUnreadSQL;
  return countOf(db, sql, {isGroup ? 1 : 0, chatroomId});
}

int AlbumMedia::unreadMessagesAvoidChatroomId(int chatroomId, bool isGroup, database::Connection& db) {
  return unreadMessagesWithDB(db) - unreadMessagesCount(isGroup, chatroomId, db);
}

// A room without unread shown items has no entry, so callers should read with a default of 0. Room
// 42 appears under the key "42".
QMap<QString, int> AlbumMedia::unreadMessagesGroupByRoomID(bool isGroup, database::Connection& db) {
  QMap<QString, int> counts;
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kUnreadByRoomSQL), {isGroup ? 1 : 0});
  while (rs.next())
    counts.insert(QString::number(rs.longLongIntForColumn(0)), static_cast<int>(rs.longLongIntForColumn(1)));
  rs.close();
  return counts;
}

// --- Read marking ---

void AlbumMedia::readMessage(bool isGroup, int chatroomId, database::Connection& db) {
  // Covers the whole room, whatever the owner, the time or the show value of its items.
  run(db, kReadRoomSQL, {chatroomId, isGroup ? 1 : 0});
}

void AlbumMedia::updateMsgReadCountByTime(double time, const QString& owner, int chatroomId, bool isGroup,
                                          database::Connection& db) {
  // The time is bound twice, for server_time and for tr_time. With a limit of 1000, an item with
  // server time 1010 and tr_time 990 stays unread, while one without a server time and tr_time 990
  // is marked.
  const bool ok = db.executeUpdate(QString::fromLatin1(isGroup ? kReadByTimeGroupSQL : kReadByTimeSQL),
                                   {chatroomId, bindValue(owner), isGroup ? 1 : 0, time, time});
  // Set whenever the statement succeeds, even if it changed no row.
  if (ok) DataBaseManager::instance().setChatRoomDataUpdate(true);
}

// --- Hiding ---

void AlbumMedia::hideNoNotifyWithDB(database::Connection& db) {
  show = 0;
  // Must come before the kind and the text are overwritten: the test needs the old kind, and the
  // file names stand only in the old payload.
  if (messageType == kTypeImage) deleteFilesNamedIn(txtDict());
  messageType = kTypeHidden;
  setText(QString(""));
  updateMsgTypeAndTextAndShowWithDB(db);
}

// Leaves the same row state as hideNoNotifyWithDB. The file names go with the text, so a caller
// that still needs them has to take them from the payload beforehand.
void AlbumMedia::hideNoNotifyNoDeleteFileWithDB(database::Connection& db) {
  show = 0;
  messageType = kTypeHidden;
  setText(QString(""));
  updateMsgTypeAndTextAndShowWithDB(db);
}

void AlbumMedia::clearWithDB(database::Connection& db) {
  hideNoNotifyWithDB(db);
}

void AlbumMedia::hideByChatRoomid(int chatroomId, bool isGroup, database::Connection& db) {
  // The rows are collected before the first update, so changing show does not disturb a query
  // still being read.
  const QList<AlbumMediaPtr> items = readList(db, kShownOfRoomSQL, {chatroomId, isGroup ? 1 : 0});
  for (const AlbumMediaPtr& item : items) item->clearWithDB(db);
}

namespace {
// Each item is written by its own statement; the whole list is one step only if the caller runs it
// in a transaction.
void hideEach(const QList<AlbumMediaPtr>& items, bool needNotify, database::Connection& db) {
  for (const AlbumMediaPtr& item : items) {
    // Written before the item is queued, so what the queue receives already carries the hidden
    // state.
    item->hideNoNotifyWithDB(db);
    if (needNotify) MessageHooks::pushMessageNeedUpdateInQueue(item);
  }
}
}  // namespace

// Covers one-to-one rooms and groups alike; the cut-off is bound once for each of the two time
// columns.
void AlbumMedia::hideByDeleteTime(double deleteTime, bool needNotify, database::Connection& db) {
  hideEach(readList(db, kShownBeforeSQL, {deleteTime, deleteTime}), needNotify, db);
}

void AlbumMedia::hideByChatRoomid(int chatroomId, bool isGroup, double deleteTime, bool needNotify,
                                  database::Connection& db) {
  hideEach(readList(db, kShownOfRoomBeforeSQL, {chatroomId, isGroup ? 1 : 0, deleteTime, deleteTime}), needNotify, db);
}

// Two outcomes are handled: no photo is shown any more, or each photo still shown in a group album
// carries the administrator's delete mark. In other cases nothing is written. Of this item only
// album_id and isGroup_ are used.
void AlbumMedia::checkAllMediaIsAllDelete(database::Connection& db) {
  const QList<AlbumMediaPtr> shown = loadMediaByAlbumId(album_id, 1, db);
  if (shown.isEmpty()) {
    if (isGroup_) {
      // Group and one-to-one album messages are read through different records, so the item's own
      // flag picks the reader. An album message that is not found is left at that.
      if (GroupChatPtr album = GroupChat::readByUniqueID(album_id, 1, db)) album->hideNoNotifyWithDB(db);
    } else if (ChatPtr album = Chat::readByUniqueID(album_id, 1, db)) {
      album->hideNoNotifyWithDB(db);
    }
    return;
  }
  // The administrator mark applies to groups only; a one-to-one album with a photo still shown
  // stays as it is.
  if (!isGroup_) return;
  // A single unmarked photo keeps the album: with three shown and two marked, the method returns
  // here and hides none of them.
  for (const AlbumMediaPtr& item : shown) {
    if (!item->isAdminDelete()) return;
  }
  for (const AlbumMediaPtr& item : shown) {
    // Hidden items keep no files, whatever their payload still names.
    deleteFilesNamedIn(item->txtDict());
    // The text is kept, so isAdminDelete stays true for the hidden row. The kind needs no write,
    // as that check has already required it to be the hidden one.
    item->show = 0;
    item->updateTextAndShowWithDB(db);
  }
  // Looked up after the photos are hidden, so they stay hidden even when there is no album message
  // to mark.
  GroupChatPtr album = GroupChat::readByUniqueID(album_id, 1, db);
  if (!album) return;
  album->clearWithDB(db);
  // Set after the clear, so that the mark and the hidden kind are what the last write stores.
  album->setText(MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("isAdminDelete"), 1}}));
  album->messageType = kTypeHidden;
  album->updateMsgTypeAndTextAndShowWithDB(db);
}

// --- Checks ---

QString AlbumMedia::getMessageString() const {
  return foundation::localized(QStringLiteral("Photo"));
}

bool AlbumMedia::checkIsSending() const {
  if (global_id) return false;
  // A missing kind becomes -1 and fails the test below, so an item of unknown kind is not reported
  // as sending.
  const int kind = messageType.value_or(-1);
  if (kind != kTypeImage && kind != kTypeAlbum) return false;
  // An unset status is not sending, and neither are kStatusFinished (3) and kStatusRead (5).
  return sendStatus && *sendStatus >= 0 && *sendStatus <= 2;
}

bool AlbumMedia::checkChatIsExpired() const {
  // An item without a time cannot expire, however long it has been sending.
  if (!checkIsSending() || !time) return false;
  // Exactly kSendingGraceSeconds still counts as in time; only a longer wait is expired.
  return MiscUtil::secondsBetweenDate(*time, networkNow()) > kSendingGraceSeconds;
}

// Age matters only for images, voice, video and files; other kinds, and a missing kind, are
// reported alive. With days at 30, an image of 30 days passes and one of 31 does not.
bool AlbumMedia::checkFileAliveByDays(int days) const {
  const int kind = messageType.value_or(-1);
  if (kind != kTypeImage && kind != kTypeVoice && kind != kTypeVideo && kind != kTypeFile) return true;
  // An item without a time has nothing that marks it old.
  if (!time) return true;
  return MiscUtil::daysBetweenDate(*time, networkNow()) <= days;
}

bool AlbumMedia::checkChatTypeCanForward() const {
  return messageType == kTypeImage;
}

bool AlbumMedia::checkChatCanForward() const {
  // The 30 days match those in checkChatCanKeep, but forwarding has no exception for older photos.
  return messageType == kTypeImage && !checkIsSending() && checkFileAliveByDays(30) && !isReadToDeleteMsg();
}

bool AlbumMedia::checkChatCanKeep() const {
  if (messageType != kTypeImage || checkIsSending()) return false;
  if (checkFileAliveByDays(30)) return true;
  const std::optional<QJsonObject> payload = txtDict();
  // Past 30 days the photo can be kept only while its payload has the key "image_path"; the file
  // itself is not looked for. A photo 40 days old with that key can be kept but not forwarded.
  return payload && payload->contains(QStringLiteral("image_path"));
}

// True only for a photo the given account sent; it goes by the send status, and read_count plays
// no part.
bool AlbumMedia::isReadedMsg(const QString& accountName) const {
  return sender == accountName && messageType == kTypeImage && sendStatus == kStatusRead;
}

bool AlbumMedia::isAdminDelete() const {
  // A photo hidden by hideNoNotifyWithDB has the same kind but no text, so the text tells the two
  // apart.
  if (messageType != kTypeHidden || text().isEmpty()) return false;
  const std::optional<QJsonObject> payload = txtDict();
  if (!payload) return false;
  // Other clients write the flag as true or as 1.
  const QJsonValue flag = payload->value(QStringLiteral("isAdminDelete"));
  // So true and 1 count as set, false and 0 do not, and a flag written as text is not accepted.
  return flag.isBool() ? flag.toBool() : (flag.isDouble() && flag.toDouble() != 0);
}
