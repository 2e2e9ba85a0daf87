// Note and album file uploads of DataTransferHandler: the background pass over the post editor's
// pending notes.
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QVariantMap>
#include <condition_variable>

#include "core/api/calls/PostCalls.h"
#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/filetransfer/CreatingNote.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace filetransfer {

namespace {

const QString kNoteFolder = QStringLiteral("note");

// Notes being handled by a pass of any hub, by account and local note id. Passes of different
// hubs (start-up, a save in the editor) overlap; without this both would upload and publish.
struct NoteClaims {
  std::mutex mutex;
  QSet<QString> held;
};
NoteClaims& claims() {
  static NoteClaims c;
  return c;
}
QString claimKey(const QString& account, qint64 localNoteId) {
  return account + QLatin1Char('/') + QString::number(localNoteId);
}
// False when another pass holds the note.
bool claimNote(const QString& key) {
  std::lock_guard lock(claims().mutex);
  if (claims().held.contains(key)) return false;
  claims().held.insert(key);
  return true;
}
void releaseNote(const QString& key) {
  std::lock_guard lock(claims().mutex);
  claims().held.remove(key);
}

// The work of one note, shared by the pass and the upload completions.
struct NotePass {
  std::mutex mutex;
  std::condition_variable uploaded;
  bool uploadDone = false;
  QJsonArray fileInfo;
  int finishFileCount = 0;
};

QJsonObject fileInfoEntry(const CreatingNoteFile& file, const QString& objectId, const QString& thumbObjectId) {
  QString name = file.file_name;
  if (name.isEmpty()) name = file.file_path.section(QLatin1Char('/'), -1);
  return QJsonObject{
      {QStringLiteral("objectId"), objectId},
      {QStringLiteral("thumbObjectId"), thumbObjectId.isNull() ? QString(QLatin1String("")) : thumbObjectId},
      {QStringLiteral("creatorId"), LoginManager::instance().user_id()},
      {QStringLiteral("creatorName"), LoginManager::instance().loginAccountName()},
      {QStringLiteral("filename"), name},
      {QStringLiteral("imgWidth"), file.width},
      {QStringLiteral("imgHeight"), file.height},
      {QStringLiteral("size"), file.file_size},
  };
}

// The bytes of a prepared file; none when it is missing or empty (nothing uploads an empty file).
std::optional<QByteArray> mediaData(const QString& fileName) {
  if (fileName.isEmpty()) return std::nullopt;
  const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName);
  if (path.isEmpty()) return std::nullopt;
  std::optional<QByteArray> data = DNMRMediaFileManager::instance().getDatabyPath(path);
  if (data && data->isEmpty()) return std::nullopt;
  return data;
}

void deleteMediaFile(const QString& fileName) {
  if (fileName.isEmpty()) return;
  const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName);
  if (path.isEmpty()) return;
  DNMRMediaFileManager::instance().deleteFileByPath(
      path, [](const std::optional<platform::Error>&) {}, platform::DispatchQueue::global());
}

bool inAccountDatabase(const std::function<void(database::Connection&)>& block) {
  const auto queue = DataBaseManager::instance().getDBQueue();
  return queue && queue->inDatabase(block);
}

// One part of a note file's upload: the picture ("file_key") or its thumbnail ("thumb_key").
UploadObjectPtr notePart(const CreatingNoteFile& file, const QByteArray& data, const QString& field) {
  auto part = std::make_shared<UploadObject>();
  part->fileName = file.file_name;
  part->fields = field;
  part->mime = QStringLiteral("image/jpeg");
  part->fileData = data;
  part->tag = file.file_id;
  return part;
}

using Handler = std::shared_ptr<DataTransferHandler>;

// The upload of one note file answered: a stored file keeps its object ids and joins the note's
// file list; either way the pass waiting on it goes on.
void noteFileUploaded(const Handler& self, const std::shared_ptr<NotePass>& pass,
                      const QList<CreatingNoteFilePtr>& files, qint64 localNoteId, qint64 code,
                      const std::optional<QList<UploadObjectPtr>>& stored) {
  if (code == kUploadBatchStored && stored && !stored->isEmpty()) {
    QString objectId;
    QString thumbObjectId = QStringLiteral("");
    if (stored->size() == 1) {
      objectId = DataTransferHandler::noteObjectIdFromKey(stored->first()->s3Key);
    } else {
      for (const UploadObjectPtr& part : *stored) {
        if (part->fields == QStringLiteral("thumb_key"))
          thumbObjectId = DataTransferHandler::noteObjectIdFromKey(part->s3Key);
        else
          objectId = DataTransferHandler::noteObjectIdFromKey(part->s3Key);
      }
    }
    const qint64 fileId = stored->first()->tag.value_or(-1);
    self->updateCreatingNoteFileObjectId(fileId, objectId, thumbObjectId);
    int finished = 0;
    {
      std::lock_guard lock(pass->mutex);
      for (const CreatingNoteFilePtr& f : files) {
        if (f->file_id == fileId) {
          pass->fileInfo.append(fileInfoEntry(*f, objectId, thumbObjectId));
          break;
        }
      }
      finished = ++pass->finishFileCount;
    }
    platform::NotificationCenter::defaultCenter().post(
        foundation::kOneCreatingNoteFileCompleteNotification,
        QVariantMap{{QStringLiteral("localNoteId"), localNoteId}, {QStringLiteral("finishFileCount"), finished}});
  }
  {
    std::lock_guard lock(pass->mutex);
    pass->uploadDone = true;
  }
  pass->uploaded.notify_all();
}

// Publishes the note with all its files (on the main queue): a new album, or files added to an
// existing one. Once published, its local files and rows go. The claim is released either way.
void publishNote(const Handler& self, const CreatingNotePtr& note, const QJsonArray& fileInfo, const QString& claim) {
  platform::DispatchQueue::main()->async([self, note, fileInfo, claim] {
    auto published = [self, note, claim](const api::ReplyData& reply, const api::HttpResponse&,
                                         const std::optional<platform::Error>& error) {
      const qint64 status = error ? 0 : api::replyStatus(reply.json);
      if (status == 1) {
        for (const CreatingNoteFilePtr& file : note->noteFiles) {
          deleteMediaFile(file->file_path);
          deleteMediaFile(file->thumb_path);
        }
        self->deleteDBCreatingNotes(note->local_note_id);
        platform::NotificationCenter::defaultCenter().post(foundation::kCreatingNoteCompleteNotification,
                                                           note->room_id);
        platform::NotificationCenter::defaultCenter().post(
            foundation::kUpdateAlbumNotification, note->server_note_id ? QVariant(*note->server_note_id) : QVariant());
      } else {
        const QJsonValue given = reply.object().value(QStringLiteral("status"));
        DLogInfo("creat note api fail: %@",
                 given.isUndefined() ? QStringLiteral("(null)") : given.toVariant().toString());
      }
      releaseNote(claim);
    };
    if (note->note_action == QStringLiteral("create")) {
      api::PostCalls::instance().createAlbumWithRoomID(note->room_id, note->payload, fileInfo, note->expire_time,
                                                       QJsonArray(), published);
    } else if (note->note_action == QStringLiteral("edit") && note->server_note_id) {
      api::PostCalls::instance().addFileInfoWithNoteID(QString::number(*note->server_note_id), fileInfo, published);
    } else {
      releaseNote(claim);
    }
  });
}

}  // namespace

bool DataTransferHandler::isValidNumberDashString(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (!(c == u'-' || (c >= u'0' && c <= u'9'))) return false;
  }
  return true;
}

QString DataTransferHandler::noteObjectIdFromKey(const QString& storageKey) {
  const QStringList parts = storageKey.split(QLatin1Char('/'));
  return parts.size() >= 2 ? parts.at(1) : storageKey;
}

std::optional<QList<CreatingNotePtr>> DataTransferHandler::getCreatingNotes() {
  std::optional<QList<CreatingNotePtr>> notes;
  inAccountDatabase([&notes](database::Connection& db) {
    database::ResultSet rows = db.executeQuery(QStringLiteral("SELECT * FROM Note"));
    bool any = false;
    QList<CreatingNotePtr> kept;
    while (rows.next()) {
      any = true;
      const qint64 localNoteId = rows.longLongIntForColumn(QStringLiteral("local_note_id"));
      QList<CreatingNoteFilePtr> files;
      database::ResultSet fileRows =
          db.executeQuery(QStringLiteral("SELECT * FROM NoteFile WHERE local_note_id = ?"), {localNoteId});
      while (fileRows.next()) {
        auto file = std::make_shared<CreatingNoteFile>();
        file->setDataWithDBResult(fileRows);
        files.append(file);
      }
      auto note = std::make_shared<CreatingNote>();
      note->setDataWithDBResult(rows, files);
      if (isValidNumberDashString(note->room_id)) kept.append(note);
    }
    if (any) notes = kept;
  });
  return notes;
}

void DataTransferHandler::deleteDBCreatingNotes(qint64 localNoteId) {
  inAccountDatabase([localNoteId](database::Connection& db) {
    db.executeUpdate(QStringLiteral("DELETE FROM NoteFile WHERE local_note_id = ?"), {localNoteId});
    db.executeUpdate(QStringLiteral("DELETE FROM Note WHERE local_note_id = ?"), {localNoteId});
  });
}

void DataTransferHandler::deleteCreatingNoteFile(qint64 fileId) {
  inAccountDatabase([fileId](database::Connection& db) {
    db.executeUpdate(QStringLiteral("DELETE FROM NoteFile WHERE id = ?"), {fileId});
  });
}

void DataTransferHandler::updateCreatingNoteFileObjectId(qint64 fileId, const QString& objectId,
                                                         const QString& thumbObjId) {
  inAccountDatabase([fileId, objectId, thumbObjId](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE NoteFile SET object_id = ?, thumb_obj_id = ? WHERE id = ?"),
                     {objectId, thumbObjId, fileId});
  });
}

bool DataTransferHandler::checkCreatingNoteExist(qint64 localNoteId) {
  bool exists = false;
  inAccountDatabase([localNoteId, &exists](database::Connection& db) {
    database::ResultSet rows =
        db.executeQuery(QStringLiteral("SELECT * FROM Note WHERE local_note_id = ?"), {localNoteId});
    exists = rows.next();
  });
  return exists;
}

void DataTransferHandler::uploadNoteFiles() {
  const auto self = shared_from_this();
  internalQueue_->async([self] {
    const std::optional<QList<CreatingNotePtr>> notes = self->getCreatingNotes();
    if (!notes) return;
    for (const CreatingNotePtr& note : *notes) self->uploadCreatingNote(note);
  });
}

void DataTransferHandler::uploadCreatingNote(const CreatingNotePtr& note) {
  const QString claim = claimKey(LoginManager::instance().loginAccountName(), note->local_note_id);
  if (!claimNote(claim)) return;
  if (note->noteFiles.isEmpty()) {
    deleteDBCreatingNotes(note->local_note_id);
    releaseNote(claim);
    return;
  }

  auto pass = std::make_shared<NotePass>();
  for (const CreatingNoteFilePtr& file : note->noteFiles) {
    if (!checkCreatingNoteExist(note->local_note_id)) {
      platform::NotificationCenter::defaultCenter().post(foundation::kCreatingNoteCompleteNotification, note->room_id);
      break;
    }
    if (!file->object_id.isEmpty()) {
      std::lock_guard lock(pass->mutex);
      pass->fileInfo.append(fileInfoEntry(*file, file->object_id, file->thumb_obj_id));
      continue;
    }

    QList<UploadObjectPtr> parts;
    if (const std::optional<QByteArray> data = mediaData(file->file_path)) {
      parts.append(notePart(*file, *data, QStringLiteral("file_key")));
    } else {
      // Without its file the row goes; its thumbnail alone is never sent in the file's place.
      deleteCreatingNoteFile(file->file_id);
      deleteMediaFile(file->thumb_path);
      continue;
    }
    if (!file->thumb_path.isEmpty()) {
      if (const std::optional<QByteArray> thumb = mediaData(file->thumb_path))
        parts.append(notePart(*file, *thumb, QStringLiteral("thumb_key")));
    }
    if (parts.isEmpty()) continue;

    {
      std::lock_guard lock(pass->mutex);
      pass->uploadDone = false;
    }
    const auto self = shared_from_this();
    const auto files = note->noteFiles;
    const qint64 localNoteId = note->local_note_id;
    uploadFileV5(parts, kNoteFolder, QString(), nullptr,
                 [self, pass, files, localNoteId](qint64 code, const std::optional<QList<UploadObjectPtr>>& stored) {
                   noteFileUploaded(self, pass, files, localNoteId, code, stored);
                 });
    // One upload at a time: the pass waits for this file's completion before the next.
    std::unique_lock lock(pass->mutex);
    pass->uploaded.wait(lock, [&pass] { return pass->uploadDone; });
  }

  QJsonArray fileInfo;
  {
    std::lock_guard lock(pass->mutex);
    fileInfo = pass->fileInfo;
  }
  if (fileInfo.size() != note->noteFiles.size()) {
    // Not every file has an object id yet: a later pass continues.
    releaseNote(claim);
    return;
  }

  publishNote(shared_from_this(), note, fileInfo, claim);
}

}  // namespace filetransfer
