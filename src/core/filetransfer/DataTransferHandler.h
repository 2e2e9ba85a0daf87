#pragma once
// The transfer hub: the object through which message files travel to and from the service's file
// storage. The message hub makes one (IMManager::dataHandler, registered by registerWithHub());
// note uploads make their own. Each instance has its own queues, tables and retry back-off.
//
// Files of this class:
//   DataTransferHandler.cpp        creation, queues, retry timer, hub registration, publisher seams
//   DataTransferHandlerUpload.cpp  presigned batch uploads (uploadFileV5, uploadByFileDict)
//   DataTransferHandlerPhoto.cpp   image messages and album photos: upload, full-image fetch
//   DataTransferHandlerVideo.cpp   video messages: upload, download, cancels
//   DataTransferHandlerFile.cpp    file messages: upload, download, cancels, expiry, download window
//   DataTransferHandlerConvert.cpp video conversion to MP4 and its table
//   DataTransferHandlerForward.cpp server-side forward of stored files
//   DataTransferHandlerNote.cpp    note and album file uploads of pending notes
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/engine/VideoConversionStopper.h"
#include "core/filetransfer/StorageDownload.h"
#include "core/transfer/VideoExportSession.h"
#include "platform/DispatchQueue.h"

class MessageProtocol;

namespace filetransfer {

namespace messagetransfer {
struct DownloadHooks;
}

// One file of an upload batch. Made for one batch and not reused: status and s3Key are set once.
struct UploadObject {
  QByteArray fileData;  // the bytes sent in the file part (message media: the zipped file)
  QString fields;       // the payload field that receives the stored key ("thumb_key", "file_key", ...)
  QString s3Key;        // the stored key; null until this file was stored
  QString fileName;     // the file name sent with the file part
  QString mime;         // the content type of the file part
  // None while pending; 1 stored; otherwise the HTTP status of the failed POST (0 without one).
  std::optional<qint64> status;
  std::optional<qint64> tag;             // free for the caller
  bool isProgessCallbackTarget = false;  // only such objects report upload progress
};
using UploadObjectPtr = std::shared_ptr<UploadObject>;

// Result codes of a batch besides the presign failure's own code: stored; a form got no answer at
// all (timed out, connection lost: worth a retry); a form was refused.
constexpr qint64 kUploadBatchStored = 1;
constexpr qint64 kUploadBatchUnanswered = 0;
constexpr qint64 kUploadBatchFailed = -999;

// (completed bytes, total bytes) of the reporting object's POST; runs on the network thread.
using UploadProgressCallback = std::function<void(qint64 completed, qint64 total)>;
// (result code, the batch's objects on 1, else none). Runs on a background queue, exactly once.
using UploadBatchCompletion = std::function<void(qint64 code, const std::optional<QList<UploadObjectPtr>>& objects)>;

// What a sending manager offers the hub: publishing a message whose files are all stored. The
// one-to-one manager fills one, the group manager the other (setPublishers); an empty member
// publishes nothing.
struct MediaPublisher {
  using RowPtr = std::shared_ptr<MessageProtocol>;
  std::function<void(const RowPtr& row)> sendPhotoMessageInfoByChat;
  std::function<void(qint64 albumMediaId)> sendAlbumMediaMessageInfoByAlbumeMediaId;
  std::function<void(qint64 chatId)> sendVideoMessageInfoByChatID;
  std::function<void(const RowPtr& row)> sendFileMessageInfoByChat;
};

class DataTransferHandler : public engine::VideoConversionStopper,
                            public std::enable_shared_from_this<DataTransferHandler> {
 public:
  // The first delay of the retry back-off, in seconds.
  static constexpr int kBaseRetrySec = 5;

  // Creates a hub (init): queues, empty tables, back-off at 5 s.
  static std::shared_ptr<DataTransferHandler> create();
  // Makes the message hub create its handler through create(). Call once at start.
  static void registerWithHub();
  // The message hub's handler, or null when another kind (or none) was registered.
  static std::shared_ptr<DataTransferHandler> hubHandler();

  // Uploads the batch through presigned storage forms of `folder`. Blocks the calling thread
  // until the presign request failed or the first file's POST ended; the rest of the batch and
  // its completion may come after it returned. Never call it on the main queue; callers run it on
  // internalQueue(). `postfix`: any non-empty text makes the stored keys v2 keys ("@v2").
  void uploadFileV5(const QList<UploadObjectPtr>& objects, const QString& folder, const QString& postfix,
                    UploadProgressCallback progress, UploadBatchCompletion completion);
  // Puts one upload of the map's values on internalQueue(); reports 1 with the objects or -999
  // (a presign failure too).
  void uploadByFileDict(const QMap<QString, UploadObjectPtr>& files, const QString& folder, const QString& postfix,
                        UploadBatchCompletion completion);

  // Schedules `action` on internalQueue() after the current back-off delay, advances the delay
  // (5, 8, 11, 14, 17, then 20 s) and answers the retry key; an empty action schedules nothing and
  // answers a null text. A retry whose hub is gone does nothing.
  QString addBlockToUploadTimoutRetryCaches(std::function<void()> action);
  // Back-off to 5 s again.
  void setRetySecyToBase();
  // Forgets every waiting retry (they do nothing when their time comes); back-off to 5 s.
  void clearUploadTimoutRetryCache();

  // --- Publisher seams (DataTransferHandler.cpp) ---
  static void setOneToOnePublisher(MediaPublisher publisher);
  static void setGroupPublisher(MediaPublisher publisher);
  static MediaPublisher oneToOnePublisher();
  static MediaPublisher groupPublisher();

  using RowPtr = std::shared_ptr<MessageProtocol>;
  // (bytes written, bytes expected) of a download; handed unchanged to the storage download.
  using DownloadProgress = StorageDownload::Progress;

  // --- Image messages and album photos (DataTransferHandlerPhoto.cpp) ---
  // Uploads what is missing of the thumbnail, full image and GIF, then publishes. Returns at once.
  void uploadPhotoByMessageModel(const RowPtr& row);
  static bool checkPhotoUploadCompleted(const QJsonObject& payload);
  // (full path or null, state, message); called exactly once.
  using PhotoCompletion = std::function<void(const QString& path, qint64 state, const QString& message)>;
  void downLoadPhotoByMessageModel(const RowPtr& row, DownloadProgress progress, PhotoCompletion completion);

  // --- Video messages (DataTransferHandlerVideo.cpp) ---
  void uploadVideoByMessageModel(const RowPtr& row);
  static bool checkVideoUploadCompleted(const QJsonObject& payload);
  void cancelUploadVideoByMessageModel(const RowPtr& row);
  void downLoadVideoByMessageModel(const RowPtr& row, DownloadProgress progress, bool isRetry,
                                   std::function<void()> failCompletion);
  void cancelDownloadVideoByMessageModel(const RowPtr& row);

  // --- File messages and expiry (DataTransferHandlerFile.cpp) ---
  void uploadFileByMessageModel(const RowPtr& row);
  void cancelUploadFileByCacheKey(const QString& cacheKey);
  void cancelUploadFileByMessageModel(const RowPtr& row);
  void downLoadFileByMessageModel(const RowPtr& row, DownloadProgress progress, bool isRetry,
                                  std::function<void()> failCompletion,
                                  std::function<void(const QString& fullPath)> successCompletion);
  void cancelDownloadFileByMessageModel(const RowPtr& row);
  // Marks the file of a Chat, GroupChat or BroadcastChat row expired ("expired": 1).
  void checkAndUpdateChatToExpired(const RowPtr& row);

  // --- Video conversion (DataTransferHandlerConvert.cpp) ---
  void convertVideoChatToMp4File(const RowPtr& row);
  void reconvertVideo();
  bool checkChatIsConverting(const RowPtr& row) const;
  void cancelConverterBy(const RowPtr& row);
  // Stops every running video conversion (the machine is going to sleep or powering off).
  void stopAllConverter() override;
  VideoExportSession::Ptr convertVideoToMP4(const QUrl& videoURL, const QString& filePath, const QString& cacheKey,
                                            VideoExportSession::Progress progress,
                                            VideoExportSession::Completion completion);
  void cancelConverterByCacheKey(const QString& cacheKey);
  // How conversions start: the signature of DNMRMediaFileManager::convertVideoToMP4, which is the
  // default. Tests put in a starter whose sessions they finish themselves; an empty one restores
  // the default.
  using ConversionStarter = std::function<VideoExportSession::Ptr(const QUrl& videoURL, const QString& path,
                                                                  VideoExportSession::Progress progress,
                                                                  VideoExportSession::Completion completion)>;
  static void setConversionStarter(ConversionStarter starter);

  // --- Server-side forward (DataTransferHandlerForward.cpp) ---
  // (state 1 or 499, the service's reply or none).
  using ForwardCompletion = std::function<void(qint64 state, const std::optional<QJsonObject>& reply)>;
  void fileForward(const QStringList& keys, ForwardCompletion completion);
  void fileForwardV2(const QStringList& keys, ForwardCompletion completion);
  static QString forwardKeyStringFromKeys(const QStringList& keys);
  static QString forwardReceiverStringFromReceivers(const QStringList& receivers);

  // --- Note and album file uploads (DataTransferHandlerNote.cpp) ---
  // Uploads the files of the signed-in account's pending notes that have no object id yet, one
  // after another, then publishes each note whose files all have one (a new album, or files
  // added to a post) and deletes its rows and local files. Starts one pass on internalQueue() and
  // returns at once; the pass keeps the hub alive. A note that another pass (of any hub) is
  // handling is left to that pass, so no note is uploaded or published twice at once.
  void uploadNoteFiles();
  // Pending notes with valid room ids, each with its files; none when table Note has no rows.
  std::optional<QList<std::shared_ptr<struct CreatingNote>>> getCreatingNotes();
  // Non-empty and only the characters "0123456789-".
  static bool isValidNumberDashString(const QString& text);
  void deleteDBCreatingNotes(qint64 localNoteId);
  void deleteCreatingNoteFile(qint64 fileId);
  void updateCreatingNoteFileObjectId(qint64 fileId, const QString& objectId, const QString& thumbObjId);
  bool checkCreatingNoteExist(qint64 localNoteId);
  // The object id of a storage key: its second "/"-separated component, else the whole key.
  static QString noteObjectIdFromKey(const QString& storageKey);

  // The storage downloads of this hub (its table of downloads under way).
  StorageDownload& storage() { return storage_; }

  // Queues: all upload work, retries and message download starts run on internalQueue.
  const platform::DispatchQueue::Ptr& internalQueue() const { return internalQueue_; }
  const platform::DispatchQueue::Ptr& convertQueue() const { return convertQueue_; }

  // How retries wait: (delay, task). Default: upload retries internalQueue()->after, download
  // repeats the main queue's after (a replaced scheduler's download repeats still run on the main
  // queue). Tests replace it to see the delays and fire the retries themselves.
  using RetryScheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;
  void setRetryScheduler(RetryScheduler scheduler);
  // Number of retries waiting for their time.
  int waitingRetryCount() const;

  // The stored key of a file whose form carried `formKey` (table of the batch upload).
  static QString storedKeyFor(const QString& formKey, const QString& postfix);

  ~DataTransferHandler() override;

 private:
  DataTransferHandler();
  // The hub side of a message file download: its window table and its repeat scheduling.
  void fillDownloadWindowHooks(messagetransfer::DownloadHooks& hooks);
  // One note of a pass (DataTransferHandlerNote.cpp).
  void uploadCreatingNote(const std::shared_ptr<struct CreatingNote>& note);

  mutable std::mutex mutex_;
  int retrySec_ = kBaseRetrySec;
  platform::DispatchQueue::Ptr internalQueue_;
  platform::DispatchQueue::Ptr uploadQueue_;
  platform::DispatchQueue::Ptr downloadQueue_;
  platform::DispatchQueue::Ptr messageExpiredCheckQueue_;
  platform::DispatchQueue::Ptr convertQueue_;
  QMap<QString, std::function<void()>> uploadTimeoutRetryBlocks_;
  RetryScheduler retryScheduler_;

  StorageDownload storage_;
  // Storage key to the first attempt of its current download window (video and file downloads).
  mutable std::mutex downloadWindowMutex_;
  QMap<QString, QDateTime> videoDownloadTimeCache_;
  // Running uploads by cache key (no upload is entered; the cancels only forget keys).
  mutable std::mutex uploadCacheMutex_;
  QMap<QString, QString> uploadHTTPConnecterCache_;
  // Upload reuse key (or a caller's cache key) to the running conversion.
  mutable std::mutex convertingMutex_;
  QMap<QString, VideoExportSession::Ptr> convertingCache_;
};

}  // namespace filetransfer
