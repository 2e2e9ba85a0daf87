#include "core/filetransfer/CreatingNote.h"

#include "core/database/ResultSet.h"

namespace filetransfer {

namespace {

std::optional<qint64> optionalInteger(const database::ResultSet& row, const char* column) {
  const QString name = QLatin1String(column);
  if (row.columnIndexForName(name) < 0 || row.columnIsNull(name)) return std::nullopt;
  return row.longLongIntForColumn(name);
}

}  // namespace

void CreatingNoteFile::setDataWithDBResult(const database::ResultSet& row) {
  file_id = row.longLongIntForColumn(QStringLiteral("id"));
  local_note_id = row.longLongIntForColumn(QStringLiteral("local_note_id"));
  file_name = row.stringForColumn(QStringLiteral("file_name"));
  file_path = row.stringForColumn(QStringLiteral("file_path"));
  thumb_path = row.stringForColumn(QStringLiteral("thumb_path"));
  file_size = row.longLongIntForColumn(QStringLiteral("file_size"));
  width = row.doubleForColumn(QStringLiteral("width"));
  height = row.doubleForColumn(QStringLiteral("height"));
  object_id = row.stringForColumn(QStringLiteral("object_id"));
  thumb_obj_id = row.stringForColumn(QStringLiteral("thumb_obj_id"));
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

}  // namespace filetransfer
