/*
 * Finds a media row's stored thumbnail, reads it in the background and settles the row's picture
 * and mask. The refresh tries the picture already in memory, then the stored file, then the expiry
 * placeholder, and calls `reload` only after a file read, so on the other paths redrawing is left
 * to the caller.
 */
#include "ui/chat/ChatRowThumbnail.h"

#include <QPointer>

#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessagePhotoItemLoads.h"
#include "ui/chat/ChatRowPayload.h"
#include "ui/foundation/StyleUtil.h"

namespace chatrows {

QString storedThumbnail(const QJsonObject& payload) {
  const QString name = imrowmodels::nonEmptyText(payload, QStringLiteral("thumb_path"));
  if (name.isNull()) return QString();
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
  return !path.isEmpty() && DNMRMediaFileManager::checkFileExistByPath(path) ? path : QString();
}

void readThumbnail(QObject* guard, const QString& path, std::function<void(const QImage&)> apply) {
  // The guard may be destroyed while the read runs; the callback then drops the result instead of
  // calling into a dead owner.
  QPointer<QObject> weakGuard(guard);
  // Read and decoded off the GUI thread; only the decoded picture comes back.
  photoloads::readPicture(path, [weakGuard, path, apply = std::move(apply)](const QImage& image, const QString& error) {
    if (!weakGuard) return;
    // Both failures are only logged here and still reach `apply`, so that the caller can show a
    // substitute.
    if (!error.isEmpty())
      DLogError("%@", error);
    else if (image.isNull())
      DLogError("%@", QStringLiteral("thumbnail is no image: ") + path);
    apply(image);
  });
}

void refreshVideoThumbnail(QObject* guard, const IMMessageUIModelPtr& row, const QJsonObject& payload,
                           std::function<void()> reload) {
  static constexpr int kMaskPlaceholder = 1;
  static constexpr int kMaskOverThumbnail = 2;
  const QString placeholder = QStringLiteral("image_expired_alert_message");
  const bool expired = imrowmodels::markedExpired(payload);
  if (!row->thumbImage.isNull()) {
    if (expired) row->maskType = kMaskOverThumbnail;
    return;
  }
  if (const QString thumbnail = storedThumbnail(payload); !thumbnail.isNull()) {
    // The picture goes to the row it was read for, even when the row has left the list.
    readThumbnail(guard, thumbnail, [row, expired, placeholder, reload = std::move(reload)](const QImage& read) {
      // A file that exists but gives no picture ends with the placeholder mask even when the video
      // has not expired.
      if (read.isNull()) {
        row->thumbImage = StyleUtil::getImageByName(placeholder);
        row->maskType = kMaskPlaceholder;
      } else {
        row->thumbImage = read;
        if (expired) row->maskType = kMaskOverThumbnail;
      }
      reload();
    });
    return;
  }
  // Reached with neither a picture nor a stored file; an unexpired video's row stays unchanged
  // here.
  if (expired) {
    row->thumbImage = StyleUtil::getImageByName(placeholder);
    row->maskType = kMaskPlaceholder;
  }
}

}  // namespace chatrows
