#pragma once
// The pictures of a Me page's picture rows, looked up as a row is painted and fetched off the GUI
// thread: a reminder's thumbnail ("<ImageKey>-<MessageID>"), a sent schedule's thumbnail, an
// unsent schedule's picture from the v2 store (unpacked with its zip password; a GIF plays), a
// sticker's stored picture and a GIF's rendition from the provider. Recent pictures are kept
// (10); a row whose picture is being fetched is not asked again. `changed` repaints the list.
// GUI thread only.
#include <QCache>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

#include "ui/foundation/PaintedMovies.h"
#include "ui/me/rows/MeRowObject.h"

namespace foundation {
class AnimatedPicture;
}
namespace filetransfer {
class StorageDownload;
}

class ReminderRowPictures : public QObject {
  Q_OBJECT

 public:
  static constexpr int kCacheSize = 10;

  // A stored message's thumbnail by its key and global id for the account (the message photo
  // thumbnails); `done` may be called on any queue, with a null image when there is none.
  using ThumbnailLookup = std::function<void(const QString& key, qint64 globalId, const QString& accountName,
                                             std::function<void(const QImage& image)> done)>;
  static void setMessageThumbnailLookup(ThumbnailLookup lookup);
  static bool hasMessageThumbnailLookup();

  // The cache keys of a reminder's and of a display record's picture.
  static QString cacheKey(const QVariantMap& record);
  static QString cacheKey(const BVMeDetailMessageUIModel& model);

  explicit ReminderRowPictures(QObject* parent = nullptr);
  ~ReminderRowPictures() override;

  // The picture to paint now (empty while it is fetched); starts the fetch once.
  merows::RowPicture pictureFor(const merows::RowObject& object);
  bool isLoading(const QString& key) const { return loading_.contains(key); }

  // Summary rows (ReminderRowPicturesSummary.cpp): an image row's thumbnail by its key and
  // global id, and an album photo's tile (the shared image cache, the media folder, else a
  // download within 30 days of the photo and while not expired). Null while fetched or when it
  // cannot be had; each is asked for once.
  QImage summaryPhoto(const BVMeDetailMessageUIModel& model);
  QImage albumTile(const BVMeDetailMessageUIModel& model, int index);

  // The unsent pictures' store (made on first use).
  filetransfer::StorageDownload& storage();

  std::function<void()> changed;

 private:
  struct Picture {
    QImage still;
    std::shared_ptr<foundation::AnimatedPicture> movie;
    bool placeholder = false;
  };
  merows::RowPicture shown(const Picture& picture);
  void store(const QString& key, const Picture& picture);
  void loadReminderThumbnail(const QVariantMap& record, const QString& key);
  void loadSentThumbnail(const BVMeDetailMessageUIModel& model, const QString& key);
  void loadUnsent(const BVMeDetailMessageUIModel::Ptr& model, const QString& key);
  void loadSticker(const BVMeDetailMessageUIModel& model, const QString& key);
  void loadGif(const QString& gifKey, const QString& key);

  void storeSummary(const QString& key, const QImage& image);

  QCache<QString, Picture> cache_;
  // Summary pictures, kept for the page's life (a day's thumbnails).
  QHash<QString, QImage> summaryImages_;
  QSet<QString> loading_;
  std::unique_ptr<filetransfer::StorageDownload> storage_;
  // GIFs play while painted.
  foundation::PaintedMovies movies_{this, [this] {
                                      if (changed) changed();
                                    }};
};
