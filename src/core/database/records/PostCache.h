#pragma once
// The cached post list of one room, table PostCache: the list as JSON text with the time value
// handed in with it. Class operations on the caller's handle.
#include <QString>
#include <memory>
#include <optional>

#include "core/database/Connection.h"

class PostCache;
using PostCachePtr = std::shared_ptr<PostCache>;

class PostCache {
 public:
  static constexpr char kInsertSQL[] =
      "INSERT or IGNORE INTO PostCache (room_id, post_data, update_time) VALUES(?, ?, ?)";
  static constexpr char kUpdateSQL[] = "UPDATE PostCache SET post_data = ?, update_time = ? WHERE room_id = ?";
  static constexpr char kSelectSQL[] = "SELECT * FROM PostCache WHERE room_id = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM PostCache WHERE room_id = ?";

  QString roomID;                 // null = nil
  QString postData;               // JSON text of the post list; null = nil
  std::optional<int> updateTime;  // nullopt = nil

  // Writes the room's list (insert when new, then update); false at once when a value is missing,
  // else the update's outcome.
  static bool inserOrReplaceToDBRoomID(const QString& roomID, const QString& postData, std::optional<int> updateTime,
                                       database::Connection& db);
  // The room's cache, or nullptr.
  static PostCachePtr getPostCacheByRoomID(const QString& roomID, database::Connection& db);
  // True when the statement ran, whether or not the room had a cache.
  static bool deletePostCacheByRoomID(const QString& roomID, database::Connection& db);
};
