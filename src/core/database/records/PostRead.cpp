#include "core/database/records/PostRead.h"

#include "core/database/ResultSet.h"

bool PostRead::inserOrReplaceToDBNoteID(std::optional<qint64> noteID, std::optional<qint64> updateTime,
                                        database::Connection& db) {
  if (!noteID || !updateTime) return false;
  // Only the update's outcome counts: it writes the value whether or not the insert made the row.
  db.executeUpdate(QString::fromLatin1(kInsertSQL), {*noteID, *updateTime});
  return db.executeUpdate(QString::fromLatin1(kUpdateSQL), {*updateTime, *noteID});
}

PostReadPtr PostRead::readPostReadByNoteID(std::optional<qint64> noteID, database::Connection& db) {
  if (!noteID) return nullptr;
  PostReadPtr read;
  database::ResultSet rs = db.executeQuery(QString::fromLatin1(kSelectSQL), {*noteID});
  while (rs.next()) {
    read = std::make_shared<PostRead>();
    read->noteID = noteID;
    read->readTime = rs.longLongIntForColumn(QStringLiteral("read_time"));
  }
  rs.close();
  return read;
}
