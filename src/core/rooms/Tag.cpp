/*
 * Reads and writes tags through fixed SQL texts and an open handle, and answers a few room
 * questions for the chat list. The status column drives synchronisation: setAllUnsyncWithDB marks
 * every row, the rows still wanted are written again with status 1, and deleteUnsyncWithDB removes
 * the rest. Run out of that order, the last step removes the wrong rows or none.
 */
#include "core/rooms/Tag.h"

#include "core/database/DataBaseManager.h"

namespace {
const QString kTagId = QStringLiteral("tag_id");
const QString kTagName = QStringLiteral("tag_name");
const QString kMemberCount = QStringLiteral("member_count");
const QString kStatus = QStringLiteral("status");
// Not a stored column but the alias given to the count in kCountExpiredSQL; the two must match.
const QString kExpiredCount = QStringLiteral("expired_count");
}  // namespace

// Differs from the copy constructor, which also takes over lastMessage, the times and the
// favourite value.
TagPtr Tag::copy() const {
  // A copy carries the stored columns only, not the in-memory room values.
  auto tag = std::make_shared<Tag>();
  tag->tag_id = tag_id;
  tag->tag_name = tag_name;
  tag->member_count = member_count;
  tag->status = status;
  return tag;
}

// Touches only the stored columns, so room values already set on this object survive a reload.
void Tag::setDataWithDBResult(const database::ResultSet& rs) {
  tag_id = rs.intForColumn(kTagId);
  tag_name = rs.stringForColumn(kTagName);
  member_count = rs.intForColumn(kMemberCount);
  status = rs.intForColumn(kStatus);
}

// Two separate tags without a tag_id are not equal; names and counts play no part.
bool Tag::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* tag = dynamic_cast<const Tag*>(&other);
  return tag && tag_id && tag->tag_id && *tag_id == *tag->tag_id;
}

bool Tag::createWithDB(database::Connection& db) {
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kInsertSQL), {records::bindValue(tag_id), records::bindValue(tag_name),
                                                         records::bindValue(member_count), records::bindValue(status)});
  DNMR_LOG_DB_WRITE(records::kCreateLog, kTableName, ok);
  return ok;
}

// Writes status as well, so a tag saved here with status 0 during a synchronisation is still
// removed at its end.
bool Tag::updateWithDB(database::Connection& db) {
  const bool ok =
      db.executeUpdate(QString::fromLatin1(kUpdateSQL), {records::bindValue(tag_name), records::bindValue(member_count),
                                                         records::bindValue(status), records::bindValue(tag_id)});
  DNMR_LOG_DB_WRITE(records::kUpdateLog, kTableName, ok);
  return ok;
}

// Leaves member_count and status in the row alone, so a rename can't disturb a running
// synchronisation.
bool Tag::updateTagNameWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kUpdateTagNameSQL),
                                   {records::bindValue(tag_name), records::bindValue(tag_id)});
  DNMR_LOG_DB_WRITE(records::kUpdateLog, kTableName, ok);
  return ok;
}

bool Tag::deleteWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {records::bindValue(tag_id)});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, kTableName, ok);
  return ok;
}

// The result goes to the log only; callers are not told of a failure.
void Tag::deleteAllWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteAllSQL));
  DNMR_LOG_DB_WRITE(records::kDeleteAllLog, kTableName, ok);
}

bool Tag::setAllUnsyncWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kSetAllUnsyncSQL), {kStatusUnsynced});
  DNMR_LOG_DB_WRITE(records::kUpdateLog, kSetAllUnsyncSubject, ok);
  return ok;
}

// Suppose tags 1, 2 and 3 were all set to 0 and then 1 and 3 were written with status 1: only 2 is
// deleted. If nothing was rewritten after the marking, this empties the table.
bool Tag::deleteUnsyncWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteUnsyncSQL), {kStatusUnsynced});
  DNMR_LOG_DB_WRITE(records::kDeleteLog, kDeleteUnsyncSubject, ok);
  return ok;
}

TagPtr Tag::loadWithTagID(int tagID, database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kLoadByTagIdSQL), {tagID});
  return records::readLast<Tag>(rs);
}

// The tag id doubles as the list's group id, so this is the same lookup under the room's term.
TagPtr Tag::readByGroupID(int tagID, database::Connection& db) {
  return loadWithTagID(tagID, db);
}

TagPtr Tag::readByGroupID(int tagID) {
  return records::fromReadPool<TagPtr>([tagID](database::Connection& db) { return loadWithTagID(tagID, db); });
}

// Rows whose tag_id is NULL are left out by the query.
QList<TagPtr> Tag::listAllWithDB(database::Connection& db) {
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kListAllSQL));
  return records::readAll<Tag>(rs);
}

// The handle is unused, because a tag's last message has no column to be stored in.
void Tag::updateLastMessageWithDB(database::Connection&) {
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

QList<BroadcastChatPtr> Tag::loadInprogressMessages(const QString&) const {
  return {};
}

bool Tag::haveExpiredMessage(const QString& sender, database::Connection& db) const {
  database::ResultSet rs =
      db.executeQuery(QString::fromLatin1(kCountExpiredSQL), {records::bindValue(tag_id), records::bindValue(sender)});
  // COUNT yields a row even when nothing matches, so next() fails only if the query itself gave no
  // result, which then counts as "not expired". For instance, a kind 0 message with status 1 is
  // counted (1 < 2), one with status 2 is not.
  const bool expired = rs.next() && rs.longLongIntForColumn(kExpiredCount) > 0;
  rs.close();
  return expired;
}
