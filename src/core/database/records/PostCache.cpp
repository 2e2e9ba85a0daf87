/*
 * Stores a post's text and update time under a room id, and reads or deletes it by that id, all on
 * the caller's handle.
 */
#include "core/database/records/PostCache.h"

#include "core/database/ResultSet.h"
#include "core/database/records/RecordSupport.h"

bool PostCache::inserOrReplaceToDBRoomID(const QString& roomID, const QString& postData, std::optional<int> updateTime,
                                         database::Connection& db) {
  // Empty but non-null texts pass, and so does an update time of 0; only absent values are
  // refused.
  if (roomID.isNull() || postData.isNull() || !updateTime) return false;
  // Only the update's outcome counts: it writes the values whether or not the insert made the row.
  db.executeUpdate(QString::fromLatin1(kInsertSQL), {roomID, postData, *updateTime});
  // The room id is bound last here but first in the insert.
  return db.executeUpdate(QString::fromLatin1(kUpdateSQL), {postData, *updateTime, roomID});
}

PostCachePtr PostCache::getPostCacheByRoomID(const QString& roomID, database::Connection& db) {
  // Stays null when no row matches; with several rows, the last one read is returned.
  PostCachePtr cache;
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kSelectSQL), {records::bindValue(roomID)});
  while (rs.next()) {
    cache = std::make_shared<PostCache>();
    cache->postData = rs.stringForColumn(QStringLiteral("post_data"));
    cache->roomID = rs.stringForColumn(QStringLiteral("room_id"));
    cache->updateTime = rs.intForColumn(QStringLiteral("update_time"));
  }
  rs.close();
  return cache;
}

bool PostCache::deletePostCacheByRoomID(const QString& roomID, database::Connection& db) {
  return db.executeUpdate(QString::fromLatin1(kDeleteSQL), {records::bindValue(roomID)});
}
