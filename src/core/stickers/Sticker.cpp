#include "core/stickers/Sticker.h"

#include <QRegularExpression>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/stickers/StickerKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Format.h"

using foundation::integerExistForKey;
using foundation::stringExistForKey;

namespace {
const QString kProductIdKey = QStringLiteral("productId");
const QString kStickerIdKey = QStringLiteral("stickerId");
const QString kNameKey = QStringLiteral("name");
constexpr qsizetype kMaxStickerIdLength = 128;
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
  out->setImage(image());
  out->setFileURL(fileURL());
  out->setURL(URL());
  return out;
}

bool Sticker::isEqual(const Sticker& other) const {
  if (this == &other) return true;
  const QString id = stickerID();
  const qint64 set = stickerSetID();
  if (id.isEmpty() && set == 0) return false;
  return id == other.stickerID() && set == other.stickerSetID();
}

bool Sticker::isEqual(const StickerPtr& a, const StickerPtr& b) {
  if (!a || !b) return a == b;
  return a->isEqual(*b);
}

bool Sticker::isPlainStickerId(const QString& stickerID) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
  return !stickerID.isEmpty() && stickerID.size() <= kMaxStickerIdLength && plain.match(stickerID).hasMatch();
}

bool Sticker::hasPlainIds() const {
  return stickerSetID() > 0 && isPlainStickerId(stickerID());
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
  const QString id = stickerID();
  if (id.startsWith(QLatin1String(stickers::kLottiePrefix))) return stickers::kStickerTypeLottie;
  if (id.startsWith(QLatin1String(stickers::kCustomGifPrefix))) return stickers::kStickerTypeCustomGif;
  return stickers::kStickerTypePng;
}

QImage Sticker::image() const {
  {
    std::lock_guard lock(mutex_);
    if (!image_.isNull()) return image_;
  }
  const QString path = filePath();
  if (path.isEmpty()) return QImage();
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

QUrl Sticker::madeAddress(const char* format) const {
  if (!hasPlainIds()) return QUrl();
  const QString host = api::DomainConfig::instance().awsS3ServerPeristenceDomain();
  if (host.isEmpty()) return QUrl();
  // The deployment's service port, as every other address of the service.
  const QUrl base(api::url::httpsUrl(host, QStringLiteral("/")), QUrl::StrictMode);
  if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty()) return QUrl();
  const QUrl made(platform::stringWithFormat(format, base.authority(), QString::number(stickerSetID()), stickerID()),
                  QUrl::StrictMode);
  return made.isValid() ? made : QUrl();
}

QUrl Sticker::URL() const {
  {
    std::lock_guard lock(mutex_);
    if (!url_.isEmpty()) return url_;
  }
  const QUrl made = madeAddress(stickers::kStickerPngUrlFormat);
  std::lock_guard lock(mutex_);
  if (url_.isEmpty()) url_ = made;
  return url_;
}
void Sticker::setURL(const QUrl& url) {
  std::lock_guard lock(mutex_);
  url_ = url;
}

QUrl Sticker::lottieURL() const {
  if (stickerType() != stickers::kStickerTypeLottie) return QUrl();
  {
    std::lock_guard lock(mutex_);
    if (!lottieURL_.isEmpty()) return lottieURL_;
  }
  const QUrl made = madeAddress(stickers::kStickerLottieUrlFormat);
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
  const QUrl made = madeAddress(stickers::kStickerGifUrlFormat);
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
  if (!hasPlainIds()) {
    DLogWarn("Sticker refused ids (set %lld, sticker id of %ld characters)", static_cast<long long>(stickerSetID()),
             static_cast<long>(stickerID().size()));
    return QString();
  }
  const QString made = DNMRMediaFileManager::getStickerPathByStickerSetID(QString::number(stickerSetID()), stickerID());
  std::lock_guard lock(mutex_);
  if (filePath_.isEmpty()) filePath_ = made;
  return filePath_;
}
