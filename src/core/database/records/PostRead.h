#pragma once
// The time value of a post when the user last opened it, table PostRead; a post without a row,
// or with an earlier stored time, counts as unread. Class operations on the caller's handle.
#include <memory>
#include <optional>

#include "core/database/Connection.h"

class PostRead;
using PostReadPtr = std::shared_ptr<PostRead>;

class PostRead {
 public:
  static constexpr char kInsertSQL[] = "INSERT or IGNORE INTO PostRead (note_id, read_time) VALUES(?, ?)";
  static constexpr char kUpdateSQL[] = "UPDATE PostRead SET read_time = ? WHERE note_id = ?";
  static constexpr char kSelectSQL[] = "SELECT read_time FROM PostRead WHERE note_id=?";

  std::optional<qint64> noteID;    // nullopt = nil
  std::optional<qint64> readTime;  // in the unit of the post's own time; nullopt = nil

  // Writes the post's read time (insert when new, then update); false at once when a value is
  // missing, else the update's outcome.
  static bool inserOrReplaceToDBNoteID(std::optional<qint64> noteID, std::optional<qint64> updateTime,
                                       database::Connection& db);
  // The post's read time, or nullptr (never opened, or no id given).
  static PostReadPtr readPostReadByNoteID(std::optional<qint64> noteID, database::Connection& db);
};
