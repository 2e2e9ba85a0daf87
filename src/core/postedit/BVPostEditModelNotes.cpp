// Pending notes of BVPostEditModel: albums, and files added to albums, queued in tables Note and
// NoteFile with their files exported into the media folder, for the transfer hub to upload.
#include <QPointer>
#include <QRegularExpression>

#include "core/crypto/HashKey.h"
#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/filetransfer/CreatingNote.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/postedit/BVPostEditModel.h"
#include "core/postedit/BVPostEditSupport.h"
#include "core/posts/PostPayload.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace posts {

namespace {

// Values of the note_action column. A create goes with server_note_id 0, an edit with the id of an
// existing post.
const QString kActionCreate = QStringLiteral("create");
const QString kActionEdit = QStringLiteral("edit");

// One note to store: its Note row's values and its files, exported on the work queue.
struct QueuedNote {
  // Goes into the type column as the caller passed it.
  QString kind;
  // Stays 0 for an album that the service has not numbered yet.
  qint64 serverNoteId = 0;
  QString action;
  QString roomId;
  // An empty string when only files are added; null is refused before a note is queued.
  QString payload;
  // Null for feed notes, else a fresh random key for a new album or the post's own key for an
  // edit.
  QString zipPassword;
  // Shared pointers to the picked files; storeNote reads their images and URLs later, on the work
  // queue.
  QList<PostFilePtr> files;
};

// queueNote treats the two failures differently: ExportFailed shows the unreadable-file message
// and posts no notification, WriteFailed posts the notification and shows no message.
enum class Queued { Stored, ExportFailed, WriteFailed };

// An edit of the post on the service: null when the post has no id or its room id is not one.
std::shared_ptr<QueuedNote> editNoteOf(const QString& type, const PostPtr& toPost, const QList<PostFilePtr>& files) {
  // The id is checked here so that it can be dereferenced below; the caller still has to fill in
  // payload.
  if (!toPost || !toPost->noteID || !BVPostEditModel::isValidNumberDashString(toPost->roomID)) return nullptr;
  auto note = std::make_shared<QueuedNote>();
  note->kind = type;
  note->serverNoteId = *toPost->noteID;
  note->action = kActionEdit;
  note->roomId = toPost->roomID;
  note->zipPassword = toPost->getZipPassword();
  note->files = files;
  return note;
}

void deleteExports(const QList<filetransfer::CreatingNoteFilePtr>& rows) {
  for (const auto& row : rows) {
    // thumb_path is empty for a row without a thumbnail and null after a failed thumbnail export,
    // so empty names are passed over.
    for (const QString& name : {row->file_path, row->thumb_path}) {
      const QString path = name.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(name);
      if (!path.isEmpty()) QFile::remove(path);
    }
  }
}

// Exports the files (positions count every picked file, skipped ones too) and stores the note
// and its rows in one transaction; on any failure nothing is kept, exports included.
Queued storeNote(const QueuedNote& note) {
  QList<filetransfer::CreatingNoteFilePtr> rows;
  qint32 position = -1;
  for (const PostFilePtr& file : note.files) {
    // Counted before the skip: photo, file already on the service, photo gives the two exports
    // positions 0 and 2.
    ++position;
    if (!file || !file->isLocalFile()) continue;
    auto row = std::make_shared<filetransfer::CreatingNoteFile>();
    // The image wins when a file carries both an image and a URL.
    if (!file->localImage.isNull()) {
      row->file_name = file->fileName;
      row->file_path = BVPostEditModel::exportImageToFilePath(file->localImage, position, note.zipPassword, false);
      row->thumb_path = QStringLiteral("");
      row->width = file->localImage.width();
      row->height = file->localImage.height();
    } else if (!file->localURL.isEmpty()) {
      row->file_name = file->localURL.fileName();
      row->file_path = BVPostEditModel::exportFileToFilePath(file->localURL, note.zipPassword);
      row->thumb_path = QStringLiteral("");
      // The thumbnail waits for the file itself; if that export failed, the check after this block
      // ends the work.
      if (!row->file_path.isNull() && !file->localThumbImage.isNull()) {
        row->thumb_path =
            BVPostEditModel::exportImageToFilePath(file->localThumbImage, position, note.zipPassword, false);
        if (row->thumb_path.isNull()) {
          // The file was exported although its thumbnail was not, so the row joins the list first
          // and deleteExports removes that file as well.
          rows << row;
          deleteExports(rows);
          return Queued::ExportFailed;
        }
      }
    } else {
      continue;
    }
    // This row has produced nothing, so only the exports of earlier rows need deleting.
    if (row->file_path.isNull()) {
      deleteExports(rows);
      return Queued::ExportFailed;
    }
    rows << row;
    // The list holds a pointer to the same row, so the size still reaches it. An unknown size is
    // stored as 0.
    row->file_size = BVPostEditModel::getFileSizeWithPath(row->file_path).value_or(0);
  }

  const auto queue = DataBaseManager::instance().getDBQueue();
  bool stored = false;
  if (queue) {
    queue->inTransaction([&](database::Connection& db, bool& rollback) {
      // Set first, so that each early return below undoes the Note row together with the NoteFile
      // rows already inserted. Only the last lines of the lambda clear it.
      rollback = true;
      if (!db.executeUpdate(QStringLiteral("INSERT INTO Note (type, server_note_id, note_action, room_id, payload, "
                                           "expire_time, status) VALUES(?,?,?,?,?,?,?);"),
                            {note.kind, note.serverNoteId, note.action, note.roomId, note.payload, 0, 0}))
        return;
      // Read before the NoteFile inserts, since each of those changes the last inserted id.
      const qint64 localNoteId = db.lastInsertRowId();
      for (const auto& row : rows) {
        row->updateLocalNoteId(localNoteId);
        // An unnamed file gets NULL in file_name, not an empty string.
        if (!db.executeUpdate(QStringLiteral("INSERT INTO NoteFile (local_note_id, file_name, file_path, thumb_path, "
                                             "file_size, width, height)  VALUES(?, ?, ?, ?, ?, ?, ?);"),
                              {localNoteId, row->file_name.isNull() ? QVariant() : QVariant(row->file_name),
                               row->file_path, row->thumb_path, row->file_size, row->width, row->height}))
          return;
      }
      rollback = false;
      stored = true;
    });
  }
  // Also reached when there is no database queue; the exports would otherwise stay in the media
  // folder with no row naming them.
  if (!stored) {
    DLogError("pending note not stored");
    deleteExports(rows);
    return Queued::WriteFailed;
  }
  return Queued::Stored;
}

}  // namespace

// Groups of ASCII digits joined by single dashes: 12 and 12-34 pass, while 12-, -12 and 1--2 fail,
// as does an empty string.
bool BVPostEditModel::isValidNumberDashString(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[0-9]+(-[0-9]+)*$"));
  return !text.isEmpty() && pattern.match(text).hasMatch();
}

QString BVPostEditModel::getPayloadContent(const filetransfer::CreatingNote& note) {
  return PostPayload::albumNoticeColumn(note.payload, note.room_id, QStringLiteral("msg"));
}

// Exports and writes on the work queue, then reports on the main queue. The note is shared by both
// lambdas, so it outlives the caller. The block is told true when the note is stored locally,
// which says nothing yet about its upload.
void BVPostEditModel::queueNote(const std::shared_ptr<void>& queued, bool notify, ResultBlock resultCompletion) {
  // The pointer arrives as void because QueuedNote is known only inside this file. It must really
  // point to a QueuedNote, as the cast checks nothing.
  const auto note = std::static_pointer_cast<QueuedNote>(queued);
  QPointer<BVPostEditModel> weak(this);
  workQueue_->async([weak, note, notify, resultCompletion] {
    const Queued outcome = storeNote(*note);
    platform::DispatchQueue::main()->async([weak, note, notify, outcome, resultCompletion] {
      if (weak && outcome == Queued::ExportFailed) weak->showError(foundation::localized(postedit::kFileUnreadableKey));
      if (weak && resultCompletion) resultCompletion(outcome == Queued::Stored);
      // The room's list reloads whenever the tables may have changed.
      if (notify && outcome != Queued::ExportFailed)
        platform::NotificationCenter::defaultCenter().post(foundation::kCreatingNoteCompleteNotification, note->roomId);
    });
  });
}

// Builds a create note and hands it to queueNote. The unnamed parameters have no effect on it. The
// early refusal calls the block directly, before this method returns, unlike the outcome of a
// queued note.
void BVPostEditModel::createNoteBackground(const QString& type, const QString& payload,
                                           const QList<PostFilePtr>& postFiles, std::optional<qint64>, bool,
                                           const QJsonObject&, ResultBlock resultCompletion) {
  auto note = std::make_shared<QueuedNote>();
  note->kind = type;
  note->action = kActionCreate;
  note->roomId = createRoomIDString();
  // The same key goes into createPayload and into the file exports, so it must be made once per
  // note.
  note->zipPassword = usageType == PostUsageTypeFeed ? QString() : HashKey::createRandomAESKeyString();
  note->payload = note->roomId.isNull() ? QString() : createPayload(payload, note->zipPassword, note->roomId);
  // Catches both a missing room id and a payload that could not be made.
  if (note->payload.isNull()) {
    DLogWarn("TRACE_POST create post fil mediaInfoString nil");
    if (resultCompletion) resultCompletion(false);
    return;
  }
  note->files = postFiles;
  queueNote(note, true, std::move(resultCompletion));
}

void BVPostEditModel::addNoteFileBackground(const QString& type, const PostPtr& toPost,
                                            const QList<PostFilePtr>& addPostFiles, ResultBlock resultCompletion) {
  const auto note = editNoteOf(type, toPost, addPostFiles);
  if (!note) {
    if (resultCompletion) resultCompletion(false);
    return;
  }
  // Empty rather than null: this edit brings files and no new text.
  note->payload = QStringLiteral("");
  queueNote(note, true, std::move(resultCompletion));
}

// Queues new text and files as one edit. Unlike the other two entry points it passes notify as
// false, so no completion notification is posted and the caller learns the outcome from the block
// alone.
void BVPostEditModel::editNoteBackground(const QString& type, const PostPtr& toPost, const QString& payload,
                                         const QList<PostFilePtr>& postFiles, const QList<qint64>&,
                                         std::optional<qint64>, bool, const QJsonObject&,
                                         ResultBlock resultCompletion) {
  const auto note = editNoteOf(type, toPost, postFiles);
  if (!note) {
    if (resultCompletion) resultCompletion(false);
    return;
  }
  // Encoded with the post's own password and room, the same password its new files are exported
  // with.
  note->payload = createPayload(payload, note->zipPassword, note->roomId);
  if (note->payload.isNull()) {
    DLogWarn("TRACE_POST edit post fil mediaInfoString nil");
    if (resultCompletion) resultCompletion(false);
    return;
  }
  queueNote(note, false, std::move(resultCompletion));
}

}  // namespace posts
