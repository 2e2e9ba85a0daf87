#include "core/groupmanage/CreateGroupUploads.h"

#include <QBuffer>
#include <QMap>

#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"

namespace creategroup {

namespace {

const QString kFolder = QStringLiteral("file");
const QString kMime = QStringLiteral("application/octet-stream");

filetransfer::UploadObjectPtr uploadObject(const QString& fileName, const QString& field, const QByteArray& data) {
  auto object = std::make_shared<filetransfer::UploadObject>();
  object->fileName = fileName;
  object->fields = field;
  object->mime = kMime;
  object->fileData = data;
  return object;
}

QByteArray tiffData(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "TIFF")) return {};
  return data;
}

}  // namespace

bool hasImages(const QByteArray& avatarData, const QImage& backgroundImage) {
  return !avatarData.isEmpty() || !backgroundImage.isNull();
}

QString objectIdOfKey(const QString& s3Key) {
  const qsizetype at = s3Key.indexOf(QLatin1Char('@'));
  return at < 0 ? s3Key : s3Key.left(at);
}

void uploadImages(const QString& title, const QByteArray& avatarData, const QImage& backgroundImage,
                  std::function<void(const UploadedImages& ids)> done) {
  QMap<QString, filetransfer::UploadObjectPtr> files;
  if (!avatarData.isEmpty()) files.insert(kAvatarField, uploadObject(title, kAvatarField, avatarData));
  if (!backgroundImage.isNull()) {
    const QByteArray tiff = tiffData(backgroundImage);
    if (tiff.isEmpty()) {
      DLogError("createGroup: the wallpaper could not be encoded");
    } else {
      files.insert(kBackgroundField, uploadObject(title, kBackgroundField, tiff));
    }
  }
  if (files.isEmpty()) {
    if (done) done({QStringLiteral(""), QStringLiteral("")});
    return;
  }
  const auto hub = filetransfer::DataTransferHandler::hubHandler();
  if (!hub) {
    DLogError("createGroup: no file store for the group's images");
    if (done) done({QStringLiteral(""), QStringLiteral("")});
    return;
  }
  hub->uploadByFileDict(files, kFolder, QString(),
                        [done](qint64 code, const std::optional<QList<filetransfer::UploadObjectPtr>>& objects) {
                          UploadedImages ids{QStringLiteral(""), QStringLiteral("")};
                          if (code == filetransfer::kUploadBatchStored && objects) {
                            for (const auto& object : *objects) {
                              if (!object) continue;
                              if (object->fields == kAvatarField) ids.avatarObjId = objectIdOfKey(object->s3Key);
                              if (object->fields == kBackgroundField)
                                ids.backgroundObjId = objectIdOfKey(object->s3Key);
                            }
                          } else {
                            DLogError("createGroup: images not stored (%ld)", static_cast<long>(code));
                          }
                          if (done) done(ids);
                        });
}

}  // namespace creategroup

namespace creategroup {

[[gnu::init_priority(101)]] const QString kAvatarField = QStringLiteral("avatar");
[[gnu::init_priority(101)]] const QString kBackgroundField = QStringLiteral("background");

}  // namespace creategroup
