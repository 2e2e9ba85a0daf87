#pragma once
// One sticker: its ids and name, its kind (from the id's prefix), and where its picture lives on
// the sticker file store and on disk. Lazy values (addresses, path, image) are made on first
// read and kept; a small lock makes those reads safe from any thread. Only the image reads a file.
//
// Ids reach file names and addresses only when they are plain (isPlainStickerId, a set id
// greater than 0); for any other id the addresses and the path are empty.
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <mutex>

class Sticker;
using StickerPtr = std::shared_ptr<Sticker>;

class Sticker {
 public:
  Sticker() = default;
  Sticker(const QString& name, qint64 stickerSetID, const QString& stickerID);
  // From the keys "name", "productId" and "stickerId"; missing or null keys leave fields empty.
  static StickerPtr initWithDictionary(const QJsonObject& dictionary);
  static StickerPtr initWithName(const QString& name, qint64 stickerSetID, const QString& stickerID);

  // Only the fields that are set.
  QJsonObject toDictionary() const;
  // Same name, ids, held image, file URL and still-picture URL.
  StickerPtr copy() const;
  // Same set id and sticker id; a sticker without ids equals only itself.
  bool isEqual(const Sticker& other) const;
  static bool isEqual(const StickerPtr& a, const StickerPtr& b);

  // A sticker id usable as a file name and in an address: [A-Za-z0-9_-], at most 128 characters.
  static bool isPlainStickerId(const QString& stickerID);
  // Both ids plain (set id greater than 0).
  bool hasPlainIds() const;

  QString stickerID() const;
  void setStickerID(const QString& stickerID);
  QString name() const;
  void setName(const QString& name);
  qint64 stickerSetID() const;
  void setStickerSetID(qint64 stickerSetID);
  // 2 for "st2_" ids (Lottie JSON), 3 for "st3_" (custom GIF), else 1 (still PNG).
  qint32 stickerType() const;

  // Loaded from filePath on first read when none was assigned; a missing file gives a null image
  // and the next read tries again. Reads the disk: never on the GUI thread (the views load
  // pictures through their loaders).
  QImage image() const;
  void setImage(const QImage& image);
  QUrl fileURL() const;
  void setFileURL(const QUrl& url);
  // The still picture (every kind); empty for ids that are not plain.
  QUrl URL() const;
  void setURL(const QUrl& url);
  // Kind 2 only, else empty.
  QUrl lottieURL() const;
  // Kind 3 only, else empty.
  QUrl customGifURL() const;
  // The address of this kind's own picture (URL, lottieURL or customGifURL).
  QUrl remoteURLOfKind() const;
  // "<sticker folder>/<set id>/<sticker id>.png" (every kind), made by stickers::StickerLocation
  // as the sticker bubbles make it. A pure computation: the writer of the file makes its folder.
  // Empty for ids that are not plain.
  QString filePath() const;

 private:
  QUrl madeAddress(const char* ending) const;

  mutable std::mutex mutex_;
  QString stickerID_;
  QString name_;
  qint64 stickerSetID_ = 0;
  mutable QImage image_;
  mutable QUrl fileURL_;
  mutable QUrl url_;
  mutable QUrl lottieURL_;
  mutable QUrl customGifURL_;
  mutable QString filePath_;
};
