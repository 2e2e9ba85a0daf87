// Image messages and album photos: uploading the thumbnail, full image and GIF that have no
// stored key yet, then handing the row to its sending manager; and fetching the full image.
#include <QJsonObject>
#include <QMap>

#include "core/api/DomainConfig.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/MessageTransferSupport.h"
#include "core/filetransfer/ZipPacking.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/MessageReadAgain.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace filetransfer {

namespace {

using foundation::kTypeImage;

constexpr int kStatusUploading = 1;
constexpr int kStatusUploaded = 2;
constexpr int kStatusRefused = -1;

const QString kThumbPath = QStringLiteral("thumb_path");
const QString kImagePath = QStringLiteral("image_path");
const QString kGifPath = QStringLiteral("gif_path");
const QString kThumbKey = QStringLiteral("thumb_key");
const QString kImageKey = QStringLiteral("image_key");
const QString kGifKey = QStringLiteral("gif_key");
const QString kZipPassword = QStringLiteral("zip_password");
const QString kOriginalImageUrl = QStringLiteral("original_image_url");
const QString kImageMime = QStringLiteral("image/jpeg");
const QString kUploadFolder = QStringLiteral("file");
const QString kV2Postfix = QStringLiteral("@v2");

using RowPtr = DataTransferHandler::RowPtr;

// A payload text value; anything else (missing, a number, null) counts as empty.
QString textOf(const QJsonObject& payload, const QString& key) {
  return payload.value(key).toString();
}

std::shared_ptr<database::DatabaseQueue> accountQueue() {
  return DataBaseManager::instance().getDBQueueWithAccountName(LoginManager::instance().loginAccountName());
}

bool isGroupRow(const RowPtr& row) {
  if (std::dynamic_pointer_cast<GroupChat>(row)) return true;
  if (const auto album = std::dynamic_pointer_cast<AlbumMedia>(row)) return album->isGroup();
  return false;
}

MediaPublisher publisherFor(const RowPtr& row) {
  return isGroupRow(row) ? DataTransferHandler::groupPublisher() : DataTransferHandler::oneToOnePublisher();
}

// The peer's account name of a one-to-one room, or a null text.
QString roomContactAccount(const std::optional<int>& roomId) {
  if (!roomId) return QString();
  const ChatRoomPtr room = ChatRoom::readByID(qint64(*roomId));
  if (!room || !room->ownContact || room->ownContact->accountName.isEmpty()) return QString();
  return room->ownContact->accountName;
}

QString groupTarget(const std::optional<int>& groupId) {
  if (!groupId) return QString();
  return QStringLiteral("chatroom#%1").arg(qulonglong(*groupId));
}

// The stored row again, read from its own table; null when it is gone.
RowPtr rereadRow(const RowPtr& row) {
  if (!row || !row->chatId()) return nullptr;
  if (std::dynamic_pointer_cast<AlbumMedia>(row)) {
    RowPtr fresh;
    if (const auto queue = accountQueue())
      queue->inDatabase([&](database::Connection& db) { fresh = messagereread::readShown(*row, db); });
    return fresh;
  }
  return messagereread::readShown(*row);
}

// Stores the row's send status (and, with withText, its payload text) the way its class does.
void writeStatus(const RowPtr& row, bool withText) {
  if (const auto group = std::dynamic_pointer_cast<GroupChat>(row)) {
    withText ? group->updateSendStatusAndText() : group->updateSendStatus();
  } else if (const auto chat = std::dynamic_pointer_cast<Chat>(row)) {
    withText ? chat->updateSendStatusAndText() : chat->updateSendStatus();
  } else if (const auto album = std::dynamic_pointer_cast<AlbumMedia>(row)) {
    if (const auto queue = accountQueue()) {
      queue->inDatabase([&](database::Connection& db) {
        album->updateSendStatus(db);
        if (withText) album->updateTextWithDB(db);
      });
    }
  }
}

// Hands a row whose files are all stored to its sending manager.
void publish(const RowPtr& row) {
  const MediaPublisher publisher = publisherFor(row);
  if (const auto album = std::dynamic_pointer_cast<AlbumMedia>(row)) {
    if (publisher.sendAlbumMediaMessageInfoByAlbumeMediaId && album->albumMediaId)
      publisher.sendAlbumMediaMessageInfoByAlbumeMediaId(*album->albumMediaId);
    return;
  }
  if (publisher.sendPhotoMessageInfoByChat) publisher.sendPhotoMessageInfoByChat(row);
}

// What an upload needs of its row: the target (peer account or group), the send status and the
// payload; nothing when the row is expired or of a class this path does not handle.
struct UploadSource {
  QString target;
  std::optional<int> status;
  std::optional<QJsonObject> payload;
};

std::optional<UploadSource> uploadSourceOf(const RowPtr& row) {
  UploadSource source;
  if (const auto group = std::dynamic_pointer_cast<GroupChat>(row)) {
    if (group->checkChatIsExpired()) return std::nullopt;
    source.target = groupTarget(group->groupID());
  } else if (const auto chat = std::dynamic_pointer_cast<Chat>(row)) {
    if (chat->checkChatIsExpired()) return std::nullopt;
    source.target = roomContactAccount(chat->chatroomId);
  } else if (const auto album = std::dynamic_pointer_cast<AlbumMedia>(row)) {
    if (album->checkChatIsExpired()) return std::nullopt;
    source.target = album->isGroup() ? groupTarget(album->chatroomId) : roomContactAccount(album->chatroomId);
  } else {
    DLogDebug("upload photo error %d %d %d", 1, 1, 1);
    return std::nullopt;
  }
  source.status = row->sendStatus;
  source.payload = row->txtDict();
  return source;
}

// The batch's result for the row: keys written and the row published, or a retry or failure.
void handleUploadResult(const std::weak_ptr<DataTransferHandler>& weakHub, const RowPtr& row, const QString& domain,
                        qint64 code, const std::optional<QList<UploadObjectPtr>>& objects) {
  const auto hub = weakHub.lock();
  if (code == kUploadBatchStored) {
    if (hub) hub->setRetySecyToBase();
    const RowPtr fresh = rereadRow(row);
    if (!fresh) return;
    const std::optional<QJsonObject> freshPayload = fresh->txtDict();
    if (!freshPayload || DataTransferHandler::checkPhotoUploadCompleted(*freshPayload)) return;
    QJsonObject payload = *freshPayload;
    for (const UploadObjectPtr& object : objects.value_or(QList<UploadObjectPtr>())) {
      if (!object || object->s3Key.isEmpty() || object->fields.isEmpty()) continue;
      payload.insert(object->fields, object->s3Key);
    }
    const bool complete = DataTransferHandler::checkPhotoUploadCompleted(payload);
    fresh->setText(MiscUtil::dictionaryToString(payload));
    fresh->sendStatus = complete ? kStatusUploaded : kStatusUploading;
    writeStatus(fresh, true);
    if (complete) publish(fresh);
    return;
  }

  messagetransfer::noteFailedUpload(row, code);
  if (messagetransfer::isUploadTimeoutState(code)) {
    DLogDebug("API upload timeout fail state :%d message:%@", code, QStringLiteral(""));
    if (hub) {
      hub->addBlockToUploadTimoutRetryCaches([weakHub, row] {
        const RowPtr fresh = rereadRow(row);
        if (!fresh || messagetransfer::givenUpAsExpired(fresh)) return;
        std::shared_ptr<DataTransferHandler> target = DataTransferHandler::hubHandler();
        if (!target) target = weakHub.lock();
        if (target) target->uploadPhotoByMessageModel(fresh);
      });
    }
  } else {
    DLogDebug("API upload file fail state :%d message:%@", code, QStringLiteral(""));
    if (hub) hub->setRetySecyToBase();
  }
  if (api::DomainConfig::isStateNeedSwitchDomain(code)) api::DomainConfig::instance().switchS3V2Domain(domain);
}

// The upload itself, on the hub's internal queue.
void uploadOnQueue(const std::shared_ptr<DataTransferHandler>& hub, const RowPtr& row, const QString& domain) {
  if (row->messageType != kTypeImage) return;

  const std::optional<UploadSource> source = uploadSourceOf(row);
  if (!source) return;
  const bool noTarget = source->target.isEmpty();
  const bool noPayload = !source->payload.has_value();
  const bool refused = source->status == kStatusRefused;
  if (noTarget || noPayload || refused) {
    DLogDebug("upload photo error %d %d %d", int(noTarget), int(noPayload), int(refused));
    return;
  }
  const QJsonObject& payload = *source->payload;
  if (textOf(payload, kThumbPath).isEmpty()) {
    DLogDebug("upload photo error thumb photo nil");
    return;
  }
  if (textOf(payload, kImagePath).isEmpty()) {
    DLogDebug("upload photo error ori photo nil");
    return;
  }

  struct Missing {
    QString keyField;
    QString pathField;
  };
  QList<Missing> missing;
  if (textOf(payload, kThumbKey).isEmpty()) missing.append({kThumbKey, kThumbPath});
  if (textOf(payload, kImageKey).isEmpty()) missing.append({kImageKey, kImagePath});
  if (payload.contains(kGifKey) && textOf(payload, kGifKey).isEmpty() && !textOf(payload, kGifPath).isEmpty())
    missing.append({kGifKey, kGifPath});

  if (missing.isEmpty()) {
    // The row may be a copy read before its send went through (a reconnect pass): a delivered
    // row is not put back to uploaded, whose publish would be refused as already sent.
    if (const RowPtr fresh = rereadRow(row); fresh && fresh->sendStatus.value_or(0) > kStatusUploaded) return;
    row->sendStatus = kStatusUploaded;
    writeStatus(row, false);
    publish(row);
    return;
  }

  const QString password = textOf(payload, kZipPassword);
  QMap<QString, UploadObjectPtr> files;
  for (const Missing& file : missing) {
    const QString fileName = textOf(payload, file.pathField);
    const QString filePath = DNMRMediaFileManager::getFilePathByFileName(fileName);
    // Packed in memory: the shared temporary archive could hold another upload's file by the time
    // it is read back, which would send foreign bytes under this field.
    const std::optional<QByteArray> data = ZipPacking::zipFileToUploadData(filePath, password);
    if (!data) {
      if (file.keyField == kThumbKey) {
        DLogDebug("%s dataGetPath upload thumb image fail, reason zip fail", __func__);
      } else {
        DLogDebug("%s dataGetPath upload ori image fail, reason zip fail", __func__);
      }
      return;
    }
    if (data->isEmpty()) {
      DLogDebug("upload photo error data not find");
      continue;
    }
    auto object = std::make_shared<UploadObject>();
    object->fileName = fileName;
    object->fields = file.keyField;
    object->mime = kImageMime;
    object->fileData = *data;
    files.insert(file.keyField, object);
  }
  if (files.isEmpty()) return;

  std::weak_ptr<DataTransferHandler> weakHub = hub;
  hub->uploadFileV5(files.values(), kUploadFolder, kV2Postfix, nullptr,
                    [weakHub, row, domain](qint64 code, const std::optional<QList<UploadObjectPtr>>& objects) {
                      handleUploadResult(weakHub, row, domain, code, objects);
                    });
}

// Writes the saved file's name as "image_path" into the stored row and the caller's object.
void recordImagePath(const RowPtr& row, const QString& fileName) {
  const auto withImagePath = [&fileName](const RowPtr& target) {
    QJsonObject payload = target->txtDict().value_or(QJsonObject());
    payload.insert(kImagePath, fileName);
    target->setText(MiscUtil::dictionaryToString(payload));
  };
  if (const auto album = std::dynamic_pointer_cast<AlbumMedia>(row)) {
    withImagePath(row);
    if (const auto queue = accountQueue())
      queue->inDatabase([&](database::Connection& db) { album->updateTextWithDB(db); });
    return;
  }
  // Read from the row's own table: a broadcast message is a group message kept elsewhere.
  RowPtr stored;
  if (std::dynamic_pointer_cast<GroupChat>(row) || std::dynamic_pointer_cast<Chat>(row))
    stored = row->readEvenHideByProtocol();
  if (stored) {
    withImagePath(stored);
    stored->updateText();
  }
  withImagePath(row);
}

}  // namespace

bool DataTransferHandler::checkPhotoUploadCompleted(const QJsonObject& payload) {
  if (textOf(payload, kThumbKey).isEmpty() || textOf(payload, kImageKey).isEmpty()) return false;
  if (payload.contains(kGifKey) && !textOf(payload, kGifPath).isEmpty() && textOf(payload, kGifKey).isEmpty())
    return false;
  return true;
}

void DataTransferHandler::uploadPhotoByMessageModel(const RowPtr& row) {
  if (!row) return;
  // A failure moves on from the domain this attempt started on, not from whatever is current then.
  const QString domain = api::DomainConfig::instance().awsS3ServerV2Domain();
  std::weak_ptr<DataTransferHandler> weakSelf = weak_from_this();
  internalQueue_->async([weakSelf, row, domain] {
    if (const auto self = weakSelf.lock()) uploadOnQueue(self, row, domain);
  });
}

void DataTransferHandler::downLoadPhotoByMessageModel(const RowPtr& row, DownloadProgress progress,
                                                      PhotoCompletion completion) {
  const auto complete = [completion](const QString& path, qint64 state, const QString& message) {
    if (completion) completion(path, state, message);
  };
  if (!row || row->messageType != kTypeImage) {
    complete(QString(), 0, QStringLiteral("message typeError"));
    return;
  }
  const std::optional<QJsonObject> payload = row->txtDict();
  if (!payload) {
    complete(QString(), 0, QStringLiteral("download thumb photo error, image info error"));
    return;
  }
  const QString imageName = textOf(*payload, kImagePath);
  if (!imageName.isEmpty()) {
    const QString existing = DNMRMediaFileManager::getFilePathByFileName(imageName);
    if (!existing.isEmpty() && DNMRMediaFileManager::checkFileExistByPath(existing)) {
      complete(existing, 1, QStringLiteral("get from image_key"));
      return;
    }
  }

  const QString password = textOf(*payload, kZipPassword);
  const auto finished = [row, password, complete](const std::optional<QByteArray>& data, qint64 code, const QString&) {
    if (code != 1) {
      complete(QString(), code, QStringLiteral("account get file fail"));
      return;
    }
    if (!data || data->isEmpty()) {
      complete(QString(), 0, QStringLiteral("get file success but data nil"));
      return;
    }
    const QString fileName = DNMRMediaFileManager::createRadonImageName();
    const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName);
    // A fresh random name: an existing file there is someone else's and stays.
    bool saved = false;
    if (!path.isEmpty() && !DNMRMediaFileManager::checkFileExistByPath(path)) {
      if (password.isEmpty()) {
        saved = DNMRMediaFileManager::instance().saveData(*data, path);
      } else {
        // Streamed into its file under the photo cap, never held whole.
        const ZipPacking::Unzip outcome = ZipPacking::unzipDataToFile(*data, password, archivecaps::kImage, path);
        if (outcome == ZipPacking::Unzip::TooLarge)
          DLogError("download photo refused: the archive unpacks beyond %@ bytes", archivecaps::kImage);
        saved = outcome == ZipPacking::Unzip::Done;
      }
    }
    if (!saved) {
      complete(QString(), 0, QStringLiteral("download photo save fail"));
      return;
    }
    recordImagePath(row, fileName);
    complete(path, 1, QStringLiteral("Completed"));
  };

  const QJsonObject fields = *payload;
  // The queued start keeps the hub: a fetch that was asked for always completes.
  internalQueue_->async([self = shared_from_this(), fields, progress, finished, complete] {
    if (fields.contains(kImageKey)) {
      const QString key = textOf(fields, kImageKey);
      if (key.isEmpty()) {
        complete(QString(), 0, QStringLiteral("image_key not found"));
        return;
      }
      self->storage().getFileByKey(key, progress, finished);
    } else if (fields.contains(kOriginalImageUrl)) {
      // Only a storage host is fetched; anything else is refused by the download itself.
      self->storage().downloadFileFromURL(textOf(fields, kOriginalImageUrl), progress, finished);
    } else {
      // Nothing to fetch the image from: the caller still hears back once.
      complete(QString(), 0, QStringLiteral("image_key not found"));
    }
  });
}

}  // namespace filetransfer
