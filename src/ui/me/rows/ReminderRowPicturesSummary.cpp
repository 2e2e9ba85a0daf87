// The summary rows' pictures: image rows through the message photo thumbnails, album tiles from
// the shared image cache, the media folder or a download.
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QJsonObject>
#include <QPointer>

#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "core/summary/BVMessagePhotoUtil.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/me/rows/ReminderRowPictures.h"

namespace {

constexpr int kDownloadDays = 30;

// Within the days a download is still tried: at most 30 calendar days before today.
bool recentEnough(const AlbumMedia& media) {
  // The photo's own time wins over the server's; with neither, it counts as too old and is not
  // downloaded.
  const std::optional<double> when = media.time ? media.time : media.server_time;
  if (!when) return false;
  // The times are in seconds and Qt wants milliseconds. Taking the local date drops the hour, so
  // whole calendar days are compared: a photo of 1 May still passes on 31 May (30 days) and fails
  // on 1 June (31).
  const QDate day = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*when * 1000.0)).date();
  return day.daysTo(QDate::currentDate()) <= kDownloadDays;
}

}  // namespace

// loading_ doubles here as the list of pictures that could not be had: a null image puts its key
// back, and later paints return blank without a new request. `changed` is not called then, since
// nothing new can be shown.
void ReminderRowPictures::storeSummary(const QString& key, const QImage& image) {
  loading_.remove(key);
  if (image.isNull()) {
    // Asked once: the row stays blank.
    loading_.insert(key);
    return;
  }
  summaryImages_.insert(key, image);
  if (changed) changed();
}

// An image key "abc" with global id 42 gives "summary-abc-42"; the prefix keeps these keys apart
// from the page's other keys in loading_.
QImage ReminderRowPictures::summaryPhoto(const BVMeDetailMessageUIModel& model) {
  if (model.topImageKey.isEmpty() || !model.globalId) return {};
  const QString key =
      QStringLiteral("summary-") + model.topImageKey + QLatin1Char('-') + QString::number(*model.globalId);
  const auto found = summaryImages_.constFind(key);
  if (found != summaryImages_.constEnd()) return *found;
  if (loading_.contains(key)) return {};
  // Marked before the request goes out, so that an answer given within the call finds the mark and
  // clears it.
  loading_.insert(key);
  QPointer<ReminderRowPictures> weak(this);
  BVMessagePhotoUtil::message_getPhotoImageThumbnailByKey(model.topImageKey, *model.globalId,
                                                          LoginManager::instance().loginAccountName(),
                                                          [weak, key](const QImage& image, bool) {
                                                            if (weak) weak->storeSummary(key, image);
                                                          });
  return {};
}

QImage ReminderRowPictures::albumTile(const BVMeDetailMessageUIModel& model, int index) {
  // The negative test must come first, as the index is later cast to an unsigned type.
  if (index < 0 || index >= static_cast<int>(model.medias.size())) return {};
  // The cast is unchecked: a record passed here must hold AlbumMedia objects in its medias.
  const auto media = std::static_pointer_cast<AlbumMedia>(model.medias.at(static_cast<size_t>(index)));
  if (!media) return {};
  const QJsonObject payload = MiscUtil::receiveJson(media->text()).object();
  if (payload.isEmpty()) return {};
  // Either GIF field makes the tile a GIF. This choice sets the name field read here, the one read
  // from the download's answer, and the download call used.
  const bool gif = payload.contains(QLatin1String("gif_path")) || payload.contains(QLatin1String("gif_key"));
  const QString nameKey = gif ? QStringLiteral("gif_path") : QStringLiteral("thumb_path");
  const QString name = payload.value(nameKey).toString();
  const QString key = QStringLiteral("album-") + QString::number(media->albumMediaId.value_or(-1)) + QLatin1Char('-') +
                      QString::number(media->global_id.value_or(0));
  const auto found = summaryImages_.constFind(key);
  if (found != summaryImages_.constEnd()) return *found;
  DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
  if (!name.isEmpty()) {
    // Asked before loading_, so a tile that is marked as loading or blank still appears once its
    // picture is in the shared cache under this name.
    const QImage cached = files.imageFromCacheForKey(name);
    if (!cached.isNull()) return cached;
  }
  if (loading_.contains(key)) return {};
  // The mark stays on the blank exits below, so an expired or old photo, or an account without a
  // download servicer, is not examined again on each paint.
  loading_.insert(key);
  QPointer<ReminderRowPictures> weak(this);
  const QString account = LoginManager::instance().loginAccountName();
  const QString path = name.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(name, account);
  if (!path.isEmpty() && DNMRMediaFileManager::checkFileExistByPath(path)) {
    files.getDatabyPath(
        path, false,
        [weak, key, name](const std::optional<QByteArray>& data, const std::optional<platform::Error>& error) {
          // An error or undecodable data gives a null image. The file on disk was the chosen
          // source, so no download follows and the tile stays blank.
          const QImage image = data && !error ? QImage::fromData(*data) : QImage();
          if (error) qWarning().noquote() << error->message;
          // Stored under the name that the cache lookup above uses, so another page's tile can be
          // served without reading the file.
          if (!image.isNull()) DNMRMediaFileManager::instance().storeImage(image, name);
          platform::DispatchQueue::main()->async([weak, key, image] {
            if (weak) weak->storeSummary(key, image);
          });
        },
        platform::DispatchQueue::global());
    return {};
  }
  // Expired files and photos older than 30 days are not fetched: the tile stays blank.
  if (payload.value(QLatin1String("expired")).toInt() == 1 || !recentEnough(*media)) return {};
  // A servicer of another type gives null here just as a missing one does, and the tile stays
  // blank.
  const auto servicer = std::dynamic_pointer_cast<filetransfer::DNMRIMDownloadFileServicer>(
      DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(account));
  if (!servicer) return {};
  // The answer's text names the stored file in the same field as the payload. Without that name
  // the image skips the shared cache but still reaches the tile through storeSummary.
  auto done = [weak, key, nameKey](const std::optional<QByteArray>& data, int state, const QString& text) {
    const QImage image = state == 1 && data ? QImage::fromData(*data) : QImage();
    const QString stored = MiscUtil::receiveJson(text).object().value(nameKey).toString();
    if (!image.isNull() && !stored.isEmpty()) DNMRMediaFileManager::instance().storeImage(image, stored);
    platform::DispatchQueue::main()->async([weak, key, image] {
      if (weak) weak->storeSummary(key, image);
    });
  };
  if (gif)
    servicer->downLoadGIFPhotoByMessageModel(media, {}, done);
  else
    servicer->downLoadThumbPhotoByMessageModel(media, done);
  return {};
}
