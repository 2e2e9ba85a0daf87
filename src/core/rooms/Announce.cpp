/*
 * Keeps announcements as rows of one table and converts them between three forms: the server's
 * JSON item, the dictionary form and the database row. The handle-taking methods run the SQL;
 * their namesakes without a handle pass the same work to the write queue or the read pool through
 * the helpers in records. chatId_ ties an object to its row: inserts, row reads and dictionaries
 * set it, and updates, deletes and the room repair rely on it. Writes that change what the room
 * list shows also raise the room data flag, and deleting a single object moves the room's last
 * message on when needed.
 */
#include "core/rooms/Announce.h"

#include "core/database/MessageHooks.h"

#include "core/database/DataBaseManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/ChatRoom.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

namespace {
// Column names, also the keys of the dictionary form.
const QString kId = QStringLiteral("id");
const QString kStatus = QStringLiteral("status");
const QString kReadCount = QStringLiteral("read_count");
const QString kSubject = QStringLiteral("subject");
const QString kContent = QStringLiteral("content");
const QString kOwner = QStringLiteral("owner");
const QString kChatRoomId = QStringLiteral("chat_room_id");
const QString kAnnounceType = QStringLiteral("announce_type");
const QString kAnnounceId = QStringLiteral("announce_id");
const QString kMsgType = QStringLiteral("msg_type");
const QString kStartDate = QStringLiteral("start_date");
const QString kEndDate = QStringLiteral("end_date");

// Keys of a server item.
const QString kItemId = QStringLiteral("id");
const QString kItemSubject = QStringLiteral("subject");
const QString kItemContent = QStringLiteral("content");
const QString kItemStartDate = QStringLiteral("start_date");
const QString kItemEndDate = QStringLiteral("end_date");
const QString kItemType = QStringLiteral("type");
const QString kItemSender = QStringLiteral("sender");
const QString kItemChatroomId = QStringLiteral("chatroom_id");
const QString kItemKeyId = QStringLiteral("key_id");
const QString kItemHashKeyId = QStringLiteral("hash_key_id");
const QString kItemHashContentKey = QStringLiteral("hash_content_key");
const QString kItemAttaches = QStringLiteral("attaches");
const QString kItemClient = QStringLiteral("client");

constexpr qint64 kPersonRoomType = 0;
// Message update type of a deleted row.
constexpr int kUpdateTypeDeleted = 2;

// Network time in seconds, the same scale as time and endDate, so a cutoff computed from it can go
// straight into a start_date comparison.
double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

QString sql(const char* text) {
  return QString::fromLatin1(text);
}

// Keeps NULL apart from a stored 0. For read_count that matters: 0 means unread, while NULL means
// that no state was recorded.
std::optional<int> intColumn(const database::ResultSet& rs, const QString& name) {
  if (rs.columnIsNull(name)) return std::nullopt;
  return rs.intForColumn(name);
}
std::optional<double> dateColumn(const database::ResultSet& rs, const QString& name) {
  if (rs.columnIsNull(name)) return std::nullopt;
  return rs.doubleForColumn(name);
}

// The count of the first row, or -1 when the query yields none.
int countOf(database::ResultSet rs) {
  // A count(*) query yields one row even when nothing matches, so an empty result gives 0 and -1
  // is left for a query that delivered no row. Callers that add counts up have to test for the
  // negative value first.
  int count = -1;
  if (rs.next()) count = static_cast<int>(rs.longLongIntForColumn(0));
  rs.close();
  return count;
}

// The eleven values of the insert and the update, in statement order.
QVariantList rowValues(const Announce& a) {
  using records::bindValue;
  // The order must match the column lists of kInsertSQL, kInsertWithIdSQL and kUpdateSQL, since
  // the values bind by position. The id is not among them: updateWithDB appends it for the WHERE
  // clause and createModels puts it in front. A new column needs a place here, in the three
  // statements, in setDataWithDBResult and in both dictionary methods.
  return {bindValue(a.status),     bindValue(a.readCount),  bindValue(a.sender),     bindValue(a.subject),
          bindValue(a.content),    bindValue(a.chatroomId), bindValue(a.time),       bindValue(a.endDate),
          bindValue(a.announceId), bindValue(a.type),       bindValue(a.messageType)};
}

// Scrubs the row's texts before deleting it, so that they do not linger in free pages.
bool eraseAndDelete(database::Connection& db, const QVariant& id) {
  const QString empty = QStringLiteral("");
  // The three texts fill owner, subject and content, and the id comes last for the WHERE clause.
  // This has to run before the delete, because afterwards no row is left to overwrite. Its result
  // is not looked at; the delete alone decides what the caller gets.
  db.executeUpdate(sql(Announce::kEraseSQL), {empty, empty, empty, id});
  return db.executeUpdate(sql(Announce::kDeleteSQL), {id});
}
}  // namespace

// --- Building and copying ---

AnnouncePtr Announce::initWithJSONDic(const QJsonObject& item) {
  auto a = std::make_shared<Announce>();
  // The server's id goes to announceId, never to chatId_, which stays unset because the object
  // stands for no row.
  if (const auto id = foundation::integerExistForKey(item, kItemId)) a->announceId = id;
  const QString subject = foundation::stringExistForKey(item, kItemSubject);
  // A missing subject or content becomes an empty text, whereas a missing sender further down
  // stays null, which means nil in this class.
  a->subject = subject.isNull() ? QStringLiteral("") : subject;
  const QString content = foundation::stringExistForKey(item, kItemContent);
  a->content = content.isNull() ? QStringLiteral("") : content;
  const QVariant start = foundation::numberExistForKey(item, kItemStartDate);
  // The server sends milliseconds and the record keeps seconds: 1500 becomes 1.5. A start date of
  // 0 is kept as a date, unlike an end date of 0.
  if (start.isValid()) a->time = start.toDouble() / 1000.0;
  // -1 marks an item without end, 0 (or nothing) an item that names none. Compared as 64-bit
  // values, so that a real date whose low 32 bits happen to be 0 or -1 is not taken for either.
  const qint64 endValue = foundation::integerExistForKey(item, kItemEndDate).value_or(0);
  // endDate is set only in the last branch, so endDateType is what tells "no end" from "none
  // given". For example, -1 gives type -1 without a date, and 5000 gives type 1 with endDate 5.0.
  if (endValue == -1) {
    a->endDateType = -1;
  } else if (endValue == 0) {
    a->endDateType = 0;
  } else {
    a->endDateType = 1;
    a->endDate = static_cast<double>(endValue) / 1000.0;
  }
  // 32-bit fields take only what fits: the low bits of a wider number would name another kind or group.
  if (const auto type = platform::checkedInt32(foundation::integerExistForKey(item, kItemType))) a->type = *type;
  a->sender = foundation::stringExistForKey(item, kItemSender);
  if (const auto groupId = platform::checkedInt32(foundation::integerExistForKey(item, kItemChatroomId)))
    a->groupID = *groupId;
  if (const auto keyId = foundation::integerExistForKey(item, kItemKeyId)) a->hashID = keyId;
  if (const auto hashKeyId = foundation::integerExistForKey(item, kItemHashKeyId)) a->hashKeyID = hashKeyId;
  a->hashContentKey = foundation::stringExistForKey(item, kItemHashContentKey);
  a->attaches = foundation::arrayExistForKey(item, kItemAttaches);
  // An absent client and one too wide for 32 bits both end up as 1, so client always has a value
  // on objects built here.
  a->client = platform::checkedInt32(foundation::integerExistForKey(item, kItemClient)).value_or(1);
  return a;
}

bool Announce::initWithDictionary(const QVariantMap& dict) {
  // An id missing from the dictionary leaves the present chatId_ alone, while the other properties
  // are overwritten even when their key is absent.
  if (const auto id = records::longLongFrom(dict, kId)) chatId_ = id;
  status = records::intFrom(dict, kStatus);
  readCount = records::intFrom(dict, kReadCount);
  subject = records::textFrom(dict, kSubject);
  content = records::textFrom(dict, kContent);
  sender = records::textFrom(dict, kOwner);
  chatroomId = records::intFrom(dict, kChatRoomId);
  type = records::intFrom(dict, kAnnounceType);
  announceId = records::longLongFrom(dict, kAnnounceId);
  messageType = records::intFrom(dict, kMsgType);
  time = MiscUtil::dateFromMsObj(foundation::objectExistForKey(dict, kStartDate));
  endDate = MiscUtil::dateFromMsObj(foundation::objectExistForKey(dict, kEndDate));
  // Has to come last: it looks the room up by the sender read above and may replace the
  // chat_room_id taken from the dictionary.
  adoptSenderRoom();
  return true;
}

QVariantMap Announce::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  foundation::setObjectIfExist(dict, kId, records::bindValue(chatId_));
  foundation::setObjectIfExist(dict, kStatus, records::bindValue(status));
  foundation::setObjectIfExist(dict, kReadCount, records::bindValue(readCount));
  foundation::setObjectIfExist(dict, kSubject, records::bindValue(subject));
  foundation::setObjectIfExist(dict, kContent, records::bindValue(content));
  foundation::setObjectIfExist(dict, kOwner, records::bindValue(sender));
  foundation::setObjectIfExist(dict, kChatRoomId, records::bindValue(chatroomId));
  foundation::setObjectIfExist(dict, kAnnounceType, records::bindValue(type));
  foundation::setObjectIfExist(dict, kAnnounceId, records::bindValue(announceId));
  foundation::setObjectIfExist(dict, kMsgType, records::bindValue(messageType));
  foundation::setObjectIfExist(dict, kStartDate, records::bindValue(MiscUtil::msStringFromDate(time)));
  foundation::setObjectIfExist(dict, kEndDate, records::bindValue(MiscUtil::msStringFromDate(endDate)));
  // Merged after the record's own entries, because a template entry has to win over a property
  // with the same key.
  records::mergeTemplate(dict, tmpl);
  return dict;
}

AnnouncePtr Announce::copy() const {
  // The copy keeps chatId_, so updating or deleting through it affects the same row as the
  // original.
  auto a = std::make_shared<Announce>(*this);
  a->attaches.reset();
  return a;
}

// Assigns every stored property, so nothing from an earlier row survives when an object is filled
// again. The fields that exist only on server items are not touched.
void Announce::setDataWithDBResult(const database::ResultSet& rs) {
  chatId_ = rs.columnIsNull(kId) ? std::nullopt : std::optional<qint64>(rs.longLongIntForColumn(kId));
  sender = rs.stringForColumn(kOwner);
  chatroomId = intColumn(rs, kChatRoomId);
  subject = rs.stringForColumn(kSubject);
  content = rs.stringForColumn(kContent);
  const auto announce = intColumn(rs, kAnnounceId);
  announceId = announce ? std::optional<qint64>(*announce) : std::nullopt;
  type = intColumn(rs, kAnnounceType);
  time = dateColumn(rs, kStartDate);
  endDate = dateColumn(rs, kEndDate);
  readCount = intColumn(rs, kReadCount);
  status = intColumn(rs, kStatus);
  messageType = intColumn(rs, kMsgType);
}

// --- Writes ---

bool Announce::createWithDB(database::Connection& db) {
  if (!db.executeUpdate(sql(kInsertSQL), rowValues(*this))) return false;
  // Must be read directly after the insert on the same connection, since a further insert there
  // would replace the value.
  chatId_ = db.lastInsertRowId();
  return true;
}

bool Announce::create() {
  return records::fromWriteQueue<bool>([this](database::Connection& db) { return createWithDB(db); }, false);
}

bool Announce::updateWithDB(database::Connection& db) {
  // Writes all eleven columns, not just changed ones. An object that was only partly filled, such
  // as those from undDeleteAndMoreOneMonthAnnounce, would overwrite the rest of its row with
  // absent values.
  QVariantList values = rowValues(*this);
  values.append(records::bindValue(chatId_));
  return db.executeUpdate(sql(kUpdateSQL), values);
}

void Announce::update() {
  records::updateInWriteQueue(QStringLiteral("Announce"),
                              [this](database::Connection& db) { return updateWithDB(db); });
}

void Announce::updateReadCount() {
  const QVariantList values{records::bindValue(readCount), records::bindValue(chatId_)};
  records::inWriteQueue([&values](database::Connection& db) { db.executeUpdate(sql(kUpdateReadCountSQL), values); });
  // Raised after the synchronous write, so whoever reacts to the flag reads the new count.
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

// Deletes the row only. The room's last message and the deletion notice are left to deleteNoNotify
// and deleteRecord.
bool Announce::deleteWithDB(database::Connection& db) {
  return eraseAndDelete(db, records::bindValue(chatId_));
}

void Announce::deleteNoNotify() {
  const QVariant id = records::bindValue(chatId_);
  records::inWriteQueue([&id](database::Connection& db) { eraseAndDelete(db, id); });
  // Runs after the delete has finished, because it picks the newest remaining row; earlier, the
  // page could still end with the row being removed.
  repairRoomLastMessage();
}

void Announce::deleteRecord() {
  deleteNoNotify();
  // The scrub changed the database row and not this object, so the copy still carries chatId,
  // sender and texts for the receivers.
  MessageHooks::postAnnounceUpdateNotification(copy(), kUpdateTypeDeleted);
}

void Announce::deleteByChatRoomid(int chatRoomId, database::Connection& db) {
  db.executeUpdate(sql(kDeleteByRoomSQL), {chatRoomId});
}

void Announce::deleteByChatRoomid(int chatRoomId) {
  records::inWriteQueue([chatRoomId](database::Connection& db) { deleteByChatRoomid(chatRoomId, db); });
}

void Announce::removecAnnounceByID(qint64 chatId) {
  records::inWriteQueue([chatId](database::Connection& db) { db.executeUpdate(sql(kDeleteSQL), {chatId}); });
}

void Announce::readAnnounceByChatRoomID(int chatRoomId) {
  records::inWriteQueue([chatRoomId](database::Connection& db) {
    // The second value fills "status <> ?": a row whose file is still missing keeps its
    // read_count, whatever that is.
    db.executeUpdate(sql(kReadByRoomSQL), {chatRoomId, kStatusFileMissing});
  });
  // Queued after the write has completed, so observers that count unread rows on the main thread
  // see the new state. The flag below does not wait for them.
  platform::DispatchQueue::main()->async(
      [] { platform::NotificationCenter::defaultCenter().post(foundation::kUpdateTabbarAppIconBadgeNotification); });
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

void Announce::createModels(const QList<AnnouncePtr>& list) {
  records::createEachInOwnTransaction(
      list.size(),
      [&list](database::Connection& db, qsizetype i) {
        const AnnouncePtr& a = list.at(i);
        // The id the object brings along is bound first, ahead of the eleven shared values, as
        // kInsertWithIdSQL expects.
        QVariantList values{records::bindValue(a->chatId_)};
        values.append(rowValues(*a));
        if (!db.executeUpdate(sql(kInsertWithIdSQL), values)) return false;
        // The list holds shared pointers, so the caller's own objects receive the id of the
        // inserted row.
        a->chatId_ = db.lastInsertRowId();
        return true;
      },
      [&list](qsizetype i) {
        const auto& room = list.at(i)->chatroomId;
        DLogDebug(kCreateModelsFailLog, room ? QString::number(*room) : QStringLiteral("(null)"));
      });
  // Raised once for the whole list, and also when some or all of the inserts failed.
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

// --- Reads ---

AnnouncePtr Announce::read(qint64 chatId, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(sql(kReadSQL), {chatId});
  return records::readLast<Announce>(rs);
}

AnnouncePtr Announce::read(qint64 chatId) {
  return records::fromReadPool<AnnouncePtr>([chatId](database::Connection& db) { return read(chatId, db); });
}

int Announce::unreadAnnouncesWithDB(database::Connection& db) {
  return countOf(db.executeQuery(sql(kUnreadSQL)));
}

int Announce::unreadAnnouncesByRoom(int chatRoomId, database::Connection& db) {
  return countOf(db.executeQuery(sql(kUnreadByRoomSQL), {chatRoomId}));
}

int Announce::unreadAnnouncesByRoom(int chatRoomId) {
  // The -1 handed over here equals the value countOf returns without a row, so callers have one
  // failure value to test for.
  return records::fromReadPool<int>(
      [chatRoomId](database::Connection& db) { return unreadAnnouncesByRoom(chatRoomId, db); }, -1);
}

int Announce::unreadAnnouncesAvoidChatroom(int chatRoomId, database::Connection& db) {
  return countOf(db.executeQuery(sql(kUnreadAvoidRoomSQL), {chatRoomId}));
}

bool Announce::checkAnnounceExist(qint64 announceId, const QString& sender, database::Connection& db) {
  // Both id and owner must match, so the same announce id from another sender does not count as
  // present. Several matching rows still answer true.
  database::ResultSet rs = db.executeQuery(sql(kExistSQL), {announceId, records::bindValue(sender)});
  const bool exists = rs.next();
  rs.close();
  return exists;
}

bool Announce::checkAnnounceExist(qint64 announceId, const QString& sender) {
  return records::fromReadPool<bool>(
      [announceId, &sender](database::Connection& db) { return checkAnnounceExist(announceId, sender, db); }, false);
}

QList<AnnouncePtr> Announce::undDeleteAndMoreOneMonthAnnounce() {
  // The cutoff is taken once, before the read. With a network time of 1700000000 it is 1697408000;
  // a row starting exactly then is left out, and so is a row without a start date.
  const double before = networkNow() - kOneMonthSeconds;
  return records::fromReadPool<QList<AnnouncePtr>>([before](database::Connection& db) {
    QList<AnnouncePtr> list;
    database::ResultSet rs = db.executeQuery(sql(kOlderThanSQL), {before});
    while (rs.next()) {
      auto a = std::make_shared<Announce>();
      a->chatId_ = rs.longLongIntForColumn(kId);
      a->chatroomId = intColumn(rs, kChatRoomId);
      list.append(std::move(a));
    }
    rs.close();
    return list;
  });
}

QList<AnnouncePtr> Announce::unDownloadAttacheFileAnnounceWithDB(database::Connection& db) {
  // Both conditions are needed: the message type selects announcements with a file, the status
  // those whose file has not arrived.
  database::ResultSet rs =
      db.executeQuery(sql(kUndownloadedSQL), {foundation::kTypeAnnouncementFile, kStatusFileMissing});
  return records::readAll<Announce>(rs);
}

QList<AnnouncePtr> Announce::listAll() {
  return records::fromReadPool<QList<AnnouncePtr>>([](database::Connection& db) {
    database::ResultSet rs = db.executeQuery(sql(kListAllSQL));
    return records::readAll<Announce>(rs);
  });
}

QList<QVariantMap> Announce::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QList<QVariantMap> list;
  // listAll has loaded the complete table before the first conversion, so the conversion does not
  // occupy a pool connection, but memory use grows with the number of rows.
  for (const AnnouncePtr& a : listAll()) list.append(a->toDictionaryWithTemplate(tmpl));
  return list;
}

QList<QVariantMap> Announce::allConvertToDictionary() {
  return allConvertToDictionaryWithTemplate({});
}

// --- Links to the room record ---

void Announce::adoptSenderRoom() {
  if (sender.isNull()) return;
  // Without a matching room, or when the room has no id, chatroomId keeps what the dictionary
  // supplied.
  if (ChatRoomPtr room = ChatRoom::readByAccountName(sender, kPersonRoomType)) {
    if (const auto& id = room->chatRoomId()) chatroomId = static_cast<int>(*id);
  }
}

void Announce::repairRoomLastMessage() {
  if (!chatId_ || !chatroomId) return;
  ChatRoomPtr room = ChatRoom::simpleReadByID(qint64(*chatroomId));
  // When the room already points at another message, this delete changed nothing for it, and its
  // id and time must stay as they are.
  if (!room || room->lastReceiveMessageId != *chatId_) return;
  const QList<AnnouncePtr> page = room->loadAnnounceswithOffset(0);
  // The last entry of the first page takes over. If row 42 was the room's last message and the
  // page now ends with 41, the room gets id 41 and the start time of that row, which may be
  // earlier than before.
  if (!page.isEmpty() && page.last()->chatId()) {
    room->lastReceiveMessageId = *page.last()->chatId();
    room->lastUpdateTime = page.last()->time;
  } else {
    // With no announcement left, -1 stands for "no last message" and the current network time
    // replaces the time of the deleted row.
    room->lastReceiveMessageId = -1;
    room->lastUpdateTime = networkNow();
  }
  room->updateLastMsgIDAndTime();
}
