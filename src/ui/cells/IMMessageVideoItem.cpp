/*
 * Turns the send status, the download check and the progress notifications into the icons and
 * labels of a video bubble. A notification is matched on the posting thread against the key in
 * ProgressShared, then queued for the GUI thread, where applyProgress() updates the label.
 * reloadView() sets the whole transfer display afresh, while mediaView() builds the parts and the
 * view on demand. Both also renew the shared key, and until one of them has run no notification
 * matches.
 */
#include "ui/cells/IMMessageVideoItem.h"

#include <QPointer>
#include <mutex>

#include "core/database/records/MessageProtocol.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMMessageVideoItemView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

std::function<bool(const QString&)>& downloadCheckOverride() {
  // An empty function means no replacement is set, and keyIsDownloading() then asks the transfer
  // hub.
  static std::function<bool(const QString&)> check;
  return check;
}

}  // namespace

void IMMessageVideoItem::setDownloadCheckForTesting(std::function<bool(const QString& key)> check) {
  downloadCheckOverride() = std::move(check);
}

// Later, on the GUI thread, while the item exists.
void IMMessageVideoItem::postProgress(const std::weak_ptr<ProgressShared>& weak, double progress) {
  // Queued even when the caller is already on the GUI thread, so the label changes after the
  // caller's own work. The weak pointer lets a queued report lapse once the item is gone instead
  // of keeping its shared state alive.
  platform::DispatchQueue::main()->async([weak, progress] {
    auto shared = weak.lock();
    if (!shared || !shared->item) return;
    shared->item->applyProgress(progress);
  });
}

IMMessageVideoItem::IMMessageVideoItem() : IMMessageItem(true), progressShared_(std::make_shared<ProgressShared>()) {
  // Set before the observers are added, since a notification can arrive from another thread as
  // soon as they are. The observers capture the shared state weakly and not the item itself, which
  // may be destroyed on the GUI thread meanwhile.
  progressShared_->item = this;
  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<ProgressShared> weak = progressShared_;
  downloadObserver_ = center.addObserver(foundation::kVideoDownloadProgressNotification, QVariant(), nullptr,
                                         [weak](const platform::Notification& notification) {
                                           forwardProgress(weak, notification, QStringLiteral("download_key"));
                                         });
  uploadObserver_ = center.addObserver(foundation::kVideoConvertAndUploadProgressNotification, QVariant(), nullptr,
                                       [weak](const platform::Notification& notification) {
                                         forwardProgress(weak, notification, QStringLiteral("upload_key"));
                                       });
}

IMMessageVideoItem::~IMMessageVideoItem() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(downloadObserver_);
  center.removeObserver(uploadObserver_);
}

// --- Image and sizes ---

void IMMessageVideoItem::setImage(const QImage& image) {
  // Takes its own pixels, so later changes to the caller's buffer don't show here. An empty image
  // empties image_ too, but a thumbnail view that is already built keeps its earlier picture.
  image_ = image.copy();
  if (!image_.isNull() && parts_) {
    parts_->tempImageView.image = image_;
    Q_EMIT needsDisplay();
  }
}

QSizeF IMMessageVideoItem::defaultImageSize() const {
  // The loaded picture outranks the announced size, so the row's size can change when loading
  // ends.
  if (!image_.isNull()) return fittedToMaxWidth(StyleUtil::caculateThumbImageNeedSize(image_));
  // No announced size (or one that is no size) takes the square.
  if (imageSize.width() <= 0 || imageSize.height() <= 0) return {kMaskedSide, kMaskedSide};
  return fittedToMaxWidth(StyleUtil::caculateDisplayNeedSize(imageSize));
}

QSizeF IMMessageVideoItem::mediaViewDisplaySize() {
  if (maskType == 1 || maskType == 2) return {kMaskedSide, kMaskedSide};
  return defaultImageSize();
}

MessageItemView* IMMessageVideoItem::mediaView() {
  if (!messageData) return nullptr;
  // Has to come before the cacheView_ test: a thumbnail found in memory is delivered within this
  // call and can drop the cached view, which is then rebuilt below.
  if (image_.isNull()) doLoadImage();
  if (!cacheView_) {
    buildParts();
    cacheView_ = videoitem::makeContentView(*this);
  }
  refreshSharedFileKey();
  // The item keeps ownership; the pointer is dead after clearCachedMediaViews().
  return cacheView_.get();
}

void IMMessageVideoItem::clearCachedMediaViews() {
  IMMessageItem::clearCachedMediaViews();
  // View and parts go together, because mediaView() builds new parts only when the view is null.
  // The picture and the load state stay, so a rebuild does not load a finished thumbnail again.
  cacheView_.reset();
  parts_.reset();
}

// --- Transfer state ---

bool IMMessageVideoItem::isOwnRow() const {
  return messageData && !senderId.isEmpty() && messageData->sender == senderId;
}

bool IMMessageVideoItem::isOwnRowFromThisDevice() const {
  return isOwnRow() && messageData->fromDevice == 1;
}

bool IMMessageVideoItem::keyIsDownloading(const QString& key) const {
  if (key.isEmpty()) return false;
  if (const auto& check = downloadCheckOverride()) return check(key);
  const std::shared_ptr<filetransfer::DataTransferHandler> hub = filetransfer::DataTransferHandler::hubHandler();
  return hub && hub->storage().checkKeyIsDownloading(key);
}

bool IMMessageVideoItem::isDownloading() const {
  if (isOwnRowFromThisDevice()) {
    const int status = messageData->sendStatus.value_or(0);
    if (status == kSendStatusUploadFailed) return false;
    // Covers uploads as well, despite the name. A missing status counts as 0 and so as running;
    // status 2 is running unless the chat has expired, and 4 is not.
    return status < 4 && !messageData->checkChatIsExpired();
  }
  return keyIsDownloading(mediaInfo.value(QStringLiteral("video_key")).toString());
}

QString IMMessageVideoItem::fileKey() const {
  if (isOwnRow()) return messageData->uploadFileReuseKey();
  return mediaInfo.value(QStringLiteral("video_key")).toString();
}

void IMMessageVideoItem::refreshSharedFileKey() {
  // Worked out before locking, so the posting thread waits for no more than the assignment.
  const QString key = fileKey();
  std::lock_guard<std::mutex> lock(progressShared_->mutex);
  progressShared_->fileKey = key;
}

// This and the next two helpers use parts_ without a test, so callers make sure it is built. Each
// shows either the in-progress image or the icon, not both.
void IMMessageVideoItem::showTransferring() {
  parts_->inProgressImageView.hidden = false;
  if (parts_->inProgressAnimation) parts_->inProgressAnimation->restart();
  parts_->playIconImageView.hidden = true;
}

void IMMessageVideoItem::showFailed() {
  parts_->inProgressImageView.hidden = true;
  parts_->playIconImageView.hidden = false;
  parts_->playIconImageView.setNamedImage(kRefreshImageName, cells::cellImageNamed(kRefreshImageName));
}

void IMMessageVideoItem::showIdle() {
  parts_->inProgressImageView.hidden = true;
  parts_->playIconImageView.hidden = false;
  const QString& name = fileURL.isEmpty() ? kDownloadImageName : kPlayImageName;
  parts_->playIconImageView.setNamedImage(name, cells::cellImageNamed(name));
}

void IMMessageVideoItem::reloadView() {
  // Comes before the test for parts, so progress is matched against the current key even while no
  // view is built.
  refreshSharedFileKey();
  if (!parts_ || parts_->masked) return;
  if (videoDuration > 0) parts_->timeLabel.setText(getDurationString(videoDuration));
  if (isOwnRowFromThisDevice()) {
    const int status = messageData->sendStatus.value_or(0);
    const bool expired = messageData->checkChatIsExpired();
    if (status == kSendStatusUploadFailed) {
      showFailed();
    } else if (status <= 3) {
      // The steps of a video upload: converting, uploading, publishing.
      if (status == 0) updateProgressViewProgress(0);
      // Status 2 shows 50% and status 3 shows 75%. Status 1 posts nothing, so the last percentage
      // stays. The values are queued and reach the label after this method has returned.
      if (status == 2) updateProgressViewProgress(0.5);
      if (status == 3) updateProgressViewProgress(0.75);
      expired ? showFailed() : showTransferring();
    } else {
      // An expired chat shows the refresh icon even when the status is past the upload steps.
      expired ? showFailed() : showIdle();
    }
  } else if (keyIsDownloading(mediaInfo.value(QStringLiteral("video_key")).toString())) {
    showTransferring();
  } else {
    showIdle();
  }
  if (fileSize > 0) parts_->fileSizeLabel.setText(getfileSizeString(fileSize));
  const bool downloading = isDownloading();
  parts_->progressLabel.hidden = !downloading;
  // Emptied as well as hidden, so that the labels are laid out without an old percentage.
  if (!downloading) parts_->progressLabel.setText(QString());
  layoutLabels();
  Q_EMIT needsDisplay();
}

// --- Progress ---

void IMMessageVideoItem::forwardProgress(const std::weak_ptr<ProgressShared>& weak,
                                         const platform::Notification& notification, const QString& keyName) {
  // Runs on the posting thread, so it reads the shared key and leaves the item alone. With the key
  // "a", an object holding "a" and 0.42 posts 0.42, and one holding "b" is dropped. The lock ends
  // before posting, and a missing progress value counts as 0.
  const auto shared = weak.lock();
  if (!shared) return;
  const QVariantMap object = notification.object.toMap();
  const QVariant key = object.value(keyName);
  if (!key.isValid()) return;
  {
    std::lock_guard<std::mutex> lock(shared->mutex);
    if (shared->fileKey.isEmpty() || key.toString() != shared->fileKey) return;
  }
  // The number's float value, as the sender reports it.
  postProgress(weak, static_cast<float>(object.value(QStringLiteral("progress")).toDouble()));
}

void IMMessageVideoItem::setDownloadProgressFromNotification(const platform::Notification& notification) {
  forwardProgress(progressShared_, notification, QStringLiteral("download_key"));
}

void IMMessageVideoItem::setUploadProgressFromNotification(const platform::Notification& notification) {
  forwardProgress(progressShared_, notification, QStringLiteral("upload_key"));
}

void IMMessageVideoItem::updateProgressViewProgress(double progress) {
  postProgress(progressShared_, progress);
}

void IMMessageVideoItem::applyProgress(double progress) {
  // The view may have been dropped or masked between posting and now.
  if (!parts_ || parts_->masked) return;
  // Rounded to a whole number: 0.426 becomes "43%".
  const QString percent = QString::asprintf("%0.f%%", progress * 100);
  if (isDownloading()) {
    // The slash divides the percentage from the file size label, so it is left off when the size
    // is unknown.
    parts_->progressLabel.setText(fileSize <= 0 ? percent : percent + QLatin1Char('/'));
    // Catches a transfer that began after the last reloadView(). The test for hidden keeps the
    // animation from restarting at every report.
    if (parts_->inProgressImageView.hidden) showTransferring();
  } else {
    parts_->progressLabel.setText(QString());
  }
  layoutLabels();
  Q_EMIT needsDisplay();
}

// --- Texts ---

QString IMMessageVideoItem::getDurationString(int seconds) {
  // From one hour on only whole hours are shown: 7325 gives "2h", 125 gives "2:05", and a negative
  // value gives "0:00".
  if (seconds >= 3600) return QString::asprintf("%dh", seconds / 3600);
  if (seconds >= 0) return QString::asprintf("%d:%02d", seconds / 60, seconds % 60);
  return QStringLiteral("0:00");
}

QString IMMessageVideoItem::getfileSizeString(qint64 bytes) {
  return MiscUtil::fileLenghtToSizeString(static_cast<double>(bytes));
}
