#pragma once
// The post editor's pending notes (tables Note and NoteFile of the signed-in account): a post or
// album being created, or files being added to a post, whose files are still to be uploaded.
// The transfer hub's note pass reads them, records the files' storage object ids and deletes
// the rows once the post is published.
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace database {
class Connection;
class ResultSet;
}  // namespace database

namespace filetransfer {

// One row of table NoteFile.
struct CreatingNoteFile {
  qint64 file_id = 0;  // column id
  qint64 local_note_id = 0;
  QString file_name;
  QString file_path;   // a file name in the account's media folder
  QString thumb_path;  // likewise; empty or null when there is no thumbnail
  qint64 file_size = 0;
  qint64 width = 0;  // a stored fraction is cut to its integer part
  qint64 height = 0;
  QString object_id;     // storage object id once uploaded; null before
  QString thumb_obj_id;  // the thumbnail's; null or empty when none

  void setDataWithDBResult(const database::ResultSet& row);
  void updateLocalNoteId(qint64 localNoteId) { local_note_id = localNoteId; }
  // Inserts the record as a new row, every column but the id bound (the record's file_id is not
  // updated). The first form runs on the signed-in account's database queue and waits for it;
  // the second inside a block already on it. False when the row was not written.
  bool createInDB() const;
  bool createInDB(database::Connection& db) const;
};
using CreatingNoteFilePtr = std::shared_ptr<CreatingNoteFile>;

// One row of table Note with its files.
struct CreatingNote {
  qint64 local_note_id = 0;
  std::optional<qint64> server_note_id;  // the post's id on the service ("edit"); none when NULL
  QString type;
  QString room_id;
  QString note_action;  // "create" or "edit"
  QString payload;
  QString receivers;
  std::optional<qint64> expire_time;  // none when NULL
  QList<CreatingNoteFilePtr> noteFiles;

  void setDataWithDBResult(const database::ResultSet& row, const QList<CreatingNoteFilePtr>& files);
  void initWithType(const QString& kind, const QString& roomId, const QString& notePayload,
                    std::optional<qint64> expireTime, const QList<CreatingNoteFilePtr>& files);
  void initWithServerNoteId(std::optional<qint64> serverNoteId, const QString& kind, const QString& roomId,
                            const QString& notePayload, std::optional<qint64> expireTime,
                            const QList<CreatingNoteFilePtr>& files);
  int getAllFileCount() const { return int(noteFiles.size()); }
  // Files whose object id is present and not empty.
  int getDoneFileCount() const;
};
using CreatingNotePtr = std::shared_ptr<CreatingNote>;

}  // namespace filetransfer
