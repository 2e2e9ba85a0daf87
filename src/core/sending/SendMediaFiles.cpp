/*
 * Turns pictures, GIFs and video frames into files of the media folder and builds the JSON that
 * describes them. Each writer draws its random names first, compresses, saves through one common
 * helper and puts the bare names, not full paths, into the description. Key fields start out
 * empty. The album and thumbnail writers give nothing when a save fails, while the plain photo
 * writers return their description regardless.
 */
#include "core/sending/SendMediaFiles.h"

#include <QImage>
#include <QUrl>
#include <QUuid>
#include <chrono>

#include "core/filetransfer/MediaUploadObject.h"
#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace sendmedia {

namespace {

using MediaFiles = DNMRMediaFileManager;

constexpr int kSizeFull = 0;
constexpr int kSizeThumb = 1;

// The size comes from decoding the compressed JPEG, so it is that of the stored picture and not of
// the source image. When there is no data or it does not decode, both size keys are left out.
QJsonObject photoKeys(const QString& imageName, const QString& thumbName, const std::optional<QByteArray>& full) {
  QJsonObject info{{"thumb_path", thumbName}, {"image_path", imageName}, {"thumb_key", ""}, {"image_key", ""}};
  const QImage stored = full ? QImage::fromData(*full, "JPEG") : QImage();
  if (!stored.isNull()) {
    info.insert("image_height", double(stored.height()));
    info.insert("image_width", double(stored.width()));
  }
  return info;
}

}  // namespace

// Missing data is accepted here and gives false, so callers can pass a failed compression straight
// on.
bool saveMediaFile(const std::optional<QByteArray>& data, const QString& name, bool replace) {
  const QString path = MediaFiles::getFilePathByFileName(name);
  if (!data || path.isEmpty()) return false;
  return replace ? MediaFiles::instance().saveData(*data, path, true) : MediaFiles::instance().saveData(*data, path);
}

QJsonObject writePhotoFiles(const QImage& image) {
  const QString imageName = MediaFiles::createRadonImageName();
  const QString thumbName = MediaFiles::createRadonImageName();
  const std::optional<QByteArray> full = MediaFiles::compressAndResizeImage(image, kSizeFull);
  const std::optional<QByteArray> thumb = MediaFiles::compressAndResizeImage(image, kSizeThumb);
  saveMediaFile(full, imageName);
  saveMediaFile(thumb, thumbName);
  return photoKeys(imageName, thumbName, full);
}

// A GIF row carries a still JPEG and thumbnail as well; the animation is a third file beside them.
QJsonObject writeGifPhotoFiles(const QImage& image, const QByteArray& gifData) {
  QJsonObject info = writePhotoFiles(image);
  const QString gifName = MediaFiles::createRadonGifFileName();
  saveMediaFile(gifData, gifName);
  info.insert("gif_path", gifName);
  info.insert("gif_key", "");
  return info;
}

std::optional<QJsonObject> writeAlbumItemFiles(const filetransfer::MediaUploadObject& object, bool asGif,
                                               const QString& password) {
  const QString imageName = MediaFiles::createRadonImageName();
  const QString thumbName = MediaFiles::createRadonImageName();
  const std::optional<QByteArray> full = MediaFiles::compressAndResizeImage(object.image, kSizeFull);
  const std::optional<QByteArray> thumb = MediaFiles::compressAndResizeImage(object.image, kSizeThumb);
  // Every write is made before any result is looked at.
  const bool fullSaved = saveMediaFile(full, imageName, true);
  const bool thumbSaved = saveMediaFile(thumb, thumbName, true);
  QString gifName;
  // Starts as true so that a still, which has no GIF to write, passes the check below.
  bool gifSaved = true;
  if (asGif) {
    gifName = MediaFiles::createRadonGifFileName();
    gifSaved = saveMediaFile(object.gifData, gifName, true);
  }
  if (!fullSaved || !thumbSaved || !gifSaved) {
    if (!asGif) DLogError("save image error !!!!");
    return std::nullopt;
  }
  QJsonObject info = photoKeys(imageName, thumbName, full);
  if (asGif) {
    info.insert("gif_path", gifName);
    info.insert("gif_key", "");
  }
  // Written even when the password is empty, unlike in videoInfo, which then leaves the key out.
  info.insert("zip_password", password);
  return info;
}

QString newAlbumId(const QString& account) {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
  // Microseconds divided by 1000 keep their fraction: 1234567 becomes "1234.567".
  const double millis = double(micros.count()) / 1000.0;
  // One arg call with three texts fills all places in a single pass, so a "%2" inside the account
  // name is not taken for a place.
  return QStringLiteral("%1_%2_%3")
      .arg(account, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QString::number(millis, 'f', 3));
}

std::optional<std::pair<QString, QSize>> writeVideoThumbnail(const QUrl& url) {
  const QImage frame = MediaFiles::thumbnailImageFromURL(url);
  const std::optional<QByteArray> thumb = MediaFiles::compressAndResizeImage(frame, kSizeThumb);
  const QString name = MediaFiles::createRadonImageName();
  if (!saveMediaFile(thumb, name)) {
    DLogError("send video thumbnail save error: %@",
              thumb ? QStringLiteral("Unable to save file") : QStringLiteral("no first frame"));
    return std::nullopt;
  }
  // The size returned is that of the frame as read from the video, not of the smaller thumbnail
  // file.
  return std::make_pair(name, frame.size());
}

QJsonObject videoInfo(const QUrl& url, const QString& thumbName, const QSize& frameSize, const QString& password) {
  QJsonObject info{{"oriPath", url.toLocalFile()},
                   {"thumb_key", ""},
                   {"thumb_path", thumbName},
                   {"video_key", ""},
                   {"video_path", ""},
                   {"video_size", 0},
                   {"video_duration", 0}};
  if (!password.isEmpty()) info.insert("zip_password", password);
  // A QSize is empty when either side is 0 or less, so a default one adds no size keys.
  if (!frameSize.isEmpty()) {
    info.insert("image_height", double(frameSize.height()));
    info.insert("image_width", double(frameSize.width()));
  }
  return info;
}

}  // namespace sendmedia
