#pragma once
// A photo, GIF or video picked in a chat, as the chat views hand it to the sending managers. Its
// identity is its UUID: two items are equal when their uuidString is, whatever else they hold.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace filetransfer {

class MediaUploadObject;
using MediaUploadObjectPtr = std::shared_ptr<MediaUploadObject>;

class MediaUploadObject {
 public:
  QImage image;          // the picked picture (for a GIF its displayable image)
  QByteArray gifData;    // the GIF file's bytes (GIF items only)
  QString msg;           // caption typed with the item
  QString uuidString;    // identity: a new upper-case UUID at creation
  QByteArray videoData;  // video bytes (video items)
  QUrl videoPathURL;     // video file (video items)
  bool videoIsMute = false;

  // Yes when the item carries video bytes or a video file.
  bool isVideo() const { return !videoData.isNull() || !videoPathURL.isEmpty(); }

  // Each returns a new item with a new UUID.
  static MediaUploadObjectPtr createPhotoObject(const QImage& image, const QString& msg);
  static MediaUploadObjectPtr createGIFPhotoObject(const QImage& image, const QByteArray& gifData, const QString& msg);
  static MediaUploadObjectPtr createVideoObject(const QByteArray& videoData, const QUrl& videoPathURL);

  friend bool operator==(const MediaUploadObject& a, const MediaUploadObject& b) {
    return &a == &b || a.uuidString == b.uuidString;
  }
  friend bool operator!=(const MediaUploadObject& a, const MediaUploadObject& b) { return !(a == b); }

 private:
  static MediaUploadObjectPtr createWithNewIdentity();
};

// Agrees with operator==: only the UUID counts.
inline size_t qHash(const MediaUploadObject& object, size_t seed = 0) noexcept {
  return qHash(object.uuidString, seed);
}

}  // namespace filetransfer

template <>
struct std::hash<filetransfer::MediaUploadObject> {
  size_t operator()(const filetransfer::MediaUploadObject& object) const noexcept { return qHash(object.uuidString); }
};
