#include "ui/im/IMViewControllerFilesPlan.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include "core/filetransfer/MediaUploadObject.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/sending/PersistentIMManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace imfiles {

namespace {

std::optional<Sender>& testSender() {
  static std::optional<Sender> s;
  return s;
}

std::function<quint64()>& testFreeSpace() {
  static std::function<quint64()> f;
  return f;
}

bool isVideo(const QMimeType& type) {
  if (type.name().startsWith(QLatin1String("video/"))) return true;
  for (const QString& parent : type.allAncestors()) {
    if (parent.startsWith(QLatin1String("video/"))) return true;
  }
  return false;
}

QImage readPicture(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read();
}

}  // namespace

std::optional<Kind> kindOfFile(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QString path = url.toLocalFile();
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable()) return std::nullopt;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
  if (!type.isValid()) return std::nullopt;
  if (isVideo(type)) return Kind::Video;
  for (const char* still : {"image/jpeg", "image/png", "image/bmp", "image/tiff", "image/webp"}) {
    if (type.inherits(QLatin1String(still))) return Kind::Photo;
  }
  if (type.inherits(QStringLiteral("image/gif"))) return Kind::GIF;
  return Kind::File;
}

Plan makePlan(const QList<QUrl>& fileURLs, const QList<QImage>& images) {
  Plan plan;
  const quint64 freeSpace = testFreeSpace() ? testFreeSpace()() : MiscUtil::getFreeDiskspace();
  if (freeSpace <= kFreeSpaceNeeded) {
    plan.storageFull = true;
    return plan;
  }
  for (const QUrl& url : fileURLs) {
    const std::optional<Kind> kind = kindOfFile(url);
    if (!kind) {
      DLogInfo("checkFileTypeAndSendURLs: skipped a URL that is no readable file");
      continue;
    }
    Item item;
    item.kind = *kind;
    item.url = url;
    const QString path = url.toLocalFile();
    switch (*kind) {
      case Kind::Video:
        if (DNMRMediaFileManager::durationFromURL(url) >= kVideoSecondsRefused) {
          ++plan.refused;
          continue;
        }
        break;
      case Kind::Photo:
      case Kind::GIF:
        item.image = readPicture(path);
        if (item.image.isNull()) {
          // Named a picture but no picture can be read from it.
          ++plan.refused;
          continue;
        }
        if (*kind == Kind::GIF && QFileInfo(path).size() <= kMaxGifDataLength) {
          QFile file(path);
          if (file.open(QIODevice::ReadOnly)) item.gifData = file.readAll();
        }
        break;
      case Kind::File:
        if (DNMRMediaFileManager::fileSizrFromPath(path) > kMaxFileSize) {
          ++plan.refused;
          continue;
        }
        item.oriFileName = QFileInfo(path).fileName();
        break;
    }
    plan.items << item;
  }
  for (const QImage& image : images) {
    if (image.isNull()) continue;
    Item item;
    item.kind = Kind::Photo;
    item.image = image;
    plan.items << item;
  }
  return plan;
}

const Sender& sender() {
  if (testSender()) return *testSender();
  static const Sender manager{
      [](const QUrl& url, const QString& account) { PersistentIMManager::instance().sendVideo(url, account); },
      [](const QUrl& url, const QString& account) { PersistentIMManager::instance().sendFile(url, account); },
      [](const QList<std::shared_ptr<filetransfer::MediaUploadObject>>& objects, const QString& account,
         bool unGroupSend) { PersistentIMManager::instance().sendMediaObjects(objects, account, unGroupSend); }};
  return manager;
}

void setSenderForTesting(std::optional<Sender> s) {
  testSender() = std::move(s);
}

void setFreeDiskspaceForTesting(std::function<quint64()> freeSpace) {
  testFreeSpace() = std::move(freeSpace);
}

}  // namespace imfiles
