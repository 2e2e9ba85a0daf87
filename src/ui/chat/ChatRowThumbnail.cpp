#include "ui/chat/ChatRowThumbnail.h"

#include <QPointer>

#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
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
  QPointer<QObject> weakGuard(guard);
  DNMRMediaFileManager::instance().getDatabyPath(
      path, false,
      [weakGuard, apply = std::move(apply)](const std::optional<QByteArray>& data,
                                            const std::optional<platform::Error>& error) {
        if (!weakGuard) return;
        QImage image;
        if (error) {
          DLogError("%@", error->description());
        } else if (data) {
          image = QImage::fromData(*data);
          if (image.isNull())
            DLogError("%@", QStringLiteral("thumbnail is no image: ") + QString::number(data->size()));
        }
        apply(image);
      },
      platform::DispatchQueue::main());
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
  if (expired) {
    row->thumbImage = StyleUtil::getImageByName(placeholder);
    row->maskType = kMaskPlaceholder;
  }
}

}  // namespace chatrows
