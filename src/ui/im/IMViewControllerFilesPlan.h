#pragma once
// What a chat does with files and pictures dropped, picked or pasted into it, decided off the GUI
// thread: each local file's kind (by its content and name), the limits (free space, a video's
// length, a file's size) and the pictures read from their files. The chat view then carries the
// plan out on the GUI thread (IMViewFiles::checkFileTypeAndSendURLs).
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace filetransfer {
class MediaUploadObject;
}

namespace imfiles {

// More free bytes than this on the caches volume, or nothing is sent (at least 100 MiB).
inline constexpr quint64 kFreeSpaceNeeded = 104'857'599;
// Videos of this many whole seconds or more are refused.
inline constexpr qint64 kVideoSecondsRefused = 302;
// Other files above this size are refused (300 MiB).
inline constexpr quint64 kMaxFileSize = 314'572'800;
// A GIF file above this size goes out as its still picture (the sending manager's limit), so it
// is not read whole into memory.
inline constexpr qint64 kMaxGifDataLength = 10'485'760;

enum class Kind { Video, Photo, GIF, File };

// The kind of a readable local file; nullopt for a URL that is not one. Any video type is a
// video; JPEG, PNG, BMP, TIFF and WebP pictures are photos; GIF is a GIF; the rest are files.
std::optional<Kind> kindOfFile(const QUrl& url);

struct Item {
  Kind kind = Kind::File;
  QUrl url;             // videos and files (and pictures read from a file)
  QImage image;         // photos and GIFs
  QByteArray gifData;   // GIFs (empty for one above kMaxGifDataLength)
  QString oriFileName;  // files: the last path component
};

struct Plan {
  // Not enough free space: nothing is sent.
  bool storageFull = false;
  // The URLs' items in list order, then the pictures of the image list.
  QList<Item> items;
  // Videos too long, files too large and pictures that cannot be read.
  int refused = 0;
};

// Reads the disk: never call it on the GUI thread.
Plan makePlan(const QList<QUrl>& fileURLs, const QList<QImage>& images);

// What the plan's sends go through: the one-to-one sending manager. Tests may record instead.
struct Sender {
  std::function<void(const QUrl& url, const QString& account)> sendVideo;
  std::function<void(const QUrl& url, const QString& account)> sendFile;
  std::function<void(const QList<std::shared_ptr<filetransfer::MediaUploadObject>>& objects, const QString& account,
                     bool unGroupSend)>
      sendMediaObjects;
};
const Sender& sender();
void setSenderForTesting(std::optional<Sender> sender);
// The free bytes of the caches volume (MiscUtil::getFreeDiskspace unless a test says otherwise).
void setFreeDiskspaceForTesting(std::function<quint64()> freeSpace);

}  // namespace imfiles
