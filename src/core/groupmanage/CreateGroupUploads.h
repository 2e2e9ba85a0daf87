#pragma once
// The new group's photo and wallpaper, stored before the group is created so that the creation
// can name them. A failed upload is not an error: the group is then made without the images.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

namespace creategroup {

struct UploadedImages {
  QString avatarObjId;      // empty when none was stored
  QString backgroundObjId;  // empty when none was stored
};

// Form fields of the two files.
extern const QString kAvatarField;
extern const QString kBackgroundField;

// Whether there is anything to upload.
bool hasImages(const QByteArray& avatarData, const QImage& backgroundImage);

// Stores the photo (JPEG data, named after the title) and the wallpaper (sent as TIFF) in the
// "file" folder. `done` runs once, on a background queue; at once on the caller's thread when
// there is nothing to upload.
void uploadImages(const QString& title, const QByteArray& avatarData, const QImage& backgroundImage,
                  std::function<void(const UploadedImages& ids)> done);

// The object id in a stored key: the text before its first "@".
QString objectIdOfKey(const QString& s3Key);

}  // namespace creategroup
