// Video conversion to MP4: the table of running conversions, their progress, and what a finished
// conversion writes into its message before the upload starts.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/MessageReadAgain.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

namespace filetransfer {

namespace {

using foundation::kTypeVideo;

// Only a row whose sendStatus is 0 is converted; storeConverted moves it to 1, after which the
// same request goes straight to the upload.
constexpr int kStatusConverting = 0;
constexpr int kStatusConverted = 1;
// Scales the conversion's own fraction for the shared progress notification: 0.8 converted is
// posted as 0.4, and a finished conversion as 0.5.
constexpr double kConvertShareOfProgress = 0.5;

std::mutex starterMutex;
DataTransferHandler::ConversionStarter conversionStarter;

VideoExportSession::Ptr startConversion(const QUrl& videoURL, const QString& path,
                                        VideoExportSession::Progress progress,
                                        VideoExportSession::Completion completion) {
  DataTransferHandler::ConversionStarter starter;
  {
    std::lock_guard lock(starterMutex);
    // Copied under the lock and called outside it, so a starter may run long or replace itself
    // without blocking on starterMutex.
    starter = conversionStarter;
  }
  if (starter) return starter(videoURL, path, std::move(progress), std::move(completion));
  return DNMRMediaFileManager::convertVideoToMP4(videoURL, path, std::move(progress), std::move(completion));
}

// One conversion as its callbacks see it. The handle is known only once the start call returned;
// `finished` tells the starter that the completion came first, so no entry is left behind.
struct ConversionState {
  // Set under the table's lock together with the table entry, so a non-null handle means that the
  // conversion was entered in the table.
  VideoExportSession::Ptr handle;
  bool finished = false;
};

// Called under the table's lock when a conversion ends: removes its own entry and answers whether
// a cancel took it first (the entry is gone, or another conversion holds the key and this one was
// cancelled).
bool endEntry(QMap<QString, VideoExportSession::Ptr>& cache, const QString& key, ConversionState& state) {
  state.finished = true;
  // Without a handle the conversion ended before it was entered, so no cancel by key can have
  // taken it.
  if (!state.handle) return false;
  const auto found = cache.constFind(key);
  // Compares sessions, not just keys. If A is cancelled and B then starts under the same key, A's
  // completion finds B, leaves that entry alone and answers from A's own cancelled flag. A session
  // cancelled while its entry is still there, as stopAllConverter does, answers false here.
  if (found != cache.constEnd() && found.value() == state.handle) {
    cache.remove(key);
    return false;
  }
  return found == cache.constEnd() || state.handle->isCancelled();
}

// Whether a cancel took the conversion's entry (under the table's lock).
bool entryCancelled(const QMap<QString, VideoExportSession::Ptr>& cache, const QString& key,
                    const ConversionState& state) {
  // A missing key yields a null pointer, which differs from the handle, so a taken entry counts as
  // cancelled. So does an entry that another conversion has replaced. Before the handle is known
  // the answer is false and progress passes.
  return state.handle && cache.value(key) != state.handle;
}

void postConvertProgress(double fraction, const QString& key) {
  const QVariantMap object{{QStringLiteral("progress"), fraction * kConvertShareOfProgress},
                           {QStringLiteral("upload_key"), key}};
  platform::NotificationCenter::defaultCenter().post(foundation::kVideoConvertAndUploadProgressNotification,
                                                     QVariant(object));
}

void removeOutput(const QString& path) {
  if (!path.isEmpty() && QFile::exists(path)) QFile::remove(path);
}

// The row as stored now in its own table (hidden rows too), or null when it is gone or of no
// class that converts.
std::shared_ptr<MessageProtocol> readAgain(const std::shared_ptr<MessageProtocol>& row) {
  return row ? messagereread::readEvenHide(*row) : nullptr;
}

void storeConverted(const std::shared_ptr<MessageProtocol>& fresh, const QString& fileName, qint64 duration,
                    quint64 size) {
  // The three values are merged into the stored payload so that its other keys survive. video_path
  // receives the bare file name, not the full path.
  QJsonObject payload = fresh->txtDict().value_or(QJsonObject());
  payload.insert(QStringLiteral("video_path"), fileName);
  payload.insert(QStringLiteral("video_duration"), duration);
  payload.insert(QStringLiteral("video_size"), static_cast<qint64>(size));
  fresh->setText(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
  fresh->sendStatus = kStatusConverted;
  // Each class writes to its own table; a row of neither class is changed in memory only.
  if (auto chat = std::dynamic_pointer_cast<Chat>(fresh)) {
    chat->updateSendStatusAndText();
  } else if (auto groupChat = std::dynamic_pointer_cast<GroupChat>(fresh)) {
    groupChat->updateSendStatusAndText();
  }
}

// A conversion that succeeded: the MP4's name, duration and size go into the row as stored now,
// which then goes to the upload (by the hub's handler when there is one).
void uploadConverted(const std::shared_ptr<DataTransferHandler>& hub, const std::shared_ptr<MessageProtocol>& row,
                     const QString& fileName, const QString& path) {
  DLogDebug("convert success");
  const quint64 size = DNMRMediaFileManager::fileSizrFromPath(path);
  const qint64 duration = DNMRMediaFileManager::durationFromURL(QUrl::fromLocalFile(path));
  // The row captured at the start may have changed during the conversion, so the result goes into
  // a fresh read. A row that is gone is neither stored nor uploaded.
  const std::shared_ptr<MessageProtocol> fresh = readAgain(row);
  if (!fresh) return;
  storeConverted(fresh, fileName, duration, size);
  MessageHooks::postMessageUpdateNotification(fresh, 1);
  // The message hub's handler comes first, as the conversion may have run on another instance. The
  // hub passed in is null when that instance ended meanwhile; with neither, the row stays stored
  // as converted and no upload starts here.
  const auto uploader = DataTransferHandler::hubHandler();
  if (uploader) {
    uploader->uploadVideoByMessageModel(fresh);
  } else if (hub) {
    hub->uploadVideoByMessageModel(fresh);
  }
}

}  // namespace

void DataTransferHandler::setConversionStarter(ConversionStarter starter) {
  std::lock_guard lock(starterMutex);
  conversionStarter = std::move(starter);
}

// Returns at once; the decision is made on convertQueue_. A row already in the table is left
// alone, one not awaiting conversion goes to the upload, and the others are converted and uploaded
// on success.
void DataTransferHandler::convertVideoChatToMp4File(const RowPtr& row) {
  if (!row) return;
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  convertQueue_->async([weakSelf, row] {
    const auto self = weakSelf.lock();
    if (!self || row->messageType != kTypeVideo) return;
    DLogDebug("start convert");
    const QString key = row->uploadFileReuseKey();
    const std::optional<int> sendStatus = row->sendStatus;
    const QJsonObject payload = row->txtDict().value_or(QJsonObject());

    {
      std::lock_guard lock(self->convertingMutex_);
      if (self->convertingCache_.contains(key)) {
        DLogDebug("video converting key:%@", key);
        return;
      }
    }
    // An unset sendStatus also differs from 0, so such a row is uploaded, not converted.
    if (sendStatus != kStatusConverting) {
      const auto hub = hubHandler();
      (hub ? hub : self)->uploadVideoByMessageModel(row);
      return;
    }
    const QString oriPath = payload.value(QStringLiteral("oriPath")).toString();
    if (oriPath.isEmpty() || !DNMRMediaFileManager::checkFileExistByPath(oriPath)) {
      DLogDebug("ORi path file not exist");
      return;
    }
    const QUrl source = QUrl::fromLocalFile(oriPath);
    const QString fileName = DNMRMediaFileManager::createRadonVideoFileName();
    const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName);
    DLogDebug("start convert video");

    auto state = std::make_shared<ConversionState>();
    auto progress = [weakSelf, key, state](double fraction) {
      if (const auto hub = weakSelf.lock()) {
        // The lock ends with this block, before the notification is posted, so an observer may
        // call checkChatIsConverting without deadlock.
        std::lock_guard lock(hub->convertingMutex_);
        // A cancelled conversion reports nothing more.
        if (entryCancelled(hub->convertingCache_, key, *state)) return;
      }
      postConvertProgress(fraction, key);
    };
    auto completion = [weakSelf, key, state, row, fileName, path](bool success) {
      bool cancelled = false;
      const auto hub = weakSelf.lock();
      if (hub) {
        std::lock_guard lock(hub->convertingMutex_);
        // Runs before success is looked at: a cancel that took the entry wins even over a finished
        // MP4. When the hub is gone there is no table to ask, and success alone decides.
        cancelled = endEntry(hub->convertingCache_, key, *state);
      }
      // A cancelled message is not to be sent: its row stays as the cancel left it.
      if (cancelled) {
        removeOutput(path);
        return;
      }
      if (!success) {
        DLogDebug("convert fail");
        // The row keeps status 0 and its entry is already removed, so a later request can convert
        // it again.
        return;
      }
      uploadConverted(hub, row, fileName, path);
    };

    // Started without the lock, because the completion may run before this call returns and takes
    // convertingMutex_ itself.
    const VideoExportSession::Ptr handle = startConversion(source, path, progress, completion);
    DLogDebug("end convert video");
    if (!handle) return;
    {
      std::lock_guard lock(self->convertingMutex_);
      // Entering a conversion that has already ended would leave an entry nobody removes:
      // checkChatIsConverting would stay true and later requests for this key would be turned
      // away.
      if (state->finished) return;
      state->handle = handle;
      self->convertingCache_.insert(key, handle);
    }
    // Follows the insert, so an observer that asks checkChatIsConverting can already see the
    // conversion.
    MessageHooks::postMessageUpdateNotification(row, 1);
  });
}

void DataTransferHandler::reconvertVideo() {
  // Rows still converting need no filter here, since the table check in convertVideoChatToMp4File
  // skips them.
  for (const ChatPtr& chat : Chat::unConvertedToMp4VideoMessages()) convertVideoChatToMp4File(chat);
  for (const GroupChatPtr& groupChat : GroupChat::unConvertedToMp4VideoMessages()) convertVideoChatToMp4File(groupChat);
}

bool DataTransferHandler::checkChatIsConverting(const RowPtr& row) const {
  if (!row || row->messageType != kTypeVideo) return false;
  const QString key = row->uploadFileReuseKey();
  std::lock_guard lock(convertingMutex_);
  // True only once the session is entered, so a request still waiting on convertQueue_ answers
  // false.
  return convertingCache_.contains(key);
}

void DataTransferHandler::cancelConverterBy(const RowPtr& row) {
  if (!row) return;
  cancelConverterByCacheKey(row->uploadFileReuseKey());
}

void DataTransferHandler::stopAllConverter() {
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  convertQueue_->async([weakSelf] {
    const auto self = weakSelf.lock();
    if (!self) return;
    QList<VideoExportSession::Ptr> running;
    {
      std::lock_guard lock(self->convertingMutex_);
      // Works on a copy without the lock, because cancel() may run a completion that locks
      // convertingMutex_. The entries stay in the table, so endEntry does not treat these as
      // cancelled by key and their output is not removed here.
      running = self->convertingCache_.values();
    }
    // Each completion removes its own entry.
    for (const VideoExportSession::Ptr& session : running) {
      if (session) session->cancel();
    }
  });
}

// Starts on the calling thread and does not check whether the key is in use. A second conversion
// under the same key replaces the entry, and a cancel by key then reaches only the newer one.
VideoExportSession::Ptr DataTransferHandler::convertVideoToMP4(const QUrl& videoURL, const QString& filePath,
                                                               const QString& cacheKey,
                                                               VideoExportSession::Progress progress,
                                                               VideoExportSession::Completion completion) {
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  auto state = std::make_shared<ConversionState>();
  auto finished = [weakSelf, cacheKey, state, filePath, completion](bool success) {
    bool cancelled = false;
    if (const auto self = weakSelf.lock()) {
      std::lock_guard lock(self->convertingMutex_);
      cancelled = endEntry(self->convertingCache_, cacheKey, *state);
    }
    if (cancelled) {
      removeOutput(filePath);
      // The caller is told false even if the session itself succeeded, since its output has just
      // been deleted.
      success = false;
    }
    if (completion) completion(success);
  };
  const VideoExportSession::Ptr handle = startConversion(videoURL, filePath, std::move(progress), finished);
  // With an empty key the conversion runs outside the table: only the returned handle can cancel
  // it, and stopAllConverter does not reach it.
  if (handle && !cacheKey.isEmpty()) {
    std::lock_guard lock(convertingMutex_);
    if (!state->finished) {
      state->handle = handle;
      convertingCache_.insert(cacheKey, handle);
    }
  }
  return handle;
}

void DataTransferHandler::cancelConverterByCacheKey(const QString& cacheKey) {
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  convertQueue_->async([weakSelf, cacheKey] {
    const auto self = weakSelf.lock();
    if (!self) return;
    VideoExportSession::Ptr session;
    {
      std::lock_guard lock(self->convertingMutex_);
      // Taking the entry out before cancel() is what marks the conversion as cancelled: progress
      // falls silent and endEntry finds the key gone, so the output is deleted. An unknown key
      // gives null and nothing happens.
      session = self->convertingCache_.take(cacheKey);
    }
    if (session) session->cancel();
  });
}

}  // namespace filetransfer
