/*
 * Moves notes being created, and their files, between database rows and objects. Files can be read
 * from a row and inserted; a note is filled from a row plus a file list the caller has already
 * loaded, or from values through the init methods. Null texts and absent numbers are kept apart
 * from empty texts and zeros.
 */
#include "core/filetransfer/CreatingNote.h"

#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"

namespace filetransfer {

namespace {

// Gives no value both when the result lacks the column and when it holds NULL, so a query that
// leaves the column out still works. A stored 0 comes back as 0, not as absent.
std::optional<qint64> optionalInteger(const database::ResultSet& row, const char* column) {
  const QString name = QLatin1String(column);
  if (row.columnIndexForName(name) < 0 || row.columnIsNull(name)) return std::nullopt;
  return row.longLongIntForColumn(name);
}

// A null text goes in as NULL, as the column is read back.
QVariant nullable(const QString& text) {
  // A null QString becomes NULL, while an empty but non-null one is stored as empty text.
  return text.isNull() ? QVariant() : QVariant(text);
}

}  // namespace

void CreatingNoteFile::setDataWithDBResult(const database::ResultSet& row) {
  file_id = row.longLongIntForColumn(QStringLiteral("id"));
  local_note_id = row.longLongIntForColumn(QStringLiteral("local_note_id"));
  file_name = row.stringForColumn(QStringLiteral("file_name"));
  file_path = row.stringForColumn(QStringLiteral("file_path"));
  thumb_path = row.stringForColumn(QStringLiteral("thumb_path"));
  file_size = row.longLongIntForColumn(QStringLiteral("file_size"));
  width = row.longLongIntForColumn(QStringLiteral("width"));
  height = row.longLongIntForColumn(QStringLiteral("height"));
  object_id = row.stringForColumn(QStringLiteral("object_id"));
  thumb_obj_id = row.stringForColumn(QStringLiteral("thumb_obj_id"));
}

// The values must stay in the order of the column list, as they are bound by position. file_id is
// not among them and is not updated after the insert, so this object does not learn the id of its
// new row.
bool CreatingNoteFile::createInDB(database::Connection& db) const {
  return db.executeUpdate(
      QStringLiteral("INSERT INTO NoteFile (local_note_id, file_name, file_path, thumb_path, file_size, width, height, "
                     "object_id, thumb_obj_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?);"),
      {local_note_id, nullable(file_name), nullable(file_path), nullable(thumb_path), file_size, width, height,
       nullable(object_id), nullable(thumb_obj_id)});
}

// For callers without a connection; those already holding one should use the other overload.
// Returns false when there is no database queue, just as for a failed insert.
bool CreatingNoteFile::createInDB() const {
  const auto queue = DataBaseManager::instance().getDBQueue();
  bool written = false;
  // The result is captured by reference and read right after, which relies on inDatabase()
  // finishing the block before it returns.
  if (queue) queue->inDatabase([this, &written](database::Connection& db) { written = createInDB(db); });
  return written;
}

void CreatingNote::setDataWithDBResult(const database::ResultSet& row, const QList<CreatingNoteFilePtr>& files) {
  local_note_id = row.longLongIntForColumn(QStringLiteral("local_note_id"));
  server_note_id = optionalInteger(row, "server_note_id");
  type = row.stringForColumn(QStringLiteral("type"));
  room_id = row.stringForColumn(QStringLiteral("room_id"));
  note_action = row.stringForColumn(QStringLiteral("note_action"));
  payload = row.stringForColumn(QStringLiteral("payload"));
  receivers = row.stringForColumn(QStringLiteral("receivers"));
  expire_time = optionalInteger(row, "expire_time");
  noteFiles = files;
}

// Leaves local_note_id, server_note_id, note_action and receivers as they were, so on a reused
// object they keep their former values. The file list is replaced, not extended.
void CreatingNote::initWithType(const QString& kind, const QString& roomId, const QString& notePayload,
                                std::optional<qint64> expireTime, const QList<CreatingNoteFilePtr>& files) {
  type = kind;
  room_id = roomId;
  payload = notePayload;
  expire_time = expireTime;
  noteFiles = files;
}

void CreatingNote::initWithServerNoteId(std::optional<qint64> serverNoteId, const QString& kind, const QString& roomId,
                                        const QString& notePayload, std::optional<qint64> expireTime,
                                        const QList<CreatingNoteFilePtr>& files) {
  server_note_id = serverNoteId;
  initWithType(kind, roomId, notePayload, expireTime, files);
}

// A file counts as done once it has an object_id; thumb_obj_id plays no part. With three entries,
// one null, one without an object_id and one with it, the result is 1, so comparing it with the
// list's size treats null entries as not done.
int CreatingNote::getDoneFileCount() const {
  int done = 0;
  for (const CreatingNoteFilePtr& file : noteFiles) {
    if (file && !file->object_id.isEmpty()) ++done;
  }
  return done;
}

}  // namespace filetransfer
