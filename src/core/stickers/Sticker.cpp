/*
 * Builds stickers from a name and two ids, turns them back into JSON, and works out their
 * addresses, path and picture when first asked. The lazy getters look under mutex_, let it go,
 * compute, then lock again and store only if the field is still empty, so the first stored value
 * wins. The gap is needed because the computing step calls getters that lock the same
 * non-recursive mutex_. fileURL() and image() start from filePath(), the remote addresses from
 * madeAddress(), and StickerLocation checks the ids behind both.
 */
#include "core/stickers/Sticker.h"

#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/stickers/StickerKeys.h"
#include "core/stickers/StickerLocation.h"

using foundation::integerExistForKey;
using foundation::stringExistForKey;

namespace {
const QString kProductIdKey = QStringLiteral("productId");
const QString kStickerIdKey = QStringLiteral("stickerId");
const QString kNameKey = QStringLiteral("name");
}  // namespace

Sticker::Sticker(const QString& name, qint64 stickerSetID, const QString& stickerID)
    : stickerID_(stickerID), name_(name), stickerSetID_(stickerSetID) {}

StickerPtr Sticker::initWithName(const QString& name, qint64 stickerSetID, const QString& stickerID) {
  return std::make_shared<Sticker>(name, stickerSetID, stickerID);
}

StickerPtr Sticker::initWithDictionary(const QJsonObject& dictionary) {
  return initWithName(stringExistForKey(dictionary, kNameKey),
                      integerExistForKey(dictionary, kProductIdKey).value_or(0),
                      stringExistForKey(dictionary, kStickerIdKey));
}

// Reads the fields directly because the lock is held throughout and a getter would lock it again.
// A set id of 0 counts as unset, matching what initWithDictionary() puts in for a missing key.
QJsonObject Sticker::toDictionary() const {
  std::lock_guard lock(mutex_);
  QJsonObject out;
  if (stickerSetID_ != 0) out.insert(kProductIdKey, stickerSetID_);
  if (!stickerID_.isEmpty()) out.insert(kStickerIdKey, stickerID_);
  if (!name_.isEmpty()) out.insert(kNameKey, name_);
  return out;
}

StickerPtr Sticker::copy() const {
  auto out = initWithName(name(), stickerSetID(), stickerID());
  // The held image only: a copy reads its file itself when asked, as this one would.
  {
    std::lock_guard lock(mutex_);
    // The new sticker has its own mutex and no other thread can reach it yet, so locking it inside
    // this lock cannot deadlock.
    out->setImage(image_);
  }
  out->setFileURL(fileURL());
  out->setURL(URL());
  return out;
}

bool Sticker::isEqual(const Sticker& other) const {
  if (this == &other) return true;
  const QString id = stickerID();
  const qint64 set = stickerSetID();
  // One id is enough to compare by: set 0 with "a1" equals another sticker with set 0 and "a1".
  // The getters lock one sticker at a time, so two threads comparing a pair in opposite orders
  // cannot block each other.
  if (id.isEmpty() && set == 0) return false;
  return id == other.stickerID() && set == other.stickerSetID();
}

bool Sticker::isEqual(const StickerPtr& a, const StickerPtr& b) {
  if (!a || !b) return a == b;
  return a->isEqual(*b);
}

bool Sticker::isPlainStickerId(const QString& stickerID) {
  return stickers::StickerLocation::isStickerID(stickerID);
}

bool Sticker::hasPlainIds() const {
  return stickers::StickerLocation::hasPlainIds(stickerSetID(), stickerID());
}

QString Sticker::stickerID() const {
  std::lock_guard lock(mutex_);
  return stickerID_;
}
void Sticker::setStickerID(const QString& stickerID) {
  std::lock_guard lock(mutex_);
  stickerID_ = stickerID;
}
QString Sticker::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}
void Sticker::setName(const QString& name) {
  std::lock_guard lock(mutex_);
  name_ = name;
}
qint64 Sticker::stickerSetID() const {
  std::lock_guard lock(mutex_);
  return stickerSetID_;
}
void Sticker::setStickerSetID(qint64 stickerSetID) {
  std::lock_guard lock(mutex_);
  stickerSetID_ = stickerSetID;
}

qint32 Sticker::stickerType() const {
  return stickers::StickerLocation::stickerTypeOf(stickerID());
}

QImage Sticker::image() const {
  {
    std::lock_guard lock(mutex_);
    if (!image_.isNull()) return image_;
  }
  const QString path = filePath();
  if (path.isEmpty()) return QImage();
  stickers::StickerLocation::noteFileWork();
  // Decoding runs without the lock, so two threads may both read the file. A picture stored
  // meanwhile, by another read or by setImage(), is kept and this one is dropped.
  QImage loaded(path);
  std::lock_guard lock(mutex_);
  if (image_.isNull()) image_ = loaded;
  return image_;
}
void Sticker::setImage(const QImage& image) {
  std::lock_guard lock(mutex_);
  image_ = image;
}

QUrl Sticker::fileURL() const {
  {
    std::lock_guard lock(mutex_);
    if (!fileURL_.isEmpty()) return fileURL_;
  }
  const QString path = filePath();
  if (path.isEmpty()) return QUrl();
  std::lock_guard lock(mutex_);
  if (fileURL_.isEmpty()) fileURL_ = QUrl::fromLocalFile(path);
  return fileURL_;
}
void Sticker::setFileURL(const QUrl& url) {
  std::lock_guard lock(mutex_);
  fileURL_ = url;
}

// Call this without holding mutex_, since both id getters take it.
QUrl Sticker::madeAddress(const char* ending) const {
  return stickers::StickerLocation::remoteURL(stickerSetID(), stickerID(), ending);
}

QUrl Sticker::URL() const {
  {
    std::lock_guard lock(mutex_);
    if (!url_.isEmpty()) return url_;
  }
  // An empty result leaves url_ empty, so a later call asks again, for example once a host is
  // known.
  const QUrl made = madeAddress("png");
  std::lock_guard lock(mutex_);
  if (url_.isEmpty()) url_ = made;
  return url_;
}
void Sticker::setURL(const QUrl& url) {
  std::lock_guard lock(mutex_);
  url_ = url;
}

QUrl Sticker::lottieURL() const {
  // The kind is checked on every call, before the lock, because stickerType() reads the id through
  // a locking getter.
  if (stickerType() != stickers::kStickerTypeLottie) return QUrl();
  {
    std::lock_guard lock(mutex_);
    if (!lottieURL_.isEmpty()) return lottieURL_;
  }
  const QUrl made = madeAddress("json");
  std::lock_guard lock(mutex_);
  if (lottieURL_.isEmpty()) lottieURL_ = made;
  return lottieURL_;
}

QUrl Sticker::customGifURL() const {
  if (stickerType() != stickers::kStickerTypeCustomGif) return QUrl();
  {
    std::lock_guard lock(mutex_);
    if (!customGifURL_.isEmpty()) return customGifURL_;
  }
  const QUrl made = madeAddress("gif");
  std::lock_guard lock(mutex_);
  if (customGifURL_.isEmpty()) customGifURL_ = made;
  return customGifURL_;
}

QUrl Sticker::remoteURLOfKind() const {
  switch (stickerType()) {
    case stickers::kStickerTypeLottie:
      return lottieURL();
    case stickers::kStickerTypeCustomGif:
      return customGifURL();
    default:
      return URL();
  }
}

QString Sticker::filePath() const {
  {
    std::lock_guard lock(mutex_);
    if (!filePath_.isEmpty()) return filePath_;
  }
  // A refusal stores nothing, so the path can still be made if plain ids are set later. The log
  // carries the length of the sticker id, not its text.
  if (!hasPlainIds()) {
    DLogWarn("Sticker refused ids (set %lld, sticker id of %ld characters)", static_cast<long long>(stickerSetID()),
             static_cast<long>(stickerID().size()));
    return QString();
  }
  const QString made = stickers::StickerLocation::stillFilePath(stickerSetID(), stickerID());
  std::lock_guard lock(mutex_);
  if (filePath_.isEmpty()) filePath_ = made;
  return filePath_;
}
