#pragma once
// The per-account download servicer: fetches the small media of received messages (voice audio,
// photo and video thumbnails, GIF data, note-album images) from the service's file storage,
// unpacks the password-protected archives, stores the file under a random name in the account's
// media folder and writes that name into the row's payload.
//
// Downloads go through StorageDownload, so only the storage hosts are ever fetched. Network
// failures worth repeating (-1009, -1004, -599) are retried every kRetryDelaySeconds on the
// internal queue until another answer comes or the servicer stops. Database work runs inside
// the account's database queue; a caller's handle is never used after the call returned.
//
// A voice row whose audio cannot be stored (failed unzip included) is kept: it stays "not
// downloaded" with "voice_download_failed" set, so the undecoded-message redo fetches it again.
// One whose archive unpacks beyond its cap (archivecaps) is kept the same way and marked
// "voice_download_refused" as well, which the redo passes leave alone: it would only be fetched
// and refused again at every start. Archives are streamed into their file, never held whole;
// thumbnails and GIFs, whose bytes the completions hand on, are read under their small caps.
// A voice row whose audio has expired is deleted.
//
// Completions of the thumbnail, GIF and note downloads run on a background queue, exactly once
// per attempt that reaches an answer other than a network failure; callers hop to the main
// queue themselves.
//
// Where the code lives: installation, queues, voice, thumbnail, GIF, note and file downloads and
// unzipping in DNMRIMDownloadFileServicer.cpp; the card attachments (cardFile_) in
// DNMRIMDownloadFileServicerCard.cpp.
#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QString>
#include <QUrl>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>

#include "core/engine/DNMRIMServicerProtocol.h"
#include "core/engine/ReceivingSeams.h"
#include "core/filetransfer/StorageDownload.h"
#include "core/filetransfer/ZipPacking.h"
#include "platform/DispatchQueue.h"

class MessageProtocol;
namespace api {
class DataTask;
}
namespace database {
class Connection;
}

namespace filetransfer {

class DNMRIMDownloadFileServicer : public DNMRIMServicerProtocol,
                                   public engine::DownloadFileRequests,
                                   public std::enable_shared_from_this<DNMRIMDownloadFileServicer> {
 public:
  static constexpr const char* kQueueLabel = "DNMR.DNMRIMDownloadFileServicer.internal";
  static constexpr int kRetryDelaySeconds = 5;
  static constexpr int kCardCacheLimit = 100;
  // Thumbnail and GIF completion states.
  static constexpr int kStateSuccess = 1;
  static constexpr int kStateExpired = 3;
  static constexpr int kStateFailed = 0;
  // Payload mark of a voice row whose audio could not be stored; cleared by a later success.
  static constexpr const char* kVoiceFailedKey = "voice_download_failed";
  // Payload mark (with kVoiceFailedKey) of a voice row whose archive was refused for its size.
  static constexpr const char* kVoiceRefusedKey = "voice_download_refused";

  using RowPtr = std::shared_ptr<MessageProtocol>;
  // (data, state, text): on success the unzipped data, 1 and the row's new payload text (null
  // when the row is gone); otherwise none, 3 or 0, and a short description.
  using MediaCompletion = std::function<void(const std::optional<QByteArray>& data, int state, const QString& text)>;
  using NoteCompletion = std::function<void(const std::optional<QByteArray>& data)>;
  // The receive servicer's voice completion, run inside the account's database queue.
  using VoiceComplete = std::function<void(const QString& accountName, const RowPtr& row, database::Connection& db)>;

  static std::shared_ptr<DNMRIMDownloadFileServicer> create();
  // Makes the engine registry create this kind for every account (it answers the registry's
  // DownloadFileRequests look-ups). Call once at start.
  static void install();
  // Where a stored voice row is handed on; set by the receive servicer's completion handling.
  static void setVoiceDownloadComplete(VoiceComplete complete);

  void launchSchedule() override;
  // Drops the internal queue: new requests, pending retries and the answers of downloads still
  // running are dropped from then on (the account may be logged out and its data deleted).
  void terminateSchedule() override;
  // Yes when this servicer's account is the signed-in one.
  bool needUIUpdate() const;

  // Downloads and stores a received voice row's audio, writes "voice_path" and hands the row on.
  void downloadVoiceByMessageModel(const RowPtr& row, database::Connection& db) override;
  // Hands the row to the voice completion; nothing for an absent row.
  void downloadVoiceMessageModelComplete(const RowPtr& row, database::Connection& db);
  // Thumbnail of an image (2) or video (6) row or album photo; writes "thumb_path".
  void downLoadThumbPhotoByMessageModel(const RowPtr& row, MediaCompletion completion);
  void downLoadVideoThumbPhotoByMessageModel(const RowPtr& row, MediaCompletion completion);
  // GIF data of an image row; writes "gif_path".
  void downLoadGIFPhotoByMessageModel(const RowPtr& row, StorageDownload::Progress progress,
                                      MediaCompletion completion);
  // Deletes the stored row re-read by id from its own table; nothing for other objects.
  void deleteChat(const RowPtr& row, database::Connection& db);

  void getFileByKey(const QString& key, StorageDownload::Progress progress, StorageDownload::Completion completion);
  // The file-server key is accepted for callers' sake and not used.
  void downloadFileFromS3WithKey(const QString& key, const QString& fileServerDownloadKey,
                                 StorageDownload::Progress progress, StorageDownload::Completion completion);
  void downloadFileFromURL(const QString& urlText, StorageDownload::Progress progress,
                           StorageDownload::Completion completion);
  // A note-album image from the note store: unzipped with the password (the downloaded bytes
  // when they do not unzip), the bytes as they are without a password, none on failure.
  void downloadNoteMessageImage(const QString& creatorId, const QString& objectId, const QString& zipPassword,
                                NoteCompletion completion);

  // The archive's file, or none (logged) for absent data or an archive that does not open or
  // unpacks beyond maxSize; `outcome`, when given, says which.
  static std::optional<QByteArray> unzipData(const std::optional<QByteArray>& zipData, const QString& password,
                                             qint64 maxSize, ZipPacking::Unzip* outcome = nullptr);

  // --- Card attachments (DNMRIMDownloadFileServicerCard.cpp) ---
  // Stored under an object key in the v2 file store, not zipped, kept as received: a memory
  // cache of at most kCardCacheLimit entries and a local file in the temporary folder, both
  // named by a hash of the account, the key and the creator (the cache key's flattened text
  // would give "a/b" and "a_b" one entry). Each callback runs exactly once: at once on the
  // calling thread when the answer is known without a download, else on the main queue when the
  // download ended. A new request for a key cancels that key's running download (whose callback
  // gets none).
  using CardDataCallback = std::function<void(const std::optional<QByteArray>& data)>;
  using CardFileCallback = std::function<void(const std::optional<QUrl>& fileURL)>;
  // The attachment's bytes; none for no key or a failed download. A missing creator counts as 0.
  void cardFile_getFileData(const QString& fileKey, std::optional<qint64> creatorID, CardDataCallback callBack);
  // The local file's URL, downloaded first when missing; none for no key, no creator, a failed
  // download or a failed write. The file name is not used: the file is named by the hash.
  void cardFile_getFileTempPathURL(const QString& fileKey, std::optional<qint64> creatorID, const QString& fileName,
                                   CardFileCallback callBack);
  // "CARD_FILE_CACHE_<account>_<key with "/" as "_">_<creator or 0>": what views compare to
  // know a tile still waits for the same attachment. Not a storage name: keys differing only in
  // "/" against "_" share it.
  QString cardFile_createCacheKey(const QString& fileKey, std::optional<qint64> creatorID) const;
  // The attachment's local file in the temporary folder (present or not).
  QString cardFile_localPath(const QString& fileKey, std::optional<qint64> creatorID) const;
  // "https://<v2 file store>/<key>" (its slashes kept); the creator takes no part.
  static QString getDownloadURLString(const QString& fileKey, std::optional<qint64> creatorId);

 private:
  DNMRIMDownloadFileServicer();

  enum class MediaKind { Thumb, Gif };
  platform::DispatchQueue::Ptr queue() const;
  // The servicer a download's answer goes on with: null once it is gone or stopped.
  static std::shared_ptr<DNMRIMDownloadFileServicer> runningServicer(
      const std::weak_ptr<DNMRIMDownloadFileServicer>& weak);
  // Runs `work` on the internal queue (after `delay` when given) with the servicer held weakly.
  void schedule(std::function<void(DNMRIMDownloadFileServicer&)> work, std::optional<int> delaySeconds);
  // Runs `block` inside the account's database queue; false when the account has none.
  bool inAccountDatabase(const std::function<void(database::Connection&)>& block) const;

  void voiceWork(const RowPtr& row);
  void voiceResult(const RowPtr& row, const std::optional<QByteArray>& data, qint64 state);
  void markVoice(const RowPtr& row, std::initializer_list<const char*> keys);
  void mediaWork(MediaKind kind, const RowPtr& row, StorageDownload::Progress progress, MediaCompletion completion);
  void mediaResult(MediaKind kind, const RowPtr& row, StorageDownload::Progress progress, MediaCompletion completion,
                   const std::optional<QByteArray>& data, qint64 state);

  // "CARD_FILE_CACHE_" and the hex SHA-256 of the account, key and creator: the name of the
  // memory-cache entry, the local file and the running download.
  QString cardFile_storageName(const QString& fileKey, std::optional<qint64> creatorID) const;
  // Starts the key's download, cancelling one under way; `done` gets the stored bytes or none
  // (with whether the local file was written) on the HTTP layer's queue.
  void cardFile_download(const QString& fileKey, const QString& storageKey, int logCondition, bool cacheInMemory,
                         std::function<void(const std::optional<QByteArray>& data, bool written)> done);

  StorageDownload storage_;
  mutable std::mutex mutex_;
  platform::DispatchQueue::Ptr internalQueue_;
  QCache<QString, QByteArray> cardDataMemoryCache_;
  QHash<QString, std::shared_ptr<api::DataTask>> cardDownloadJobMap_;
};

}  // namespace filetransfer
