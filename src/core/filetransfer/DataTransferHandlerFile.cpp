// File messages: the archive uploaded and published, the file downloaded on demand inside its
// download window, the cancels, and the expiry mark shared with video messages.
#include "core/api/DomainConfig.h"
#include "core/database/MessageHooks.h"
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

using foundation::kTypeFile;

constexpr int kStatusStored = 1;

void publishFile(bool isGroup, const DataTransferHandler::RowPtr& row) {
  const MediaPublisher publisher = mt::publisherFor(isGroup);
  if (publisher.sendFileMessageInfoByChat) publisher.sendFileMessageInfoByChat(row);
}

}  // namespace

void DataTransferHandler::uploadFileByMessageModel(const RowPtr& row) {
  // The host the upload goes to now is the one a failure moves away from.
  const QString domain = api::DomainConfig::instance().awsS3ServerV2Domain();
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  internalQueue_->async([weakSelf, row, domain] {
    const auto self = weakSelf.lock();
    if (!self || !row || row->messageType != kTypeFile) return;
    const std::optional<mt::UploadContext> context = mt::usableUploadContext(row, "upload file error %d %d %d");
    if (!context) return;
    const QJsonObject& payload = context->payload;
    const QString fileName = mt::textOf(payload, "file_path");
    if (fileName.isEmpty()) {
      DLogDebug("upload file message error file path nil");
      return;
    }
    const bool isGroup = context->isGroup;
    if (!mt::textOf(payload, "file_key").isEmpty()) {
      publishFile(isGroup, row);
      return;
    }
    // Packed in memory: a shared archive file could be replaced by another upload before it is read.
    const std::optional<QByteArray> data = ZipPacking::zipFileToUploadData(
        DNMRMediaFileManager::getFilePathByFileName(fileName), mt::textOf(payload, "zip_password"));
    if (!data) {
      DLogDebug("%s dataGetPath upload thumb image fail, reason zip fail", __func__);
      return;
    }

    auto object = std::make_shared<UploadObject>();
    object->fileData = *data;
    object->fileName = fileName;
    object->fields = QStringLiteral("file_key");
    // The part holds the zip archive whatever the file is; the other clients expect this type.
    object->mime = QStringLiteral("image/jpeg");
    object->isProgessCallbackTarget = true;

    const QString uploadKey = context->uploadKey;
    const qint64 chatId = context->chatId;
    const auto progress = [uploadKey](qint64 sent, qint64 total) {
      if (total <= 0) return;
      const float fraction = static_cast<float>(sent) / static_cast<float>(total);
      platform::DispatchQueue::main()->async([fraction, uploadKey] { mt::postProgress(fraction, uploadKey); });
    };
    const auto retry = [chatId, isGroup] {
      const RowPtr again = mt::rereadForRetry(chatId, isGroup);
      if (!again) return;
      if (const auto hub = hubHandler()) hub->uploadFileByMessageModel(again);
    };
    self->uploadFileV5(
        {object}, QStringLiteral("file"), QStringLiteral("@v2"), progress,
        [weakSelf, row, domain, uploadKey, isGroup, retry](qint64 state,
                                                           const std::optional<QList<UploadObjectPtr>>& uploaded) {
          const auto hub = weakSelf.lock();
          if (!hub) return;
          if (mt::isUploadTimeoutState(state)) {
            DLogDebug("API upload timeout fail state :%d message:%@", state, uploadKey);
            mt::noteFailedUpload(row, state);
            mt::finishUploadAttempt(*hub, true, api::DomainConfig::isStateNeedSwitchDomain(state), domain, retry);
            return;
          }
          if (state != kUploadBatchStored || !uploaded || uploaded->isEmpty()) {
            DLogDebug("API upload file fail state :%d message:%@", state, uploadKey);
            mt::noteFailedUpload(row, state);
            mt::finishUploadAttempt(*hub, false, api::DomainConfig::isStateNeedSwitchDomain(state), domain, retry);
            return;
          }
          const QString key = uploaded->first()->s3Key;
          const RowPtr fresh = mt::readByClass(row);
          if (fresh && fresh->sendStatus.value_or(0) < kStatusStored) {
            QJsonObject payload = fresh->txtDict().value_or(QJsonObject());
            payload.insert(QStringLiteral("file_key"), key);
            fresh->sendStatus = kStatusStored;
            fresh->setText(mt::jsonText(payload));
            mt::writeStatusAndText(fresh);
            publishFile(isGroup, fresh);
          }
          mt::finishUploadAttempt(*hub, false, false, domain, retry);
        });
  });
}

void DataTransferHandler::cancelUploadFileByCacheKey(const QString& cacheKey) {
  std::lock_guard lock(uploadCacheMutex_);
  uploadHTTPConnecterCache_.remove(cacheKey);
}

void DataTransferHandler::cancelUploadFileByMessageModel(const RowPtr& row) {
  if (!row || row->messageType != kTypeFile) return;
  cancelUploadFileByCacheKey(row->uploadFileReuseKey());
}

void DataTransferHandler::downLoadFileByMessageModel(const RowPtr& row, DownloadProgress progress, bool isRetry,
                                                     std::function<void()> failCompletion,
                                                     std::function<void(const QString& fullPath)> successCompletion) {
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  internalQueue_->async([weakSelf, row, progress, isRetry, failCompletion, successCompletion] {
    const auto self = weakSelf.lock();
    if (!self) return;
    mt::DownloadKind kind;
    kind.messageType = kTypeFile;
    kind.keyField = "file_key";
    kind.pathField = "file_path";
    kind.badPayloadLog = "download File error, file info error";
    kind.keyMissingLog = "file_key not found";
    kind.timeoutLog = "get file fail, state:timeout";
    kind.expireOnlyWhenOld = true;
    kind.newFileName = &DNMRMediaFileManager::createRadonFileName;
    kind.maxArchiveSize = archivecaps::kFile;

    mt::DownloadHooks hooks;
    self->fillDownloadWindowHooks(hooks);
    hooks.cancelByRow = [weakSelf](const RowPtr& r) {
      if (const auto hub = weakSelf.lock()) hub->cancelDownloadFileByMessageModel(r);
    };
    hooks.repeat = [row, progress, failCompletion, successCompletion](const std::shared_ptr<DataTransferHandler>& hub) {
      hub->downLoadFileByMessageModel(row, progress, true, failCompletion, successCompletion);
    };
    mt::downloadMessageFile(kind, row, progress, isRetry, failCompletion, successCompletion, hooks);
  });
}

void DataTransferHandler::fillDownloadWindowHooks(mt::DownloadHooks& hooks) {
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  hooks.hub = weakSelf;
  hooks.windowStart = [weakSelf](const QString& key) -> std::optional<QDateTime> {
    const auto hub = weakSelf.lock();
    if (!hub) return std::nullopt;
    std::lock_guard lock(hub->downloadWindowMutex_);
    const auto it = hub->videoDownloadTimeCache_.constFind(key);
    if (it == hub->videoDownloadTimeCache_.constEnd()) return std::nullopt;
    return *it;
  };
  hooks.openWindow = [weakSelf](const QString& key, const QDateTime& start) {
    const auto hub = weakSelf.lock();
    if (!hub) return;
    std::lock_guard lock(hub->downloadWindowMutex_);
    hub->videoDownloadTimeCache_.insert(key, start);
  };
  hooks.forgetWindow = [weakSelf](const QString& key) {
    const auto hub = weakSelf.lock();
    if (!hub) return;
    std::lock_guard lock(hub->downloadWindowMutex_);
    hub->videoDownloadTimeCache_.remove(key);
  };
  hooks.scheduleOnMain = [weakSelf](std::chrono::milliseconds delay, std::function<void()> task) {
    const auto hub = weakSelf.lock();
    if (!hub) return;
    RetryScheduler scheduler;
    {
      std::lock_guard lock(hub->mutex_);
      scheduler = hub->retryScheduler_;
    }
    // A test scheduler decides when the repeat runs; it still runs on the main queue.
    auto onMain = [task] { platform::DispatchQueue::main()->async(task); };
    if (scheduler)
      scheduler(delay, onMain);
    else
      platform::DispatchQueue::main()->after(delay, task);
  };
}

void DataTransferHandler::cancelDownloadFileByMessageModel(const RowPtr& row) {
  if (!row || row->messageType != kTypeFile) return;
  const std::optional<QJsonObject> payload = row->txtDict();
  if (!payload) return;
  const QString key = payload->value(QStringLiteral("file_key")).toString();
  storage_.cancelDownload(key);
  std::lock_guard lock(downloadWindowMutex_);
  videoDownloadTimeCache_.remove(key);
}

void DataTransferHandler::checkAndUpdateChatToExpired(const RowPtr& row) {
  const RowPtr fresh = mt::readEvenHideByClass(row);
  if (!fresh) return;
  QJsonObject payload = fresh->txtDict().value_or(QJsonObject());
  payload.insert(QStringLiteral("expired"), 1);
  fresh->setText(mt::jsonText(payload));
  mt::writeText(fresh);
  MessageHooks::postMessageUpdateNotification(fresh, 1);
}

}  // namespace filetransfer
