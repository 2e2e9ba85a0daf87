/*
 * Fetches voice audio, thumbnails, GIFs and note images, stores all but the note images as files
 * and records their names in the rows' payloads. A request is queued with schedule(), its work
 * step reads the payload and starts a download, and the result step unpacks, saves and updates the
 * row inside the account's database queue. Rows are read again there, because they may have
 * changed or gone during the download. The internal queue doubles as the running flag: once it is
 * dropped, queued work and late voice, thumbnail and GIF answers are discarded. Voice results end
 * in one process-wide hook, the others in the caller's completion.
 */
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/database/records/MessageProtocol.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace filetransfer {

namespace {

using foundation::kTypeImage;
using foundation::kTypeVideo;
using foundation::kTypeVoice;

// Function-local static, so it is built on first use and does not depend on the initialisation
// order of other files. It guards the hook below.
std::mutex& voiceCompleteMutex() {
  static std::mutex mutex;
  return mutex;
}
// One hook shared by the servicers of all accounts, which is why the account name is passed to it.
// The reference is to the shared object itself, so hold voiceCompleteMutex() while reading or
// assigning it.
DNMRIMDownloadFileServicer::VoiceComplete& voiceCompleteHook() {
  static DNMRIMDownloadFileServicer::VoiceComplete hook;
  return hook;
}

// States that lead to another attempt after kRetryDelaySeconds; the result methods treat every
// other state as final. Adding a state here makes both voice and media downloads repeat on it
// without a limit on attempts.
bool isNetworkRetryState(qint64 state) {
  return state == -1009 || state == -1004 || state == -599;
}

// A non-empty text under the key, else null.
QString textOf(const QJsonObject& payload, const char* key) {
  // A missing key, a number and "" all come back as a null string, so callers need only isNull()
  // to know there is nothing to fetch.
  const QJsonValue value = payload.value(QLatin1String(key));
  return value.isString() && !value.toString().isEmpty() ? value.toString() : QString();
}

QString compact(const QJsonObject& payload) {
  return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

// The stored row of a message by id from its own table (hidden rows included); an album photo
// is its own object.
DNMRIMDownloadFileServicer::RowPtr reread(const DNMRIMDownloadFileServicer::RowPtr& row, database::Connection& db) {
  // An album photo has no table lookup here, so the caller's own object is changed and written.
  // For the chat kinds the fresh object matters: writing the caller's older copy would undo
  // payload changes made while the download ran. Callers must expect null, which also covers any
  // other row type.
  if (std::dynamic_pointer_cast<AlbumMedia>(row)) return row;
  if (std::dynamic_pointer_cast<GroupChat>(row)) return GroupChat::readEvenHide(row->chatId(), db);
  if (std::dynamic_pointer_cast<Chat>(row)) return Chat::readEvenHide(row->chatId(), db);
  return nullptr;
}

// Writes the text only and leaves the send status alone, unlike writeStatusAndText. A row of
// another type is passed over silently.
void writeText(const DNMRIMDownloadFileServicer::RowPtr& row, database::Connection& db) {
  if (const auto album = std::dynamic_pointer_cast<AlbumMedia>(row))
    album->updateTextWithDB(db);
  else if (const auto group = std::dynamic_pointer_cast<GroupChat>(row))
    group->updateTextWithDB(db);
  else if (const auto chat = std::dynamic_pointer_cast<Chat>(row))
    chat->updateTextWithDB(db);
}

// Has no album branch: an album photo passed here is not written. It serves the voice success
// path, where the status is stored together with the new path.
void writeStatusAndText(const DNMRIMDownloadFileServicer::RowPtr& row, database::Connection& db) {
  if (const auto group = std::dynamic_pointer_cast<GroupChat>(row))
    group->updateSendStatusAndTextWithDB(db);
  else if (const auto chat = std::dynamic_pointer_cast<Chat>(row))
    chat->updateSendStatusAndTextWithDB(db);
}

// Sets one payload key of the row (which must hold a JSON object) and answers the new text.
QString setPayload(const DNMRIMDownloadFileServicer::RowPtr& row, const QString& key, const QJsonValue& value,
                   const QStringList& removeKeys = {}) {
  // Only the object in memory changes; the caller must follow with a write. Text that is not a
  // JSON object is replaced by a fresh one, so callers test txtDict() first where that matters.
  // Example: {"voice_path":"","voice_download_failed":1} with key voice_path, value "x.m4a" and
  // that mark to remove becomes {"voice_path":"x.m4a"}. Removal comes after insertion, so a key
  // named in both would be lost.
  QJsonObject payload = row->txtDict().value_or(QJsonObject());
  payload.insert(key, value);
  for (const QString& removed : removeKeys) payload.remove(removed);
  const QString text = compact(payload);
  row->setText(text);
  return text;
}

}  // namespace

DNMRIMDownloadFileServicer::DNMRIMDownloadFileServicer()
    : internalQueue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))),
      cardDataMemoryCache_(kCardCacheLimit) {}

std::shared_ptr<DNMRIMDownloadFileServicer> DNMRIMDownloadFileServicer::create() {
  // The constructor is private, so std::make_shared cannot be used. Ownership by a shared_ptr is
  // required, since weak_from_this() yields an empty pointer without it and every scheduled task
  // would then be dropped.
  return std::shared_ptr<DNMRIMDownloadFileServicer>(new DNMRIMDownloadFileServicer());
}

void DNMRIMDownloadFileServicer::install() {
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kDownloadFileServicer),
                                                          []() -> DNMRIMServicerPtr { return create(); });
}

void DNMRIMDownloadFileServicer::setVoiceDownloadComplete(VoiceComplete complete) {
  std::lock_guard lock(voiceCompleteMutex());
  // Replaces the earlier hook. Setting an empty function switches the hand-over off: completed
  // voice rows are then only logged.
  voiceCompleteHook() = std::move(complete);
}

// Nothing to start, as the queue exists from construction. A call after terminateSchedule() does
// not bring the queue back, so a stopped servicer stays stopped.
void DNMRIMDownloadFileServicer::launchSchedule() {}

void DNMRIMDownloadFileServicer::terminateSchedule() {
  // Work that has already passed its queue check runs on to its end; only later checks see the
  // stop.
  std::lock_guard lock(mutex_);
  internalQueue_.reset();
}

bool DNMRIMDownloadFileServicer::needUIUpdate() const {
  return userName() == LoginManager::instance().loginAccountName();
}

platform::DispatchQueue::Ptr DNMRIMDownloadFileServicer::queue() const {
  // The pointer is copied under the lock, so the caller's queue stays alive even if
  // terminateSchedule() resets the member right afterwards.
  std::lock_guard lock(mutex_);
  return internalQueue_;
}

std::shared_ptr<DNMRIMDownloadFileServicer> DNMRIMDownloadFileServicer::runningServicer(
    const std::weak_ptr<DNMRIMDownloadFileServicer>& weak) {
  auto self = weak.lock();
  // Covers two cases: an expired servicer returns as null, a running one as itself. The answer
  // holds for this moment only, as a stop may follow directly after the check.
  if (!self || self->queue()) return self;
  // The account's folders and database may be gone.
  DLogDebug("download servicer of %@ stopped, answer dropped", self->userName());
  return nullptr;
}

void DNMRIMDownloadFileServicer::schedule(std::function<void(DNMRIMDownloadFileServicer&)> work,
                                          std::optional<int> delaySeconds) {
  // The queue is taken once into a local, so a stop between the test and the posting cannot leave
  // a null pointer. The task holds the servicer weakly, so a retry waiting for its delay does not
  // keep the servicer alive.
  const platform::DispatchQueue::Ptr target = queue();
  if (!target) return;
  std::weak_ptr<DNMRIMDownloadFileServicer> weak = weak_from_this();
  auto task = [weak, work] {
    const auto self = weak.lock();
    // A retry that comes due after the stop is dropped.
    if (self && self->queue()) work(*self);
  };
  if (delaySeconds)
    target->after(std::chrono::seconds(*delaySeconds), task);
  else
    target->async(task);
}

bool DNMRIMDownloadFileServicer::inAccountDatabase(const std::function<void(database::Connection&)>& block) const {
  // The queue is looked up by account name on each call rather than kept, so an account without a
  // database is noticed here. The result methods do not check the returned false: the row simply
  // stays as it was.
  const auto dbQueue = DataBaseManager::instance().getDBQueueWithAccountName(userName());
  if (!dbQueue) {
    DLogError("download servicer: no database for %@", userName());
    return false;
  }
  return dbQueue->inDatabase(block);
}

// --- Downloads ---

void DNMRIMDownloadFileServicer::getFileByKey(const QString& key, StorageDownload::Progress progress,
                                              StorageDownload::Completion completion) {
  // The key fills both parameters; the second is ignored by the method called.
  downloadFileFromS3WithKey(key, key, std::move(progress), std::move(completion));
}

void DNMRIMDownloadFileServicer::downloadFileFromS3WithKey(const QString& key, const QString&,
                                                           StorageDownload::Progress progress,
                                                           StorageDownload::Completion completion) {
  storage_.getFileByKey(key, std::move(progress), std::move(completion));
}

void DNMRIMDownloadFileServicer::downloadFileFromURL(const QString& urlText, StorageDownload::Progress progress,
                                                     StorageDownload::Completion completion) {
  storage_.downloadFileFromURL(urlText, std::move(progress), std::move(completion));
}

std::optional<QByteArray> DNMRIMDownloadFileServicer::unzipData(const std::optional<QByteArray>& zipData,
                                                                const QString& password, qint64 maxSize,
                                                                ZipPacking::Unzip* outcome) {
  if (!zipData) {
    DLogError("%s fail: zipData nil", __func__);
    // Absent data must be reported as Failed explicitly, because a caller may pass an outcome that
    // starts as Done, as mediaResult does.
    if (outcome) *outcome = ZipPacking::Unzip::Failed;
    return std::nullopt;
  }
  std::optional<QByteArray> data = ZipPacking::unzipData(*zipData, password, maxSize, outcome);
  if (!data) DLogError("%s unzip fail", __func__);
  return data;
}

void DNMRIMDownloadFileServicer::downloadNoteMessageImage(const QString& creatorId, const QString& objectId,
                                                          const QString& zipPassword, NoteCompletion completion) {
  const QString domain = api::DomainConfig::instance().awsS3PostDomain();
  if (domain.isEmpty() || creatorId.isEmpty() || objectId.isEmpty()) {
    DLogError("%s refused: no note store or no object", __func__);
    // Even a refusal is answered asynchronously, so the completion does not run inside the
    // caller's own call, where a lock held by the caller could block it.
    if (completion) platform::DispatchQueue::global()->async([completion] { completion(std::nullopt); });
    return;
  }
  // Each part goes through pathSegment by itself and the separating slashes are added outside it.
  // Creator "12" and object "ab" give the path /12/ab.
  const QString url = api::url::httpsUrl(
      domain, QLatin1Char('/') + api::url::pathSegment(creatorId) + QLatin1Char('/') + api::url::pathSegment(objectId));
  // The callback holds only the password and the completion, not the servicer, so this answer does
  // not pass through runningServicer. There is no retry either: any state but 1 ends in an empty
  // answer.
  storage_.downloadFileFromURL(
      url, nullptr, [zipPassword, completion](const std::optional<QByteArray>& data, qint64 state, const QString&) {
        std::optional<QByteArray> answer;
        if (data && state == 1) {
          answer = data;
          if (!zipPassword.isEmpty()) {
            // An image that is not packed after all is handed over as it came; one that unpacks
            // beyond its cap is not handed over at all.
            ZipPacking::Unzip outcome = ZipPacking::Unzip::Failed;
            if (std::optional<QByteArray> unzipped = unzipData(data, zipPassword, archivecaps::kImage, &outcome))
              answer = unzipped;
            else if (outcome == ZipPacking::Unzip::TooLarge)
              answer.reset();
          }
        }
        if (completion) completion(answer);
      });
}

// --- Voice ---

void DNMRIMDownloadFileServicer::downloadVoiceByMessageModel(const RowPtr& row, database::Connection&) {
  // Other message types are ignored without a callback. The connection is left unused because the
  // work runs later on the internal queue, when the caller's block may have ended.
  if (!row || row->messageType != kTypeVoice) return;
  schedule([row](DNMRIMDownloadFileServicer& self) { self.voiceWork(row); }, std::nullopt);
}

void DNMRIMDownloadFileServicer::voiceWork(const RowPtr& row) {
  const std::optional<QJsonObject> payload = row->txtDict();
  if (!payload) {
    DLogError("download voice error, voice info error");
    return;
  }
  const QString key = textOf(*payload, "voice_key");
  if (key.isNull()) return;
  const QJsonValue path = payload->value(QStringLiteral("voice_path"));
  // Only a voice_path that is present and equal to "" means the audio is still to be fetched. With
  // "x.m4a", or with the key missing or not a string, the row goes straight to the voice
  // completion without a download.
  if (!(path.isString() && path.toString().isEmpty())) {
    inAccountDatabase([this, row](database::Connection& db) { downloadVoiceMessageModelComplete(row, db); });
    return;
  }
  std::weak_ptr<DNMRIMDownloadFileServicer> weak = weak_from_this();
  // The row is held by the callback, but the servicer is not; runningServicer decides whether the
  // answer still counts.
  getFileByKey(key, nullptr, [weak, row](const std::optional<QByteArray>& data, qint64 state, const QString&) {
    if (const auto self = runningServicer(weak)) self->voiceResult(row, data, state);
  });
}

void DNMRIMDownloadFileServicer::voiceResult(const RowPtr& row, const std::optional<QByteArray>& data, qint64 state) {
  if (state == 1 && data) {
    const QJsonObject payload = row->txtDict().value_or(QJsonObject());
    const QString fileName = DNMRMediaFileManager::createRadonFileNameWithExtension(QStringLiteral("m4a"));
    const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName, userName());
    // Starts as Failed, so an empty path, a failed save and a failed unzip all end in the same
    // branch below.
    ZipPacking::Unzip outcome = ZipPacking::Unzip::Failed;
    // The presence of zip_password decides, not its value: an empty password still goes through
    // the unzip.
    if (!path.isEmpty() && payload.contains(QStringLiteral("zip_password"))) {
      // Streamed into its file: the audio is never held whole.
      outcome = ZipPacking::unzipDataToFile(*data, payload.value(QStringLiteral("zip_password")).toString(),
                                            archivecaps::kVoice, path);
    } else if (!path.isEmpty() && DNMRMediaFileManager::instance().saveData(*data, path)) {
      outcome = ZipPacking::Unzip::Done;
    }
    if (outcome == ZipPacking::Unzip::TooLarge) {
      DLogError("download voice refused: the archive unpacks beyond %@ bytes", archivecaps::kVoice);
      // Both marks are set, as the second only adds the reason to the first. The row keeps its
      // empty voice_path.
      markVoice(row, {kVoiceFailedKey, kVoiceRefusedKey});
      return;
    }
    if (outcome != ZipPacking::Unzip::Done) {
      DLogError("download voice fail error");
      markVoice(row, {kVoiceFailedKey});
      return;
    }
    // The file is complete before the row names it, so no reader of the row finds a path to audio
    // still being written. If the row has gone meanwhile, stored is null and the hand-over below
    // does nothing.
    inAccountDatabase([this, row, fileName](database::Connection& db) {
      const RowPtr stored = reread(row, db);
      if (stored) {
        setPayload(stored, QStringLiteral("voice_path"), fileName,
                   {QString::fromLatin1(kVoiceFailedKey), QString::fromLatin1(kVoiceRefusedKey)});
        writeStatusAndText(stored, db);
      }
      // Stays inside the database block because the hook works with this connection, and comes
      // after the write so that it sees the stored path.
      downloadVoiceMessageModelComplete(stored, db);
    });
    return;
  }
  if (state == 1) {
    DLogError("get file success but data nil");
  } else if (state == 3 || state == 5 || state == 403) {
    // A voice message whose audio has expired is removed.
    inAccountDatabase([this, row](database::Connection& db) { deleteChat(row, db); });
  } else if (isNetworkRetryState(state)) {
    // Starts again from voiceWork with the same row object, so the payload checks are repeated
    // before each new download. Attempts go on every 5 seconds until another state arrives or the
    // servicer stops.
    schedule([row](DNMRIMDownloadFileServicer& self) { self.voiceWork(row); }, kRetryDelaySeconds);
  } else {
    DLogError("get file fail state:%d", int(state));
  }
}

// Keeps the voice row and sets marks of 1 in its payload; "voice_path" stays empty.
void DNMRIMDownloadFileServicer::markVoice(const RowPtr& row, std::initializer_list<const char*> keys) {
  // The names are copied because an initializer_list does not own its array; the list captured
  // below does not depend on the caller's temporary.
  const QStringList marks = [&keys] {
    QStringList names;
    for (const char* key : keys) names << QString::fromLatin1(key);
    return names;
  }();
  inAccountDatabase([row, marks](database::Connection& db) {
    const RowPtr stored = reread(row, db);
    // Without the txtDict() test, setPayload would replace unreadable text with an object holding
    // nothing but the marks.
    if (!stored || !stored->txtDict()) return;
    // Each pass builds on the text left by the one before, so two marks end up side by side and a
    // single write stores both.
    for (const QString& mark : marks) setPayload(stored, mark, 1);
    writeText(stored, db);
  });
}

void DNMRIMDownloadFileServicer::downloadVoiceMessageModelComplete(const RowPtr& row, database::Connection& db) {
  if (!row) return;
  VoiceComplete complete;
  {
    std::lock_guard lock(voiceCompleteMutex());
    // The hook is copied and the lock released before the call. Run under the lock, a slow hook
    // would hold up other accounts, and one that calls setVoiceDownloadComplete would deadlock.
    complete = voiceCompleteHook();
  }
  if (!complete) {
    DLogDebug("voice download complete, no receive completion for %@", userName());
    return;
  }
  complete(userName(), row, db);
}

void DNMRIMDownloadFileServicer::deleteChat(const RowPtr& row, database::Connection& db) {
  if (!row || std::dynamic_pointer_cast<AlbumMedia>(row)) return;
  if (const auto group = std::dynamic_pointer_cast<GroupChat>(row)) {
    // Deletes through the freshly read row, hidden ones included; a row that is already gone is
    // left at that.
    if (const auto stored = GroupChat::readEvenHide(group->chatId(), db)) stored->deleteWithDB(db);
  } else if (const auto chat = std::dynamic_pointer_cast<Chat>(row)) {
    if (const auto stored = Chat::readEvenHide(chat->chatId(), db)) stored->deleteWithDB(db);
  }
}

// --- Thumbnails and GIFs ---

void DNMRIMDownloadFileServicer::downLoadThumbPhotoByMessageModel(const RowPtr& row, MediaCompletion completion) {
  schedule([row, completion](
               DNMRIMDownloadFileServicer& self) { self.mediaWork(MediaKind::Thumb, row, nullptr, completion); },
           std::nullopt);
}

void DNMRIMDownloadFileServicer::downLoadVideoThumbPhotoByMessageModel(const RowPtr& row, MediaCompletion completion) {
  // Same path as for images: mediaWork accepts both types, and the payload keys decide what is
  // fetched.
  downLoadThumbPhotoByMessageModel(row, std::move(completion));
}

void DNMRIMDownloadFileServicer::downLoadGIFPhotoByMessageModel(const RowPtr& row, StorageDownload::Progress progress,
                                                                MediaCompletion completion) {
  schedule([row, progress, completion](
               DNMRIMDownloadFileServicer& self) { self.mediaWork(MediaKind::Gif, row, progress, completion); },
           std::nullopt);
}

void DNMRIMDownloadFileServicer::mediaWork(MediaKind kind, const RowPtr& row, StorageDownload::Progress progress,
                                           MediaCompletion completion) {
  // The early returns of this method, for a wrong type, unreadable payload or missing key, do not
  // call the completion. A caller must not wait for an answer to such a row.
  if (!row) return;
  const bool accepted = kind == MediaKind::Gif ? row->messageType == kTypeImage
                                               : (row->messageType == kTypeImage || row->messageType == kTypeVideo);
  if (!accepted) return;
  const std::optional<QJsonObject> payload = row->txtDict();
  if (!payload) {
    DLogError("download thumb photo error, media info error");
    return;
  }
  std::weak_ptr<DNMRIMDownloadFileServicer> weak = weak_from_this();
  // Carries everything mediaResult needs to start the same work again after a network failure.
  auto onResult = [weak, kind, row, progress, completion](const std::optional<QByteArray>& data, qint64 state,
                                                          const QString&) {
    if (const auto self = runningServicer(weak)) self->mediaResult(kind, row, progress, completion, data, state);
  };
  if (kind == MediaKind::Gif) {
    const QString key = textOf(*payload, "gif_key");
    if (!key.isNull()) getFileByKey(key, progress, onResult);
    return;
  }
  // A thumb_key that is present wins even when it is empty: nothing is downloaded then, and
  // preview_image_url is not tried. The URL serves only rows without that key.
  if (payload->contains(QStringLiteral("thumb_key"))) {
    const QString key = textOf(*payload, "thumb_key");
    if (!key.isNull()) getFileByKey(key, nullptr, onResult);
    return;
  }
  const QString url = textOf(*payload, "preview_image_url");
  if (!url.isNull()) downloadFileFromURL(url, nullptr, onResult);
}

void DNMRIMDownloadFileServicer::mediaResult(MediaKind kind, const RowPtr& row, StorageDownload::Progress progress,
                                             MediaCompletion completion, const std::optional<QByteArray>& data,
                                             qint64 state) {
  // Spares each branch the test for an empty completion. It captures by reference, so it must not
  // outlive this method.
  auto complete = [&completion](const std::optional<QByteArray>& answer, int code, const QString& text) {
    if (completion) completion(answer, code, text);
  };
  if (state == 1 && data) {
    const QJsonObject payload = row->txtDict().value_or(QJsonObject());
    // The completion hands the bytes on, so they are read into memory under the kind's small cap.
    const qint64 cap = kind == MediaKind::Gif ? archivecaps::kGif : archivecaps::kThumbnail;
    // Starts as Done because a payload without zip_password skips the unzip and leaves this value
    // untouched.
    ZipPacking::Unzip outcome = ZipPacking::Unzip::Done;
    const std::optional<QByteArray> file =
        payload.contains(QStringLiteral("zip_password"))
            ? unzipData(data, payload.value(QStringLiteral("zip_password")).toString(), cap, &outcome)
            : data;
    if (outcome == ZipPacking::Unzip::TooLarge)
      DLogError("download thumb refused: the archive unpacks beyond %@ bytes", cap);
    const QString fileName = kind == MediaKind::Gif ? DNMRMediaFileManager::createRadonGifFileName()
                                                    : DNMRMediaFileManager::createRadonImageName();
    const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName, userName());
    // The order matters: file is tested before it is dereferenced, and nothing is saved without a
    // path.
    if (!file || path.isEmpty() || !DNMRMediaFileManager::instance().saveData(*file, path)) {
      DLogError("download thumb fail error");
      // Called before the mark is stored, so the completion cannot count on finding it in the row
      // yet.
      complete(std::nullopt, kStateFailed, QStringLiteral("download thumb fail error"));
      inAccountDatabase([row](database::Connection& db) {
        const RowPtr stored = reread(row, db);
        if (!stored || !stored->txtDict()) return;
        setPayload(stored, QStringLiteral("expired"), 1);
        writeText(stored, db);
      });
      return;
    }
    const QString pathKey = kind == MediaKind::Gif ? QStringLiteral("gif_path") : QStringLiteral("thumb_path");
    // Filled inside the block through a reference, so the block must have run before the
    // completion below uses it. It stays null when the row is gone or the account has no database;
    // the bytes are still handed on with kStateSuccess.
    QString newText;
    inAccountDatabase([row, pathKey, fileName, &newText](database::Connection& db) {
      const RowPtr stored = reread(row, db);
      if (!stored) return;
      newText = setPayload(stored, pathKey, fileName);
      writeText(stored, db);
    });
    complete(file, kStateSuccess, newText);
    DLogInfo("download thumb success length %lu", static_cast<unsigned long>(file->size()));
    return;
  }
  if (state == 1) {
    DLogError("get file success but data nil");
    complete(std::nullopt, kStateFailed, QStringLiteral("get file success but data nil"));
  } else if (state == 3 || state == 5 || (state == 403 && kind == MediaKind::Thumb)) {
    complete(std::nullopt, kStateExpired, QStringLiteral("expired"));
  } else if (isNetworkRetryState(state)) {
    DLogWarn("get video file fail, state:timeout");
    // The completion is not called here but passed on, so the caller hears nothing until a later
    // attempt gets a final answer. If the servicer stops first, it is not called at all.
    schedule([kind, row, progress,
              completion](DNMRIMDownloadFileServicer& self) { self.mediaWork(kind, row, progress, completion); },
             kRetryDelaySeconds);
  } else {
    DLogError("get file fail state:%d", int(state));
    complete(std::nullopt, kStateFailed, QStringLiteral("get file fail state:%1").arg(state));
  }
}

}  // namespace filetransfer
