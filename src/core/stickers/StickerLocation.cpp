/*
 * Checks sticker ids, makes local paths and remote addresses from them, and writes sticker files.
 * hasPlainIds() stands in front of both stillFilePath() and remoteURL(), and make() gathers their
 * results into one record. Writing goes from writeStill(), which encodes in memory, to
 * writeFile(), which compares link-resolved paths to stay inside the sticker folder. The observer
 * slot and its flag are shared by the whole process, and noteFileWork() reads them on whichever
 * thread does the work.
 */
#include "core/stickers/StickerLocation.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>
#include <atomic>
#include <memory>
#include <mutex>

#include "core/api/ApiUrl.h"
#include "core/api/DomainConfig.h"
#include "core/stickers/StickerKeys.h"
#include "platform/AppFolders.h"

namespace stickers {

namespace {

// The deepest existing ancestor resolved through its links, with the rest appended.
QString resolvedPath(const QString& path) {
  QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QString rest;
  // canonicalFilePath() is empty for a missing file, so missing parts are moved to rest first.
  // With only "/a/b" existing, "/a/b/c/d.png" leaves existing "/a/b" and rest "/c/d.png"; if
  // "/a/b" links to "/x", the result is "/x/c/d.png".
  while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
    const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
    // No folder below the root exists, so there is no link to resolve.
    if (slash <= 0) return QDir::cleanPath(path);
    rest = existing.mid(slash) + rest;
    existing = existing.left(slash);
  }
  const QString canonical = QFileInfo(existing).canonicalFilePath();
  return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

std::atomic<bool> watched{false};
std::mutex observerMutex;
std::shared_ptr<std::function<void()>>& observerSlot() {
  static std::shared_ptr<std::function<void()>> slot;
  return slot;
}

}  // namespace

bool StickerLocation::isStickerSetID(const QString& text) {
  // Eighteen digits always fit a qint64, so the conversion below cannot overflow. "000" matches
  // the pattern but is refused as 0, while "007" passes as 7.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
  if (!digits.match(text).hasMatch()) return false;
  return text.toLongLong() > 0;
}

bool StickerLocation::isStickerID(const QString& text) {
  static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
  return id.match(text).hasMatch();
}

bool StickerLocation::hasPlainIds(qint64 stickerSetID, const QString& stickerID) {
  return stickerSetID > 0 && isStickerID(stickerID);
}

// Looks at the prefix alone, case included, and does not check the id: "ST2_a" counts as a still.
int StickerLocation::stickerTypeOf(const QString& stickerID) {
  if (stickerID.startsWith(QLatin1String(kLottiePrefix))) return kStickerTypeLottie;
  if (stickerID.startsWith(QLatin1String(kCustomGifPrefix))) return kStickerTypeCustomGif;
  return kStickerTypePng;
}

QString StickerLocation::stickerFolder() {
  return QDir::cleanPath(platform::AppFolders::bundleSupport() + QLatin1Char('/') +
                         QString::fromLatin1(platform::AppFolders::kStickerFolder));
}

bool StickerLocation::isInsideStickerFolder(const QString& path) {
  if (path.isEmpty() || path.contains(QChar(0))) return false;
  // The root is resolved as well, or a link in the support folder's own path would make the
  // comparison fail for every file.
  const QString root = resolvedPath(stickerFolder());
  const QString resolved = resolvedPath(path);
  // The added slash keeps a sibling out: with root "/a/st", the path "/a/st2/x" does not match.
  // The size test refuses the root followed by nothing.
  return resolved.startsWith(root + QLatin1Char('/')) && resolved.size() > root.size() + 1;
}

QString StickerLocation::stillFilePath(qint64 stickerSetID, const QString& stickerID) {
  if (!hasPlainIds(stickerSetID, stickerID)) return QString();
  return stickerFolder() + QLatin1Char('/') + QString::number(stickerSetID) + QLatin1Char('/') + stickerID +
         QStringLiteral(".png");
}

QString StickerLocation::besideStill(const QString& stillPath, const char* ending) {
  if (!stillPath.endsWith(QLatin1String(".png"))) return QString();
  // Drops the four characters of ".png": "/f/12/st2_a.png" with "json" becomes "/f/12/st2_a.json".
  return stillPath.chopped(4) + QLatin1Char('.') + QLatin1String(ending);
}

QUrl StickerLocation::remoteURL(qint64 stickerSetID, const QString& stickerID, const char* ending) {
  if (!hasPlainIds(stickerSetID, stickerID)) return QUrl();
  const QString host = api::DomainConfig::instance().awsS3ServerPeristenceDomain();
  if (host.isEmpty()) return QUrl();
  // The deployment's service port, as every other address of the service.
  const QString path =
      QStringLiteral("/StickerProduct/%1/%2.%3").arg(QString::number(stickerSetID), stickerID, QLatin1String(ending));
  // Strict mode makes malformed text invalid instead of repairing it. Plain ids need no
  // percent-encoding, so an accepted address gives back exactly the path put in.
  const QUrl made(api::url::httpsUrl(host, path), QUrl::StrictMode);
  // A host text that is no host name (a path, user information) makes no address.
  if (!made.isValid() || made.host().isEmpty() || !made.userInfo().isEmpty() || made.path() != path) return QUrl();
  return made;
}

std::optional<StickerLocation> StickerLocation::make(const QString& stickerSetID, const QString& stickerID) {
  if (!isStickerSetID(stickerSetID)) return std::nullopt;
  return make(stickerSetID.toLongLong(), stickerID);
}

std::optional<StickerLocation> StickerLocation::make(qint64 stickerSetID, const QString& stickerID) {
  StickerLocation made;
  made.URL = remoteURL(stickerSetID, stickerID, "png");
  // remoteURL() has checked the ids by now, so the local path below cannot be empty. Without a
  // host there is no record at all, though stillFilePath() alone would still answer.
  if (made.URL.isEmpty()) return std::nullopt;
  made.stickerSetID = stickerSetID;
  made.stickerID = stickerID;
  made.stickerType = stickerTypeOf(stickerID);
  made.fileURL = QUrl::fromLocalFile(stillFilePath(stickerSetID, stickerID));
  if (made.stickerType == kStickerTypeLottie) made.lottieURL = remoteURL(stickerSetID, stickerID, "json");
  if (made.stickerType == kStickerTypeCustomGif) made.customGifURL = remoteURL(stickerSetID, stickerID, "gif");
  return made;
}

void StickerLocation::setFileWorkObserverForTesting(std::function<void()> observer) {
  std::lock_guard lock(observerMutex);
  observerSlot() = observer ? std::make_shared<std::function<void()>>(std::move(observer)) : nullptr;
  watched.store(observerSlot() != nullptr);
}

bool StickerLocation::writeFile(const QString& path, const QByteArray& bytes) {
  noteFileWork();
  if (path.isEmpty() || !isInsideStickerFolder(path)) return false;
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  if (!isInsideStickerFolder(path)) return false;
  // Any failure before commit() leaves an earlier file at this path as it was, and a short write
  // never reaches commit().
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool StickerLocation::writeStill(const QString& path, const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  // A null image or a failed encoding ends here, before any folder or file is touched.
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  return writeFile(path, png);
}

void StickerLocation::noteFileWork() {
  if (!watched.load(std::memory_order_relaxed)) return;
  std::shared_ptr<std::function<void()>> observer;
  {
    std::lock_guard lock(observerMutex);
    observer = observerSlot();
  }
  // Called after the lock is released, so the observer may itself replace the observer. The shared
  // pointer keeps it alive if another thread does so during the call.
  if (observer) (*observer)();
}

}  // namespace stickers
