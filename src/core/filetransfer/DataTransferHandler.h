#pragma once
// The transfer hub: the object through which message files travel to and from the service's file
// storage. The message hub makes one (IMManager::dataHandler, registered by registerWithHub());
// note uploads make their own. Each instance has its own queues, tables and retry back-off.
//
// Files of this class:
//   DataTransferHandler.cpp        creation, queues, retry timer, hub registration
//   DataTransferHandlerUpload.cpp  presigned batch uploads (uploadFileV5, uploadByFileDict)
#include <QList>
#include <QMap>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/engine/DataTransferHandler.h"
#include "platform/DispatchQueue.h"

namespace filetransfer {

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

// Result codes of a batch besides the presign failure's own code.
constexpr qint64 kUploadBatchStored = 1;
constexpr qint64 kUploadBatchFailed = -999;

// (completed bytes, total bytes) of the reporting object's POST; runs on the network thread.
using UploadProgressCallback = std::function<void(qint64 completed, qint64 total)>;
// (result code, the batch's objects on 1, else none). Runs on a background queue, exactly once.
using UploadBatchCompletion = std::function<void(qint64 code, const std::optional<QList<UploadObjectPtr>>& objects)>;

class DataTransferHandler : public ::DataTransferHandler, public std::enable_shared_from_this<DataTransferHandler> {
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

  // Stops every running video conversion. Conversions are entered by the MP4 conversion.
  void stopAllConverter() override;

  // Queues: all upload work, retries and message download starts run on internalQueue.
  const platform::DispatchQueue::Ptr& internalQueue() const { return internalQueue_; }
  const platform::DispatchQueue::Ptr& convertQueue() const { return convertQueue_; }

  // How retries wait: (delay, task). Default: internalQueue()->after. Tests replace it to see the
  // delays and fire the retries themselves.
  using RetryScheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;
  void setRetryScheduler(RetryScheduler scheduler);
  // Number of retries waiting for their time.
  int waitingRetryCount() const;

  // The stored key of a file whose form carried `formKey` (table of the batch upload).
  static QString storedKeyFor(const QString& formKey, const QString& postfix);

  ~DataTransferHandler() override;

 private:
  DataTransferHandler();

  mutable std::mutex mutex_;
  int retrySec_ = kBaseRetrySec;
  platform::DispatchQueue::Ptr internalQueue_;
  platform::DispatchQueue::Ptr uploadQueue_;
  platform::DispatchQueue::Ptr downloadQueue_;
  platform::DispatchQueue::Ptr messageExpiredCheckQueue_;
  platform::DispatchQueue::Ptr convertQueue_;
  QMap<QString, std::function<void()>> uploadTimeoutRetryBlocks_;
  RetryScheduler retryScheduler_;
};

}  // namespace filetransfer
