/*
 * Each factory starts from createWithNewIdentity, which sets uuidString, and then fills just the
 * fields of its kind. The rest keep their defaults, and isVideo relies on that: it turns true once
 * video bytes or a video path are set.
 */
#include "core/filetransfer/MediaUploadObject.h"

#include <QUuid>

namespace filetransfer {

MediaUploadObjectPtr MediaUploadObject::createWithNewIdentity() {
  auto object = std::make_shared<MediaUploadObject>();
  // An object made directly with make_shared has an empty uuidString, so two such objects would
  // compare equal.
  object->uuidString = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  return object;
}

MediaUploadObjectPtr MediaUploadObject::createPhotoObject(const QImage& image, const QString& msg) {
  auto object = createWithNewIdentity();
  object->image = image;
  object->msg = msg;
  return object;
}

MediaUploadObjectPtr MediaUploadObject::createGIFPhotoObject(const QImage& image, const QByteArray& gifData,
                                                             const QString& msg) {
  auto object = createWithNewIdentity();
  object->image = image;
  object->gifData = gifData;
  object->msg = msg;
  return object;
}

MediaUploadObjectPtr MediaUploadObject::createVideoObject(const QByteArray& videoData, const QUrl& videoPathURL) {
  auto object = createWithNewIdentity();
  object->videoData = videoData;
  object->videoPathURL = videoPathURL;
  return object;
}

}  // namespace filetransfer
