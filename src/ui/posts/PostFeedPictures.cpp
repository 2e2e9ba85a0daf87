#include "ui/posts/PostFeedPictures.h"

#include <QBuffer>
#include <QImageReader>

#include "core/posts/DNMRPostServicer.h"
#include "platform/DispatchQueue.h"

namespace postfeed {

namespace {

// Decodes at most what the tile shows (twice its size for sharp high-density screens).
QImage decodeForTile(const QByteArray& bytes, const QSize& tileSize) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize bound = tileSize * 2;
  const QSize full = reader.size();
  if (full.isValid() && bound.isValid() && (full.width() > bound.width() || full.height() > bound.height()))
    reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatioByExpanding));
  return reader.read();
}

}  // namespace

FeedPictures& FeedPictures::shared() {
  static FeedPictures pictures;
  return pictures;
}

FeedPictures::FeedPictures() : cache_(static_cast<int>(kBudgetBytes / 1024)) {}

QString FeedPictures::keyOf(const posts::PostFile& file) {
  return QStringLiteral("%1_%2")
      .arg(file.isVideoFile() ? file.thumbObjectID : file.objectID)
      .arg(file.creatorID.value_or(0));
}

QImage FeedPictures::picture(const posts::PostFilePtr& file, const QSize& tileSize, Done done) {
  if (!file) return QImage();
  const QString key = keyOf(*file);
  if (const QImage* held = cache_.object(key)) return *held;
  if (failed_.contains(key)) return QImage();
  const bool running = waiting_.contains(key);
  waiting_[key].append(std::move(done));
  if (running) return QImage();
  const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current();
  const auto finish = [key](const QImage& image) {
    FeedPictures& self = shared();
    if (image.isNull()) {
      self.failed_.insert(key);
    } else {
      const qint64 kilobytes = std::max<qint64>(1, image.sizeInBytes() / 1024);
      self.cache_.insert(key, new QImage(image), static_cast<int>(kilobytes));
    }
    const QList<Done> callbacks = self.waiting_.take(key);
    for (const Done& callback : callbacks)
      if (callback) callback(image);
  };
  if (!servicer) {
    platform::DispatchQueue::main()->async([finish] { finish(QImage()); });
    return QImage();
  }
  const QString objectID = file->isVideoFile() ? file->thumbObjectID : file->objectID;
  servicer->getPostFileImageData(objectID, file->creatorID, file->zipPassword,
                                 [finish, tileSize](const std::optional<QByteArray>& data) {
                                   // Cached bytes answer before the call returns: decoding still
                                   // goes off the GUI thread.
                                   const QByteArray bytes = data.value_or(QByteArray());
                                   platform::DispatchQueue::global()->async([finish, bytes, tileSize] {
                                     const QImage image = bytes.isEmpty() ? QImage() : decodeForTile(bytes, tileSize);
                                     platform::DispatchQueue::main()->async([finish, image] { finish(image); });
                                   });
                                 });
  return QImage();
}

}  // namespace postfeed
