#pragma once
// What a chat does with files and pictures dropped, picked or pasted into it, decided off the GUI
// thread: each local file's kind (by its content and name), the limits (free space, a video's
// length, a file's size) and the pictures read from their files. Each chat view then carries the
// plan out on the GUI thread through its own sending manager.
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

namespace chatfiles {

// More free bytes than this on the caches volume, or nothing is sent (at least 100 MiB).
inline constexpr quint64 kFreeSpaceNeeded = 104'857'599;
// Videos of this many whole seconds or more are refused.
inline constexpr qint64 kVideoSecondsRefused = 302;
// Other files above this size are refused (300 MiB).
inline constexpr quint64 kMaxFileSize = 314'572'800;
// A GIF file above this size goes out as its still picture (the sending managers' limit), so it
// is not read whole into memory.
inline constexpr qint64 kMaxGifDataLength = 10'485'760;

// Interface-text keys of the notices.
extern const QString kStorageAlertKey;
extern const QString kRefusedOneKey;
extern const QString kRefusedManyKey;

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

// Where a plan's items go: the chat view's sending manager and its scheduled-message senders (an
// unset scheduled sender is logged and its item left out).
struct Sends {
  std::function<void(const QUrl& url)> sendVideo;
  std::function<void(const QUrl& url)> sendFile;
  std::function<void(const QList<std::shared_ptr<filetransfer::MediaUploadObject>>& objects)> sendMediaObjects;
  std::function<void(const QUrl& url)> scheduleVideo;
  // A GIF's data comes along, so a scheduled GIF stays animated.
  std::function<void(const QImage& image, const QByteArray& gifData)> schedulePhoto;
  std::function<void(const QUrl& url, const QString& oriFileName)> scheduleFile;
};
// On the GUI thread: the storage alert alone; or each item scheduled; or videos and files sent in
// order and the photos and GIFs together after them. The refusal notice comes last.
void carryOut(const Plan& plan, bool scheduled, const Sends& sends);

// The notice for the refused items: none for 0, "msg_not_support_file_tip_1" for one, else
// "msg_not_support_file_tip_2" with the count.
QString refusedNotice(int refused);
// Posts "MainVCPopupNormalAlert" {"msg": text} for the main window.
void popupAlert(const QString& text);

// The free bytes of the caches volume (MiscUtil::getFreeDiskspace unless a test says otherwise).
void setFreeDiskspaceForTesting(std::function<quint64()> freeSpace);

}  // namespace chatfiles
