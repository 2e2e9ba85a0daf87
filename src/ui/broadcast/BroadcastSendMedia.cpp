// Pictures, videos and files to a broadcast list: their files are written into the account's
// media folder off the GUI thread, then their records are made; a picture or video whose files
// cannot be made stops with a notice and leaves no record behind that could never be sent.
#include <QFile>
#include <QFileInfo>

#include "core/crypto/HashKey.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/chat/ChatFilesPlan.h"

namespace {

// These two values are the second argument of compressAndResizeImage and choose between the full
// picture and its small preview.
constexpr int kFullImage = 0;
constexpr int kThumbnail = 1;

// Told on the GUI thread; the main window shows it.
void noticeNotPrepared() {
  // Callers may be on a worker or on the GUI thread. Posting to the main queue serves both, and
  // the alert then appears after the caller has moved on.
  platform::DispatchQueue::main()->async(
      [] { chatfiles::popupAlert(foundation::localized(broadcastsend::kMediaNotPreparedKey)); });
}

// Writes the data under a new name of the account's media folder; false (logged) when it cannot.
bool writeMediaFile(const QByteArray& data, const QString& name, const QString& account) {
  // An empty path counts as a failure just like a failed save, so callers have a single result to
  // check before they go on to make a record.
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name, account);
  if (path.isEmpty() || !DNMRMediaFileManager::instance().saveData(data, path)) {
    DLogError("broadcast media file not written");
    return false;
  }
  return true;
}

// Undoes writeMediaFile when a later step fails. It takes the same name and account, so it
// resolves to the same path.
void removeMediaFile(const QString& name, const QString& account) {
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name, account);
  if (!path.isEmpty()) QFile::remove(path);
}

}  // namespace

// Encodes the picture twice, stores both files and makes a record, all in the first function given
// to runOffMain. The second function gets that record and touches the view. A null return from the
// first means that no record was made.
void BroadcastSend::sendImageMessageWithImage(const QImage& image) {
  if (image.isNull()) {
    DLogWarn("%s no picture", "sendImageMessageWithImage");
    noticeNotPrepared();
    return;
  }
  // List and account are copied here, before the work leaves the GUI thread. The work then keeps
  // to the list that was open at the time of the call and never reads the view.
  const TagPtr tag = view_.roomInfo_;
  const QString account = view_.senderId;
  runOffMain(
      [image, tag, account]() -> BroadcastChatPtr {
        const QString zipPassword = HashKey::createRandomAESKeyString();
        const std::optional<QByteArray> imageData = DNMRMediaFileManager::compressAndResizeImage(image, kFullImage);
        const std::optional<QByteArray> thumbData = DNMRMediaFileManager::compressAndResizeImage(image, kThumbnail);
        // Password and both encodings are checked before anything is written, so a failure here
        // leaves no file to remove. The optionals are dereferenced only after this test.
        if (zipPassword.isNull() || !imageData || !thumbData) {
          DLogError("%s picture not encoded", "sendImageMessageWithImage");
          noticeNotPrepared();
          return nullptr;
        }
        const QString imageName = DNMRMediaFileManager::createRadonImageFileName(QString());
        const QString thumbName = DNMRMediaFileManager::createRadonImageFileName(QString());
        if (!writeMediaFile(*imageData, imageName, account)) {
          noticeNotPrepared();
          return nullptr;
        }
        // The full picture is already on disk at this point, so a failed thumbnail has to take it
        // away again.
        if (!writeMediaFile(*thumbData, thumbName, account)) {
          removeMediaFile(imageName, account);
          noticeNotPrepared();
          return nullptr;
        }
        // The info ties both stored names to their bytes and to the one password generated above
        // for this message.
        const QJsonObject info = DNMRIMWebServicer::createMideaInfoWithImageFileName(
            imageName, thumbName, *imageData, *thumbData, zipPassword, QString(), tag);
        const BroadcastChatPtr record =
            DNMRIMWebServicer::createChatWithInfo(info, 0, GroupChat::kTypeImage, tag, account);
        // Without a record nothing would refer to the two files, so both are removed.
        if (!record) {
          removeMediaFile(imageName, account);
          removeMediaFile(thumbName, account);
        }
        return record;
      },
      [this](const BroadcastChatPtr& record) {
        ShowStep step;
        step.reloadGallery = true;
        showAndSend(record, step);
      });
}

// Shared front part of the video and file sends. It checks the URL, then hands `make` the local
// path together with the list and account captured on the GUI thread. `make` runs off that thread,
// so it must work from its arguments and not from the view; `done` receives the record.
void BroadcastSend::runOnLocalFile(
    const QUrl& url, const LocalFileLogs& logs,
    std::function<BroadcastChatPtr(const QString& path, const TagPtr& list, const QString& account)> make,
    std::function<void(const BroadcastChatPtr&)> done) {
  // An empty URL is dropped at once, before any work is queued.
  if (url.isEmpty()) {
    DLogInfo("%s", logs.empty);
    return;
  }
  const TagPtr tag = view_.roomInfo_;
  const QString account = view_.senderId;
  runOffMain(
      [url, tag, account, logs, make = std::move(make)]() -> BroadcastChatPtr {
        const QString oriPath = url.toLocalFile();
        // isFile() is false for a folder as well as for a missing path, so neither gets through. A
        // URL such as one with the http scheme fails isLocalFile() first.
        if (!url.isLocalFile() || !QFileInfo(oriPath).isFile()) {
          DLogInfo("%s", logs.missing);
          // The video send asks for this notice by passing true; the file send leaves the flag
          // out.
          if (logs.noticeMissing) noticeNotPrepared();
          return nullptr;
        }
        return make(oriPath, tag, account);
      },
      std::move(done));
}

// Only a thumbnail is stored in the media folder. The video stays where it is and the record
// points to it through oriPath, so the original has to remain in place until it has been
// converted.
void BroadcastSend::sendVideoMessageWithData(const QUrl& url) {
  // The web servicer converts the video from its file: without it no send could succeed.
  runOnLocalFile(
      url, {"send video path == nil", "send video path Url not exist", true},
      [url](const QString& oriPath, const TagPtr& tag, const QString& account) -> BroadcastChatPtr {
        const QString zipPassword = HashKey::createRandomAESKeyString();
        const QImage thumbnail = DNMRMediaFileManager::thumbnailImageFromURL(url);
        const std::optional<QByteArray> thumbData =
            thumbnail.isNull() ? std::nullopt : DNMRMediaFileManager::compressAndResizeImage(thumbnail, kThumbnail);
        // A null thumbnail has already become an empty optional above, so this one test covers
        // both a video that gave no frame and a frame that could not be encoded.
        if (zipPassword.isNull() || !thumbData) {
          DLogError("%s no thumbnail", "sendVideoMessageWithData");
          noticeNotPrepared();
          return nullptr;
        }
        const QString thumbName = DNMRMediaFileManager::createRadonImageName();
        if (!writeMediaFile(*thumbData, thumbName, account)) {
          noticeNotPrepared();
          return nullptr;
        }
        // Key, path, size and duration of the video are still blank or zero when the record is
        // made. Height and width are those of the thumbnail as taken from the video, before it was
        // compressed and resized.
        const QJsonObject info{{QStringLiteral("oriPath"), QFileInfo(oriPath).absoluteFilePath()},
                               {QStringLiteral("thumb_key"), QStringLiteral("")},
                               {QStringLiteral("thumb_path"), thumbName},
                               {QStringLiteral("video_key"), QStringLiteral("")},
                               {QStringLiteral("video_path"), QStringLiteral("")},
                               {QStringLiteral("video_size"), 0},
                               {QStringLiteral("video_duration"), 0},
                               {QStringLiteral("zip_password"), zipPassword},
                               {QStringLiteral("image_height"), static_cast<double>(thumbnail.height())},
                               {QStringLiteral("image_width"), static_cast<double>(thumbnail.width())}};
        const BroadcastChatPtr record =
            DNMRIMWebServicer::createChatWithInfo(info, 0, GroupChat::kTypeVideo, tag, account);
        // The thumbnail is the only file written here, so it is the only one to undo; the user's
        // video is not touched.
        if (!record) removeMediaFile(thumbName, account);
        return record;
      },
      [this](const BroadcastChatPtr& record) { showAndSend(record, false); });
}

// Copies the whole file through memory into the media folder under a generated name, then makes
// the record. Memory use therefore grows with the size of the file.
void BroadcastSend::sendFileMessageWithURL(const QUrl& url) {
  runOnLocalFile(
      url, {"send File path URL = nil", "send File path URL not exist"},
      [](const QString& oriPath, const TagPtr& tag, const QString& account) -> BroadcastChatPtr {
        // The file's name is part of the message: it stays out of the log.
        DLogInfo("Group Send File ori fileName");
        QFile file(oriPath);
        if (!file.open(QIODevice::ReadOnly)) {
          DLogWarn("%s url to data nil", "sendFileMessageWithURL");
          return nullptr;
        }
        // An empty result can mean an empty file or a failed read, and a read that breaks off can
        // return part of the data. The error state tells these apart, so it is checked before the
        // data is used.
        QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError) {
          DLogWarn("%s url to data nil", "sendFileMessageWithURL");
          return nullptr;
        }
        // An empty file is still a file to send.
        if (data.isNull()) data = QByteArray("", 0);
        const QString storedName = DNMRMediaFileManager::createRadonFileName();
        const QString zipPassword = HashKey::createRandomAESKeyString();
        // The password is tested first, so without one nothing is written. A failed write returns
        // before any record is made.
        if (zipPassword.isNull() || !writeMediaFile(data, storedName, account)) return nullptr;
        // file_name keeps the name the user knows, while file_path holds the generated one from
        // the media folder. The size is that of the bytes read: 1500 bytes give 1500, an empty
        // file gives 0.
        const QJsonObject info{{QStringLiteral("file_key"), QStringLiteral("")},
                               {QStringLiteral("file_name"), QFileInfo(oriPath).fileName()},
                               {QStringLiteral("file_size"), static_cast<double>(data.size())},
                               {QStringLiteral("ori_path"), QFileInfo(oriPath).absoluteFilePath()},
                               {QStringLiteral("file_path"), storedName},
                               {QStringLiteral("zip_password"), zipPassword}};
        const BroadcastChatPtr record =
            DNMRIMWebServicer::createChatWithInfo(info, 0, GroupChat::kTypeFile, tag, account);
        // Removes the stored copy only; the user's original stays.
        if (!record) removeMediaFile(storedName, account);
        return record;
      },
      [this](const BroadcastChatPtr& record) {
        ShowStep step;
        step.updateGoDownFirst = true;
        showAndSend(record, step);
      });
}
