// Class operations of the broadcast message record that find one row or work on many: hiding a
// list, lookups, read marks and counts, lists, bulk insert and text search.
#include <QStringList>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/MessageSearchGrams.h"
#include "core/database/records/ChatSearch.h"
#include "core/database/records/MessagePayload.h"
#include "core/database/records/MessageTable.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/BroadcastChat.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"

namespace broadcaststore {
QVariantList insertValues(const BroadcastChat& r);  // BroadcastChat.cpp
}

namespace {
using messagestore::run;
using records::bindValue;

const char kHideListReadSQL[] = "SELECT id, msg, msg_type, show FROM BroadcastMessage WHERE group_id=? AND show=1";
const char kCheckMsgExistSQL[] = "SELECT id FROM BroadcastMessage WHERE tr_id=? AND owner=? AND tr_time=?";
const char kReadShownSQL[] = "SELECT * FROM BroadcastMessage WHERE id=? AND show=1";
const char kReadEvenHideSQL[] = "SELECT * FROM BroadcastMessage WHERE id=?";
const char kReadTridSenderSQL[] = "SELECT * FROM BroadcastMessage WHERE tr_id=? AND owner = ? AND from_device = ?";
const char kReadTridSQL[] = "SELECT * FROM BroadcastMessage WHERE tr_id=? AND show=1 AND from_device = ?";
const char kReadTridTimeSQL[] =
    "SELECT * FROM BroadcastMessage WHERE tr_id=? AND show=1 AND time = ? AND from_device = ?";
const char kReadTridTrTimeSQL[] = "SELECT * FROM BroadcastMessage WHERE tr_id=? AND tr_time = ? AND owner = ?";
const char kReadGlobalIdSQL[] = "SELECT * FROM BroadcastMessage WHERE global_id = ?";
const char kReadGlobalIdShowSQL[] = "SELECT * FROM BroadcastMessage WHERE global_id = ? AND show = ?";

// Marking a list read.
const char kReadKindSQL[] = "UPDATE BroadcastMessage SET read_count=1 WHERE group_id=? AND msg_type = ?";
const char kReadMediaKindsSQL[] =
    "UPDATE BroadcastMessage SET read_count=1 WHERE group_id=? AND (msg_type = 2 OR msg_type = 5 OR msg_type = 3 OR "
    "msg_type = 6 OR msg_type = 7 OR msg_type = 8 OR msg_type = ? OR msg_type = ? OR msg_type = ?)";
const char kReadNoticeKindsSQL[] =
    "UPDATE BroadcastMessage SET read_count=1 WHERE group_id=? AND (msg_type = ? OR msg_type = ? OR msg_type = ? OR "
    "msg_type = ?) AND status = ?";
const char kReadTextSQL[] =
    "UPDATE BroadcastMessage SET read_count=1 WHERE group_id=? AND msg_type = 0 AND msg IS NOT NULL AND show =1";
const char kReadShownKindSQL[] =
    "UPDATE BroadcastMessage SET read_count=1 WHERE group_id=? AND msg_type = ? AND msg IS NOT NULL AND show =1";
const char kReadLastKindSQL[] = "UPDATE BroadcastMessage SET read_count = 1 WHERE group_id = ? AND msg_type = ?";

// Read marks up to a time.
const char kUnstartedReadToDeleteSQL[] =
    "SELECT * FROM BroadcastMessage WHERE group_id = ? AND owner <> ? AND (server_time <= ? OR (server_time ISNULL "
    "AND time <= ?)) AND burn_time IS NULL AND read_to_delete_second <>0 AND show = ?";
const char kStartCountdownSQL[] = "UPDATE BroadcastMessage SET burn_time = ?, duedate = ? WHERE id = ?";
const char kHideRowSQL[] = "UPDATE BroadcastMessage SET msg_type = ?, msg = ?, show = ? WHERE id = ?";
const char kReadUpToTimeSQL[] =
    "UPDATE BroadcastMessage SET read_count = 1 WHERE group_id = ? AND read_count = 0 AND owner <> ? AND "
    "(server_time <= ? OR (server_time ISNULL AND time <= ?))";

const char kUnreadAllSQL[] =
    "SELECT COUNT(*) FROM BroadcastMessage WHERE read_count=0 AND show=1 AND group_id IS NOT NULL";
const char kUnreadByGroupSQL[] = "SELECT count(*) FROM BroadcastMessage WHERE read_count=0 AND show=1 AND group_id=?";

// Every row the broadcast send path writes comes from this device (from_device 1).
const char kUnpublishedStickersSQL[] =
    "SELECT * FROM BroadcastMessage WHERE status = ? AND show=1 AND owner = ? AND msg_type = ? AND from_device =1";
const char kUnplayedVoiceSQL[] =
    "SELECT * FROM BroadcastMessage WHERE group_id = ? AND show = 1 AND msg IS NOT NULL AND owner <> ? AND "
    "msg_type = 3 AND play_status = 0 AND server_time > ? ORDER BY IFNULL(server_time, time) DESC, time DESC";
const char kListAllSQL[] = "SELECT * FROM BroadcastMessage WHERE id IS NOT NULL ORDER BY id";
const char kInsertWithIdSQL[] =
    "INSERT INTO BroadcastMessage (id, status, read_count, owner, msg, group_id, time, msg_type, duedate, tr_id, show, "
    "tr_time, receiver, received_member, read_member, hash_content_key, hash_id, hash_type, from_device, send_time, "
    "edited, global_id, server_time, read_to_delete_second, burn_time, from_uuid, play_status, note_type) "
    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char kPinsSQL[] =
    "SELECT * FROM BroadcastMessage WHERE group_id=? AND msg_type=? AND show=1 ORDER BY server_time DESC";
const char kSearchSQL[] =
    "SELECT * FROM BroadcastMessage WHERE msg_type = ? AND show = ? AND UPPER(msg) LIKE ? ORDER BY "
    "IFNULL(server_time, time) DESC, time DESC";

constexpr double kUnplayedVoiceWindowSeconds = 86400;

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

BroadcastChatPtr makeRecord() {
  return std::make_shared<BroadcastChat>();
}

BroadcastChatPtr lookup(database::Connection& db, const char* sql, const QVariantList& values) {
  return messagestore::lookup<BroadcastChatPtr>(db, QString::fromLatin1(sql), values, makeRecord);
}
QList<BroadcastChatPtr> lookupAll(database::Connection& db, const char* sql, const QVariantList& values) {
  return messagestore::lookupAll<BroadcastChatPtr>(db, QString::fromLatin1(sql), values, makeRecord);
}
BroadcastChatPtr lookupInPool(const char* sql, const QVariantList& values) {
  return records::fromReadPool<BroadcastChatPtr>([&](database::Connection& db) { return lookup(db, sql, values); });
}
QList<BroadcastChatPtr> lookupAllInPool(const char* sql, const QVariantList& values) {
  return records::fromReadPool<QList<BroadcastChatPtr>>(
      [&](database::Connection& db) { return lookupAll(db, sql, values); });
}

int count(database::Connection& db, const char* sql, const QVariantList& values) {
  return messagetable::countOf(db, QString::fromLatin1(sql), values);
}

// The shown rows of a list, each holding only id, text, kind and show.
QList<BroadcastChatPtr> shownRowsOfList(database::Connection& db, int groupId) {
  return messagetable::lightRecords<BroadcastChat>(db, QString::fromLatin1(kHideListReadSQL), {groupId}, std::nullopt,
                                                   QString());
}
}  // namespace

// --- Hiding a list ---

void BroadcastChat::hideByGroupid(int groupId, database::Connection& db) {
  messagetable::hideAsRemoved(db, shownRowsOfList(db, groupId));
}

void BroadcastChat::hideByGroupid(int groupId) {
  const QList<BroadcastChatPtr> rows = records::fromReadPool<QList<BroadcastChatPtr>>(
      [groupId](database::Connection& db) { return shownRowsOfList(db, groupId); });
  for (const BroadcastChatPtr& record : rows) {
    record->show = 0;
    record->clear();
    record->messageType = kTypeHidden;
    record->updateMsgTypeAndTextAndShow();
  }
}

// --- Read state ---

void BroadcastChat::readBroadcastChatByGroupID(int groupId) {
  const std::shared_ptr<database::DatabaseQueue> queue = DataBaseManager::instance().getDBQueue();
  if (queue) {
    queue->inTransaction([groupId](database::Connection& db, bool& /*rollback*/) {
      run(db, QString::fromLatin1(kReadKindSQL), {groupId, kTypeDecodeFailed});
      run(db, QString::fromLatin1(kReadMediaKindsSQL), {groupId, kTypeHidden, kTypeRemovedByTimer, kTypeSticker});
      run(db, QString::fromLatin1(kReadNoticeKindsSQL),
          {groupId, 105, foundation::kTypeAnnouncementFile, 101, foundation::kTypeAnnouncementPhoto, 0});
      run(db, QString::fromLatin1(kReadTextSQL), {groupId});
      run(db, QString::fromLatin1(kReadShownKindSQL), {groupId, kTypeContactCard});
      run(db, QString::fromLatin1(kReadShownKindSQL), {groupId, kTypeConference});
      run(db, QString::fromLatin1(kReadLastKindSQL), {groupId, foundation::kTypeStatusNotice});
    });
  }
  platform::DispatchQueue::main()->async(
      [] { platform::NotificationCenter::defaultCenter().post(foundation::kUpdateTabbarAppIconBadgeNotification); });
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

void BroadcastChat::updateMsgReadCountByTime(double readTime, int groupId, const QString& dbOwner,
                                             bool avoidBurnTimeMessage, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kUnstartedReadToDeleteSQL),
                                           {groupId, bindValue(dbOwner), readTime, readTime, true});
  QList<BroadcastChatPtr> rows;
  while (rs.next()) {
    auto record = makeRecord();
    record->setDataWithDBResult(rs);
    record->readToDeleteTime = rs.longLongIntForColumn(QStringLiteral("read_to_delete_second"));
    record->burnTime = readTime + static_cast<double>(record->readToDeleteTime.value_or(0));
    record->dueDate = record->burnTime;
    rows.append(std::move(record));
  }
  rs.close();
  if (avoidBurnTimeMessage && !rows.isEmpty()) return;

  const double now = networkNow();
  for (const BroadcastChatPtr& record : rows) {
    run(db, QString::fromLatin1(kStartCountdownSQL),
        {bindValue(record->burnTime), bindValue(record->dueDate), bindValue(record->chatId())});
    if (*record->burnTime < now) {
      record->clearWithDB(db);
      record->show = 0;
      record->messageType = kTypeHidden;
      run(db, QString::fromLatin1(kHideRowSQL),
          {bindValue(record->messageType), bindValue(record->text()), bindValue(record->show),
           bindValue(record->chatId())});
    }
    // Its due date is set now: the auto-delete list removes it once that passes.
    MessageHooks::autoDelete_AddDuedateMessage(record);
  }
  run(db, QString::fromLatin1(kReadUpToTimeSQL), {groupId, bindValue(dbOwner), readTime, readTime});
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

int BroadcastChat::unreadMessagesWithDB(database::Connection& db) {
  return count(db, kUnreadAllSQL, {});
}

int BroadcastChat::unreadMessagesByGroup(int groupId, database::Connection& db) {
  return count(db, kUnreadByGroupSQL, {groupId});
}

int BroadcastChat::unreadMessagesByGroup(int groupId) {
  return records::fromReadPool<int>([groupId](database::Connection& db) { return unreadMessagesByGroup(groupId, db); },
                                    -1);
}

// --- Single rows ---

bool BroadcastChat::checkReceiverListStr(const QString& list, const QString& user) {
  if (list.isEmpty()) return false;
  return list.split(QLatin1Char(',')).contains(user);
}

bool BroadcastChat::checkMsgExist(double trTime, qint64 trId, const QString& owner, database::Connection& db) {
  return messagestore::exists(db, QString::fromLatin1(kCheckMsgExistSQL), {trId, bindValue(owner), trTime});
}

bool BroadcastChat::checkMsgExist(double trTime, qint64 trId, const QString& owner) {
  return records::fromReadPool<bool>([&](database::Connection& db) { return checkMsgExist(trTime, trId, owner, db); },
                                     false);
}

BroadcastChatPtr BroadcastChat::read(qint64 chatId) {
  return lookupInPool(kReadShownSQL, {chatId});
}

BroadcastChatPtr BroadcastChat::read(qint64 chatId, database::Connection& db) {
  return lookup(db, kReadShownSQL, {chatId});
}

BroadcastChatPtr BroadcastChat::readEvenHide(std::optional<qint64> chatId, database::Connection& db) {
  if (!chatId) return nullptr;
  return lookup(db, kReadEvenHideSQL, {*chatId});
}

BroadcastChatPtr BroadcastChat::readEvenHide(std::optional<qint64> chatId) {
  if (!chatId) return nullptr;
  return records::fromReadPool<BroadcastChatPtr>([&](database::Connection& db) { return readEvenHide(chatId, db); });
}

BroadcastChatPtr BroadcastChat::readTrid(qint64 trId, int fromDevice, const QString& sender) {
  return lookupInPool(kReadTridSenderSQL, {trId, bindValue(sender), fromDevice});
}

BroadcastChatPtr BroadcastChat::readTrid(qint64 trId, int fromDevice) {
  return lookupInPool(kReadTridSQL, {trId, fromDevice});
}

BroadcastChatPtr BroadcastChat::readTrid(qint64 trId, int fromDevice, double time) {
  return lookupInPool(kReadTridTimeSQL, {trId, time, fromDevice});
}

BroadcastChatPtr BroadcastChat::readTrid(qint64 trId, double trTime, const QString& sender, database::Connection& db) {
  return lookup(db, kReadTridTrTimeSQL, {trId, trTime, bindValue(sender)});
}

BroadcastChatPtr BroadcastChat::readTrid(qint64 trId, double trTime, const QString& sender) {
  return records::fromReadPool<BroadcastChatPtr>(
      [&](database::Connection& db) { return readTrid(trId, trTime, sender, db); });
}

BroadcastChatPtr BroadcastChat::readByGlobalID(qint64 globalId, std::optional<int> show, database::Connection& db) {
  if (show) return lookup(db, kReadGlobalIdShowSQL, {globalId, *show != 0 ? 1 : 0});
  return lookup(db, kReadGlobalIdSQL, {globalId});
}

BroadcastChatPtr BroadcastChat::readByGlobalID(qint64 globalId, std::optional<int> show) {
  return records::fromReadPool<BroadcastChatPtr>(
      [&](database::Connection& db) { return readByGlobalID(globalId, show, db); });
}

// --- Lists ---

QList<BroadcastChatPtr> BroadcastChat::unPublishToServerStickerMessages() {
  const QString account = LoginManager::instance().loginAccountName();
  return lookupAllInPool(kUnpublishedStickersSQL, {0, bindValue(account), kTypeSticker});
}

QList<BroadcastChatPtr> BroadcastChat::listUnplayVoiceMessage(int groupId) {
  const QString account = LoginManager::instance().loginAccountName();
  return lookupAllInPool(kUnplayedVoiceSQL, {groupId, bindValue(account), networkNow() - kUnplayedVoiceWindowSeconds});
}

QList<BroadcastChatPtr> BroadcastChat::listAll() {
  return lookupAllInPool(kListAllSQL, {});
}

QList<QVariantMap> BroadcastChat::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QList<QVariantMap> list;
  for (const BroadcastChatPtr& record : listAll()) list.append(record->toDictionaryWithTemplate(tmpl));
  return list;
}

QList<QVariantMap> BroadcastChat::allConvertToDictionary() {
  return allConvertToDictionaryWithTemplate({});
}

void BroadcastChat::createModels(const QList<BroadcastChatPtr>& list) {
  records::createEachInOwnTransaction(
      list.size(),
      [&](database::Connection& db, qsizetype i) {
        const BroadcastChatPtr& record = list.at(i);
        QVariantList values = broadcaststore::insertValues(*record);
        values.prepend(bindValue(record->chatId()));
        const bool ok = db.executeUpdate(QString::fromLatin1(kInsertWithIdSQL), values);
        if (ok) record->setID(db.lastInsertRowId());
        return ok;
      },
      [&](qsizetype i) {
        DLogDebug("createModels -- create groupChat fail -- %@", list.at(i)->groupID().value_or(0));
      });
}

QList<BroadcastChatPtr> BroadcastChat::listPinMessageWithGroupID(int groupId) {
  return lookupAllInPool(kPinsSQL, {groupId, kTypePin});
}

QList<BroadcastChatPtr> BroadcastChat::searchTextMessage(const QString& text) {
  // SQLite's UPPER knows ASCII only: a keyword with case in other scripts is matched by the
  // folded comparison alone.
  const QString pattern = messagetable::likeFindsEveryMatch(text)
                              ? QStringLiteral("%") + text.toUpper() + QStringLiteral("%")
                              : QStringLiteral("%");
  return records::fromReadPool<QList<BroadcastChatPtr>>([&](database::Connection& db) {
    const bool began = db.beginTransaction();
    const QList<BroadcastChatPtr> rows = lookupAll(db, kSearchSQL, {kTypeText, 1, pattern});
    if (began) db.commit();
    QList<BroadcastChatPtr> found;
    // The statement also matches the payload's keys; only the display text counts.
    for (const BroadcastChatPtr& record : rows)
      if (searchindex::foldedContains(record->getMessageString(), text)) found.append(record);
    return found;
  });
}
