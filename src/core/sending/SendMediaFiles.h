#pragma once
// The media files one-to-one and group sends prepare before a row exists: pictures, GIFs and
// video thumbnails written under new random bare names in the signed-in account's media folder,
// and the stored media description of each. Writes are synchronous: callers run them on their
// manager's immediate queue, never on the interface's thread.
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <optional>
#include <utility>

class QImage;
class QUrl;
namespace filetransfer {
class MediaUploadObject;
}

namespace sendmedia {

// Writes data under a bare name of the signed-in account's media folder; false when there is no
// data, no folder or the write failed. replace: an existing file of the name is removed first.
bool saveMediaFile(const std::optional<QByteArray>& data, const QString& name, bool replace = false);

// The full JPEG and thumbnail of a still image, written under new names: the keys of a photo
// without caption and password ("thumb_path", "image_path", empty keys, the full JPEG's size when
// it reads back). Write results are not examined: the upload reports a missing file.
QJsonObject writePhotoFiles(const QImage& image);
// The same plus the GIF data under a new ".gif" name ("gif_path", empty "gif_key").
QJsonObject writeGifPhotoFiles(const QImage& image, const QByteArray& gifData);

// The description of one album photo (with the album's password) once all its files were written
// (replacing existing files); nothing when a write failed ("save image error !!!!" for a still).
std::optional<QJsonObject> writeAlbumItemFiles(const filetransfer::MediaUploadObject& object, bool asGif,
                                               const QString& password);

// "<account>_<UUID>_<device clock in ms, with its fraction>".
QString newAlbumId(const QString& account);

// The first-frame thumbnail of a video written under a new name: the name and the frame's size,
// or nothing (logged) when it could not be written.
std::optional<std::pair<QString, QSize>> writeVideoThumbnail(const QUrl& url);
// The stored description of a video row before its conversion.
QJsonObject videoInfo(const QUrl& url, const QString& thumbName, const QSize& frameSize, const QString& password);

}  // namespace sendmedia
