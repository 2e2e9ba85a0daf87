// Thumbnail loading of the video item: the media file manager's memory cache, then the file in
// the account's media folder, then the file server within the 30-day window, else the expired
// placeholder. One load runs at a time and its result is kept: the cell asks for the content on
// every paint, so a load that started (or ended, well or not) is not started again.
#include <QRegularExpression>
#include <mutex>

#include "core/database/records/MessageProtocol.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"
#include "ui/cells/IMMessagePhotoItemLoads.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/cells/IMMessageVideoItemView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

IMMessageVideoItem::ThumbFetch& thumbFetchOverride() {
  static IMMessageVideoItem::ThumbFetch fetch;
  return fetch;
}

// The signed-in account's download servicer; the completion may run on any thread.
void fetchWithServicer(const std::shared_ptr<MessageProtocol>& message,
                       IMMessageVideoItem::ThumbCompletion completion) {
  const QString account = LoginManager::instance().loginAccountName();
  auto servicer = std::dynamic_pointer_cast<filetransfer::DNMRIMDownloadFileServicer>(
      DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(account));
  if (!servicer) {
    DLogDebug("video thumbnail not fetched: no download servicer");
    return;
  }
  servicer->downLoadThumbPhotoByMessageModel(message, std::move(completion));
}

// A thumbnail's name from the payload is a bare file name of the media folder.
bool isMediaFileName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*$"));
  return pattern.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

bool markedExpired(const QJsonObject& mediaInfo) {
  return mediaInfo.contains(QStringLiteral("expired")) &&
         platform::checkedInt64(mediaInfo.value(QStringLiteral("expired"))) == 1;
}

}  // namespace

void IMMessageVideoItem::setThumbFetchForTesting(ThumbFetch fetch) {
  thumbFetchOverride() = std::move(fetch);
}

void IMMessageVideoItem::doLoadImage() {
  if (!messageData || mediaInfo.isEmpty()) return;
  if (loadState_ != LoadState::Idle) return;
  const QString key = mediaInfo.value(QStringLiteral("thumb_path")).toString();
  // 1. Memory.
  if (!key.isEmpty()) {
    const QImage cached = DNMRMediaFileManager::instance().imageFromCacheForKey(key);
    if (!cached.isNull()) {
      loadState_ = LoadState::Finished;
      thumbnailLoaded(cached);
      return;
    }
  }
  // 2. Disk: only a bare name of the account's media folder is looked up.
  const QString path = isMediaFileName(key) ? DNMRMediaFileManager::getFilePathByFileName(key) : QString();
  if (!path.isEmpty() && DNMRMediaFileManager::checkFileExistByPath(path)) {
    loadState_ = LoadState::Loading;
    readThumbnailFile(path, key);
    return;
  }
  // 3. Server, while the message's media are still held there.
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  const qint64 days = MiscUtil::daysBetweenDate(messageDate.value_or(now), now);
  if (days <= kMediaAvailableDays && !markedExpired(mediaInfo)) {
    loadState_ = LoadState::Loading;
    fetchThumbnail();
    return;
  }
  // 4. Too old or expired.
  loadState_ = LoadState::Finished;
  becomeExpiredPlaceholder();
}

void IMMessageVideoItem::readThumbnailFile(const QString& path, const QString& key) {
  std::weak_ptr<ProgressShared> weak = progressShared_;
  // Read and decoded off the GUI thread; only the decoded picture comes back.
  photoloads::readPicture(path, [weak, key](const QImage& image, const QString& error) {
    auto shared = weak.lock();
    if (!shared || !shared->item) return;
    IMMessageVideoItem& item = *shared->item;
    item.loadState_ = LoadState::Finished;
    if (!error.isEmpty()) {
      DLogDebug("video thumbnail read failed: %@", error);
      item.becomeExpiredPlaceholder();
      return;
    }
    if (image.isNull()) return;
    if (markedExpired(item.mediaInfo)) item.maskType = 2;
    DNMRMediaFileManager::instance().storeImage(image, key);
    item.thumbnailLoaded(image);
  });
}

void IMMessageVideoItem::fetchThumbnail() {
  std::weak_ptr<ProgressShared> weak = progressShared_;
  ThumbCompletion completion = [weak](const std::optional<QByteArray>& data, int result, const QString& text) {
    platform::DispatchQueue::main()->async([weak, data, result, text] {
      auto shared = weak.lock();
      if (!shared || !shared->item) return;
      shared->item->finishFetch(data, result, text);
    });
  };
  if (const ThumbFetch& fetch = thumbFetchOverride())
    fetch(messageData, std::move(completion));
  else
    fetchWithServicer(messageData, std::move(completion));
}

void IMMessageVideoItem::finishFetch(const std::optional<QByteArray>& data, int result, const QString& text) {
  loadState_ = LoadState::Finished;
  if (result == filetransfer::DNMRIMDownloadFileServicer::kStateExpired) {
    becomeExpiredPlaceholder();
    return;
  }
  if (result != filetransfer::DNMRIMDownloadFileServicer::kStateSuccess || !data) return;
  QImage image;
  image.loadFromData(*data);
  if (image.isNull()) return;
  const QJsonDocument updated = MiscUtil::receiveJson(text);
  if (updated.isObject()) {
    const QString key = updated.object().value(QStringLiteral("thumb_path")).toString();
    if (!key.isEmpty()) DNMRMediaFileManager::instance().storeImage(image, key);
  }
  thumbnailLoaded(image);
}

void IMMessageVideoItem::thumbnailLoaded(const QImage& image) {
  setImage(image);
  const bool sizeChanged = image.width() != imageSize.width() || image.height() != imageSize.height();
  if (imageLoadDone) imageLoadDone(image_, sizeChanged);
  if (sizeChanged) clearCachedMediaViews();
  Q_EMIT needsDisplay();
}

void IMMessageVideoItem::becomeExpiredPlaceholder() {
  setImage(StyleUtil::getImageByName(kExpiredImageName));
  maskType = 1;
  // A view built in the normal layout would go on showing play icon and labels at a size the row
  // no longer has: it is rebuilt in the masked layout, and a changed size is reported so the
  // chat view measures the row again.
  if (parts_ && !parts_->masked) {
    const bool sizeChanged = parts_->size != mediaViewDisplaySize();
    clearCachedMediaViews();
    if (sizeChanged && imageLoadDone) imageLoadDone(image_, true);
  }
  Q_EMIT needsDisplay();
}
