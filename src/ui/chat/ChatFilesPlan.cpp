/*
 * Sending is split into a plan and its execution, so that slow disk reads stay apart from the
 * senders. makePlan sorts each URL, applies the limits and loads picture data into items, counting
 * what it turns away. carryOut then needs only that plan: it calls the senders item by item,
 * collects pictures for one joint call and ends with the notice for the count. A plan marked as
 * storage-full has no items and leads to the alert alone.
 */
#include "ui/chat/ChatFilesPlan.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

#include "core/filetransfer/MediaUploadObject.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatFilesRules.h"

namespace chatfiles {

namespace {

// An empty function here means that the real disk is asked.
std::function<quint64()>& testFreeSpace() {
  static std::function<quint64()> f;
  return f;
}

bool isVideo(const QMimeType& type) {
  if (type.name().startsWith(QLatin1String("video/"))) return true;
  // A type may be named outside video/ and still descend from a video type, so its ancestors count
  // too.
  for (const QString& parent : type.allAncestors()) {
    if (parent.startsWith(QLatin1String("video/"))) return true;
  }
  return false;
}

bool isWebP(const QUrl& url) {
  return QMimeDatabase().mimeTypeForFile(url.toLocalFile()).inherits(QStringLiteral("image/webp"));
}

QImage readPicture(const QString& path) {
  QImageReader reader(path);
  // Applies the orientation stored in the file, without which a photo taken sideways would be sent
  // sideways.
  reader.setAutoTransform(true);
  return reader.read();
}

}  // namespace

std::optional<Kind> kindOfFile(const QUrl& url) {
  if (!url.isLocalFile()) return std::nullopt;
  const QString path = url.toLocalFile();
  const QFileInfo info(path);
  // Folders stop here as well, since isFile is false for them.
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
  return makePlan(fileURLs, images, Rules{});
}

Plan makePlan(const QList<QUrl>& fileURLs, const QList<QImage>& images, const Rules& rules) {
  Plan plan;
  if (rules.checksFreeSpace) {
    const quint64 freeSpace = testFreeSpace() ? testFreeSpace()() : MiscUtil::getFreeDiskspace();
    // The limit itself is still too little: 104857599 free bytes stop the plan, 104857600 let it
    // go on.
    if (freeSpace <= kFreeSpaceNeeded) {
      plan.storageFull = true;
      return plan;
    }
  }
  for (const QUrl& url : fileURLs) {
    std::optional<Kind> kind = kindOfFile(url);
    if (!kind) {
      if (rules.unreadableRefused) {
        ++plan.refused;
      } else {
        DLogInfo("checkFileTypeAndSendURLs: skipped a URL that is no readable file");
      }
      continue;
    }
    // This must come before the kind is stored and switched on: a GIF or WebP turned into a file
    // then meets the file size limit and gets a file name, and is not decoded as a picture.
    if (!rules.gifAndWebpArePictures && (*kind == Kind::GIF || isWebP(url))) kind = Kind::File;
    Item item;
    item.kind = *kind;
    item.url = url;
    const QString path = url.toLocalFile();
    switch (*kind) {
      case Kind::Video:
        // With the default limit of 302, a video of 301 seconds passes and one of 302 is refused.
        // The continue below leaves the switch and moves to the next URL, so the item is not
        // added.
        if (DNMRMediaFileManager::durationFromURL(url) >= rules.videoSecondsRefused) {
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
        // If the file is too large or cannot be opened, gifData stays empty and the item remains;
        // carryOut then sends the decoded image as a photo.
        if (*kind == Kind::GIF && QFileInfo(path).size() <= kMaxGifDataLength) {
          QFile file(path);
          if (file.open(QIODevice::ReadOnly)) item.gifData = file.readAll();
        }
        break;
      case Kind::File:
        // A file of exactly kMaxFileSize bytes is accepted.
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
    // Null images are dropped without raising the refused count, so no notice mentions them.
    if (image.isNull()) continue;
    Item item;
    item.kind = Kind::Photo;
    item.image = image;
    plan.items << item;
  }
  return plan;
}

namespace {

// A sender that is set returns straight out of the switch; reaching the end means that none was
// set for this kind.
void schedule(const Item& item, const Sends& sends) {
  switch (item.kind) {
    case Kind::Video:
      if (sends.scheduleVideo) return sends.scheduleVideo(item.url);
      break;
    case Kind::Photo:
    case Kind::GIF:
      if (sends.schedulePhoto) return sends.schedulePhoto(item.image, item.gifData);
      break;
    case Kind::File:
      if (sends.scheduleFile) return sends.scheduleFile(item.url, item.oriFileName);
      break;
  }
  DLogWarn("checkFileTypeAndSendURLs: scheduled sending is not available");
}

}  // namespace

// The three direct senders are called without a check, so they must be set whenever the plan can
// hold their kind and is not scheduled.
void carryOut(const Plan& plan, bool scheduled, const Sends& sends) {
  if (plan.storageFull) {
    popupAlert(foundation::localized(kStorageAlertKey));
    return;
  }
  // For a photo, a document and a GIF in that order, the document is sent first and then both
  // pictures in a single call. When scheduling, this list stays empty.
  QList<filetransfer::MediaUploadObjectPtr> media;
  for (const Item& item : plan.items) {
    if (scheduled) {
      schedule(item, sends);
      continue;
    }
    switch (item.kind) {
      case Kind::Video:
        sends.sendVideo(item.url);
        break;
      case Kind::File:
        sends.sendFile(item.url);
        break;
      case Kind::Photo:
        media << filetransfer::MediaUploadObject::createPhotoObject(item.image, QString());
        break;
      case Kind::GIF:
        media << (item.gifData.isEmpty()
                      ? filetransfer::MediaUploadObject::createPhotoObject(item.image, QString())
                      : filetransfer::MediaUploadObject::createGIFPhotoObject(item.image, item.gifData, QString()));
        break;
    }
  }
  if (!media.isEmpty()) sends.sendMediaObjects(media);
  // Refused items are reported in schedule mode too. A null string, not merely an empty one, means
  // there is nothing to tell.
  if (const QString notice = refusedNotice(plan.refused); !notice.isNull()) popupAlert(notice);
}

QString refusedNotice(int refused) {
  if (refused == 1) return foundation::localized(kRefusedOneKey);
  if (refused > 1) return platform::stringWithFormat(foundation::localized(kRefusedManyKey), refused);
  return QString();
}

void popupAlert(const QString& text) {
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                     QVariantMap{{QStringLiteral("msg"), text}});
}

// Passing an empty function brings back the real disk reading.
void setFreeDiskspaceForTesting(std::function<quint64()> freeSpace) {
  testFreeSpace() = std::move(freeSpace);
}

}  // namespace chatfiles

namespace chatfiles {

// Priority 101 builds these keys before globals of default priority, whose initialisers in other
// translation units can then read them already constructed.
[[gnu::init_priority(101)]] const QString kStorageAlertKey = QStringLiteral("msg_storage_alert");
[[gnu::init_priority(101)]] const QString kRefusedOneKey = QStringLiteral("msg_not_support_file_tip_1");
[[gnu::init_priority(101)]] const QString kRefusedManyKey = QStringLiteral("msg_not_support_file_tip_2");

}  // namespace chatfiles
