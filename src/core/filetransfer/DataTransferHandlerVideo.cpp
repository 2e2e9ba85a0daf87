// Video messages: the thumbnail and MP4 archives uploaded after conversion, the MP4 file
// downloaded on demand inside its download window, and the cancels.
#include "core/api/DomainConfig.h"
#include "core/database/records/MessageProtocol.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/MessageTransferSupport.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace filetransfer {

namespace mt = messagetransfer;

namespace {

using foundation::kTypeVideo;

// Row status after a stored batch: 2 while one of the two keys is still empty, 3 once both are
// there.
constexpr int kStatusPartlyStored = 2;
constexpr int kStatusStored = 3;

// The archive of a payload's media file, packed in memory (a shared archive file could be replaced
// by another upload before it is read); none when it could not be packed.
std::optional<QByteArray> packed(const QJsonObject& payload, const char* pathField) {
  const QString path = DNMRMediaFileManager::getFilePathByFileName(mt::textOf(payload, pathField));
  // The thumbnail and the MP4 of a row are packed with the same password, the one its payload
  // carries.
  return ZipPacking::zipFileToUploadData(path, mt::textOf(payload, "zip_password"));
}

// The field is the payload name that videoUploaded later fills with the object's stored key. Key
// and status stay unset here, because formAnswered tells from them whether the whole batch has
// been answered and stored.
UploadObjectPtr uploadObject(const QByteArray& data, const QString& fileName, const char* field, const char* mime) {
  auto object = std::make_shared<UploadObject>();
  object->fileData = data;
  object->fileName = fileName;
  object->fields = QString::fromLatin1(field);
  object->mime = QString::fromLatin1(mime);
  return object;
}

void publishVideo(bool isGroup, qint64 chatId) {
  const MediaPublisher publisher = mt::publisherFor(isGroup);
  if (publisher.sendVideoMessageInfoByChatID) publisher.sendVideoMessageInfoByChatID(chatId);
}

// The upload of a video's archives answered: a stored batch completes the row's keys (published
// once both are there); a failure moves to another host when the state asks for it.
void videoUploaded(DataTransferHandler& hub, const DataTransferHandler::RowPtr& row, const QString& domain,
                   const QString& uploadKey, bool isGroup, qint64 chatId, const std::function<void()>& retry,
                   qint64 state, const std::optional<QList<UploadObjectPtr>>& uploaded) {
  // Both failure branches leave the payload's keys alone and hand over the retry. They differ in
  // the flag that tells finishUploadAttempt whether the attempt timed out.
  if (mt::isUploadTimeoutState(state)) {
    DLogDebug("API upload timeout fail state :%d message:%@", state, uploadKey);
    mt::noteFailedUpload(row, state);
    mt::finishUploadAttempt(hub, true, api::DomainConfig::isStateNeedSwitchDomain(state), domain, retry);
    return;
  }
  if (state != kUploadBatchStored) {
    DLogDebug("API upload file fail state :%d message:%@", state, uploadKey);
    mt::noteFailedUpload(row, state);
    mt::finishUploadAttempt(hub, false, api::DomainConfig::isStateNeedSwitchDomain(state), domain, retry);
    return;
  }
  // The upload took time, so the keys are merged into the row as it is stored now. Writing back
  // the captured row's text could undo changes made meanwhile. A row that can no longer be read
  // gets nothing written.
  const DataTransferHandler::RowPtr fresh = mt::readByClass(row);
  const std::optional<QJsonObject> stored = fresh ? fresh->txtDict() : std::nullopt;
  // A row that already has both keys is neither rewritten nor published a second time.
  if (stored && !DataTransferHandler::checkVideoUploadCompleted(*stored)) {
    QJsonObject payload = *stored;
    for (const UploadObjectPtr& object : uploaded.value_or(QList<UploadObjectPtr>()))
      payload.insert(object->fields, object->s3Key);
    // With thumb_key stored earlier and video_key from this batch, both are set and the status
    // becomes 3. If either is still empty it becomes 2, and nothing is published.
    const bool complete = DataTransferHandler::checkVideoUploadCompleted(payload);
    fresh->sendStatus = complete ? kStatusStored : kStatusPartlyStored;
    fresh->setText(mt::jsonText(payload));
    // Written before publishing, because the publish call carries only the chat id and not the new
    // keys.
    mt::writeStatusAndText(fresh);
    if (complete) {
      publishVideo(isGroup, chatId);
      mt::postProgress(1.0f, uploadKey);
    }
  }
  mt::finishUploadAttempt(hub, false, false, domain, retry);
}

}  // namespace

bool DataTransferHandler::checkVideoUploadCompleted(const QJsonObject& payload) {
  return !mt::textOf(payload, "thumb_key").isEmpty() && !mt::textOf(payload, "video_key").isEmpty();
}

// Checks and packing run on the internal queue. Unless that is the main queue, uploadFileV5 then
// holds it until the first form is answered or the grant fails, not until the whole batch has
// ended.
void DataTransferHandler::uploadVideoByMessageModel(const RowPtr& row) {
  // The host the upload goes to now is the one a failure moves away from.
  const QString domain = api::DomainConfig::instance().awsS3ServerV2Domain();
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  internalQueue_->async([weakSelf, row, domain] {
    const auto self = weakSelf.lock();
    if (!self || !row || row->messageType != kTypeVideo) return;
    const std::optional<mt::UploadContext> context = mt::usableUploadContext(row, "upload photo error %d %d %d");
    if (!context) return;
    const QJsonObject& payload = context->payload;
    if (mt::textOf(payload, "thumb_path").isEmpty()) {
      DLogDebug("upload photo error thumb photo nil");
      return;
    }
    if (mt::textOf(payload, "video_path").isEmpty()) {
      DLogDebug("upload video error ori Video nil");
      return;
    }
    const bool isGroup = context->isGroup;
    const qint64 chatId = context->chatId;
    // With both files already stored there is nothing to upload, and the message only has to be
    // published.
    if (checkVideoUploadCompleted(payload)) {
      publishVideo(isGroup, chatId);
      return;
    }

    // Only files without a key are sent. A batch in which one file failed returns no objects, so
    // videoUploaded writes neither key and a retry sends both files again.
    QList<UploadObjectPtr> objects;
    if (mt::textOf(payload, "thumb_key").isEmpty()) {
      const std::optional<QByteArray> data = packed(payload, "thumb_path");
      if (!data) {
        DLogDebug("%s dataGetPath upload thumb image fail, reason zip fail", __func__);
        return;
      }
      objects << uploadObject(*data, mt::textOf(payload, "thumb_path"), "thumb_key", "image/jpeg");
    }
    if (mt::textOf(payload, "video_key").isEmpty()) {
      // Packing comes before any posting: if the MP4 cannot be packed, the thumbnail packed above
      // is not sent either.
      const std::optional<QByteArray> data = packed(payload, "video_path");
      if (!data) {
        DLogDebug("%s dataGetPath upload thumb image fail, reason zip fail", __func__);
        return;
      }
      objects << uploadObject(*data, mt::textOf(payload, "video_path"), "video_key", "video/mp4");
      // Only the MP4 reports progress, so the thumbnail's own byte counts never mix into the same
      // bar.
      objects.last()->isProgessCallbackTarget = true;
    }
    if (objects.isEmpty()) return;

    const QString uploadKey = context->uploadKey;
    const auto progress = [uploadKey](qint64 sent, qint64 total) {
      // An unknown or zero total would make the division below meaningless.
      if (total <= 0) return;
      // The transfer covers the range from 0.5 to 0.75: with half the bytes sent, 0.5 * 0.25 + 0.5
      // gives 0.625. The final 1.0 is posted by videoUploaded once both keys are written.
      mt::postProgress(static_cast<float>(sent) / static_cast<float>(total) * 0.25f + 0.5f, uploadKey);
    };
    // Holds the ids instead of the row, so a retry starts from the row's current payload and stops
    // if it can't be read again.
    const auto retry = [chatId, isGroup] {
      const RowPtr again = mt::rereadForRetry(chatId, isGroup);
      if (!again) return;
      if (const auto hub = hubHandler()) hub->uploadVideoByMessageModel(again);
    };
    // The postfix shapes the stored key: a form key "file/abc" is kept as "abc@v2".
    self->uploadFileV5(objects, QStringLiteral("file"), QStringLiteral("@v2"), progress,
                       [weakSelf, row, domain, uploadKey, isGroup, chatId, retry](
                           qint64 state, const std::optional<QList<UploadObjectPtr>>& uploaded) {
                         const auto hub = weakSelf.lock();
                         if (!hub) return;
                         videoUploaded(*hub, row, domain, uploadKey, isGroup, chatId, retry, state, uploaded);
                       });
  });
}

void DataTransferHandler::cancelUploadVideoByMessageModel(const RowPtr& row) {
  if (!row || row->messageType != kTypeVideo) return;
  const QString key = row->uploadFileReuseKey();
  // One lock spans both removals, so no other holder of this mutex finds just one of the pair.
  std::lock_guard lock(uploadCacheMutex_);
  uploadHTTPConnecterCache_.remove(key + QStringLiteral("-thumb"));
  uploadHTTPConnecterCache_.remove(key + QStringLiteral("-video"));
}

void DataTransferHandler::downLoadVideoByMessageModel(const RowPtr& row, DownloadProgress progress, bool isRetry,
                                                      std::function<void()> failCompletion) {
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  internalQueue_->async([weakSelf, row, progress, isRetry, failCompletion] {
    const auto self = weakSelf.lock();
    if (!self) return;
    mt::DownloadKind kind;
    kind.messageType = kTypeVideo;
    kind.keyField = "video_key";
    kind.pathField = "video_path";
    kind.badPayloadLog = "download Video error, video info error";
    kind.keyMissingLog = "video_key not found";
    kind.timeoutLog = "get video file fail, state:timeout";
    kind.expireOnlyWhenOld = false;
    kind.newFileName = &DNMRMediaFileManager::createRadonVideoFileName;
    kind.maxArchiveSize = archivecaps::kVideo;

    mt::DownloadHooks hooks;
    // Filled first, so the two video hooks assigned below stand whatever this call sets.
    self->fillDownloadWindowHooks(hooks);
    // The weak pointer keeps the hooks from prolonging the hub's life; once the hub is gone, the
    // cancel does nothing.
    hooks.cancelByRow = [weakSelf](const RowPtr& r) {
      if (const auto hub = weakSelf.lock()) hub->cancelDownloadVideoByMessageModel(r);
    };
    // The repeat runs the same download with the retry flag set, on the hub it is handed, so this
    // closure owns none.
    hooks.repeat = [row, progress, failCompletion](const std::shared_ptr<DataTransferHandler>& hub) {
      hub->downLoadVideoByMessageModel(row, progress, true, failCompletion);
    };
    mt::downloadMessageFile(kind, row, progress, isRetry, failCompletion, nullptr, hooks);
  });
}

void DataTransferHandler::cancelDownloadVideoByMessageModel(const RowPtr& row) {
  if (!row || row->messageType != kTypeVideo) return;
  const std::optional<QJsonObject> payload = row->txtDict();
  if (!payload) return;
  const QString key = payload->value(QStringLiteral("video_key")).toString();
  // Called before the mutex is taken, so the lock is held only for the cache removal and not
  // during the storage's cancel.
  storage_.cancelDownload(key);
  std::lock_guard lock(downloadWindowMutex_);
  videoDownloadTimeCache_.remove(key);
}

}  // namespace filetransfer
