// Voice, video and file payloads, and the finishing steps that file, GIF and sticker rows share.
#include <QJsonObject>
#include <QRegularExpression>

#include "core/engine/DNMRIMSystem.h"
#include "core/engine/ReceivingSeams.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveServicerMediaSupport.h"
#include "core/rooms/ChatRoom.h"
#include "platform/Numbers.h"

using namespace receiving::media;

namespace {

using foundation::kTypeFile;

constexpr int kStatusPending = -1;
constexpr int kStatusFileDone = 2;
constexpr double kMillisecondsPerSecond = 1000.0;

const QString kVoiceKey = QStringLiteral("voice_key");
const QString kVoiceUrl = QStringLiteral("voice_url");
const QString kVoicePath = QStringLiteral("voice_path");
const QString kVoiceDuration = QStringLiteral("voice_duration");
const QString kThumbKey = QStringLiteral("thumb_key");
const QString kVideoKey = QStringLiteral("video_key");
const QString kThumbPath = QStringLiteral("thumb_path");
const QString kVideoPath = QStringLiteral("video_path");
const QString kPreviewUrl = QStringLiteral("preview_image_url");
const QString kVideoUrl = QStringLiteral("video_url");
const QString kVideoDuration = QStringLiteral("video_duration");
const QString kVideoSize = QStringLiteral("video_size");
const QString kWidth = QStringLiteral("image_width");
const QString kHeight = QStringLiteral("image_height");
const QString kFileKey = QStringLiteral("file_key");
const QString kFileUrl = QStringLiteral("file_url");
const QString kFileName = QStringLiteral("file_name");
const QString kFileSize = QStringLiteral("file_size");
const QString kOriPath = QStringLiteral("ori_path");
const QString kFilePath = QStringLiteral("file_path");
const QString kExpired = QStringLiteral("expired");
const QString kZipPassword = QStringLiteral("zip_password");
const QString kFallbackFileName = QStringLiteral("file");

double secondsOf(const QJsonObject& payload, const QString& key) {
  const QVariant number = foundation::numberExistForKey(payload, key);
  return number.isValid() ? number.toDouble() / kMillisecondsPerSecond : 0.0;
}

// Whether a peer's file name may be kept as it is. It is what the account later saves under,
// so it is a bare name or nothing.
bool isBareFileName(const QString& name) {
  return !name.isEmpty() && !name.contains(QChar(0)) && !name.contains(QLatin1Char('/')) &&
         !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") && !name.contains(QLatin1String(".."));
}

// The file name kept for a received file: the payload's when it is a bare name, else its last
// component (or a fixed stand-in), so the row is still stored. The name itself is never logged.
QString safeFileName(const QJsonValue& value) {
  const QString name = value.isString() ? value.toString() : value.toVariant().toString();
  if (isBareFileName(name)) return name;
  DLogWarn("%s refused file name (%ld characters)", "decodeSuccess_handleFileMessageDeocdeSuccess",
           static_cast<long>(name.size()));
  QString last = name;
  last.remove(QChar(0));
  last = last.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
  return isBareFileName(last) ? last : kFallbackFileName;
}

}  // namespace

// ---- voice ----

void DNMRIMMessageReceiveServicer::decodeSuccess_handleVoiceMessageDeocdeSuccess(const RowPtr& row,
                                                                                 const QJsonObject& info,
                                                                                 database::Connection& db) {
  if (!row) return;
  const RowRecord record(row);
  if (!record.valid()) return;
  QJsonValue voiceKey = foundation::objectExistForKey(info, kVoiceKey);
  if (!record.scheduleFileKey(1).isEmpty()) voiceKey = record.scheduleFileKey(1);
  const QJsonValue voiceUrl = foundation::objectExistForKey(info, kVoiceUrl);
  if (voiceKey.isUndefined() && voiceUrl.isUndefined()) {
    DLogWarn(kUnknownFormatLog);
    deleteChat(row, db);
    return;
  }
  QJsonObject stored;
  if (!voiceKey.isUndefined()) {
    stored.insert(kVoiceKey, voiceKey);
  } else {
    stored.insert(kVoiceUrl, voiceUrl);
  }
  stored.insert(kVoicePath, QString(""));
  stored.insert(kVoiceDuration, secondsOf(info, kVoiceDuration));
  if (present(info, kZipPassword)) stored.insert(kZipPassword, info.value(kZipPassword));
  addForwardKeys(*this, row, info, stored, db);

  row->setText(MiscUtil::dictionaryToString(stored));
  row->sendStatus = kStatusPending;
  record.updateSendStatusAndText(db);
  // The download servicer fetches the audio from the storage hosts and hands the row back.
  const auto downloads = std::dynamic_pointer_cast<engine::DownloadFileRequests>(
      DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(userName()));
  if (downloads) {
    downloads->downloadVoiceByMessageModel(row, db);
  } else {
    DLogDebug("%s no download servicer for %@", "decodeSuccess_handleVoiceMessageDeocdeSuccess", userName());
  }
}

// ---- video ----

void DNMRIMMessageReceiveServicer::decodeSuccess_handleVideoMessageDeocdeSuccess(const RowPtr& row,
                                                                                 const QJsonObject& info,
                                                                                 database::Connection& db) {
  if (!row) return;
  const RowRecord record(row);
  if (!record.valid()) return;
  QJsonValue thumbKey = foundation::objectExistForKey(info, kThumbKey);
  QJsonValue videoKey = foundation::objectExistForKey(info, kVideoKey);
  if (!record.scheduleFileKey(1).isEmpty()) {
    thumbKey = record.scheduleFileKey(1);
    if (!record.scheduleFileKey(2).isEmpty()) videoKey = record.scheduleFileKey(2);
  }
  const QJsonValue previewUrl = foundation::objectExistForKey(info, kPreviewUrl);
  const QJsonValue videoUrl = foundation::objectExistForKey(info, kVideoUrl);
  QJsonObject stored;
  if (!thumbKey.isUndefined() && !videoKey.isUndefined()) {
    stored = {{kThumbKey, thumbKey}, {kThumbPath, QString("")}, {kVideoKey, videoKey}, {kVideoPath, QString("")}};
  } else if (!previewUrl.isUndefined() && !videoUrl.isUndefined()) {
    stored = {{kPreviewUrl, previewUrl}, {kThumbPath, QString("")}, {kVideoUrl, videoUrl}, {kVideoPath, QString("")}};
  } else {
    DLogWarn(kUnknownFormatLog);
    deleteChat(row, db);
    return;
  }
  stored.insert(kVideoDuration, secondsOf(info, kVideoDuration));
  stored.insert(kVideoSize, foundation::integerExistForKey(info, kVideoSize).value_or(0));
  if (present(info, kZipPassword)) stored.insert(kZipPassword, info.value(kZipPassword));
  addForwardKeys(*this, row, info, stored, db);
  if (info.value(kWidth).isDouble() && info.value(kHeight).isDouble()) {
    stored.insert(kWidth, info.value(kWidth));
    stored.insert(kHeight, info.value(kHeight));
  }
  row->setText(MiscUtil::dictionaryToString(stored));
  row->sendStatus = kStatusPending;
  downloadSuccess_receiveVideoThumbPhotoDownloadCompleteChat(row, db);
}

// ---- file ----

void DNMRIMMessageReceiveServicer::decodeSuccess_handleFileMessageDeocdeSuccess(const RowPtr& row,
                                                                                const QJsonObject& info,
                                                                                database::Connection& db) {
  if (!row) return;
  const RowRecord record(row);
  if (!record.valid()) return;
  QJsonValue fileKey = foundation::objectExistForKey(info, kFileKey);
  if (!record.scheduleFileKey(1).isEmpty()) fileKey = record.scheduleFileKey(1);
  const QJsonValue fileUrl = foundation::objectExistForKey(info, kFileUrl);
  const QJsonValue fileName = foundation::objectExistForKey(info, kFileName);
  const qint64 fileSize = foundation::integerExistForKey(info, kFileSize).value_or(0);
  if (fileSize == 0 || fileName.isUndefined() || (fileKey.isUndefined() && fileUrl.isUndefined())) {
    DLogWarn(kUnknownFormatLog);
    deleteChat(row, db);
    return;
  }
  QJsonObject stored;
  if (!fileKey.isUndefined()) {
    stored.insert(kFileKey, fileKey);
  } else {
    stored.insert(kFileUrl, fileUrl);
  }
  stored.insert(kFileName, safeFileName(fileName));
  stored.insert(kFileSize, fileSize);
  stored.insert(kOriPath, QString(""));
  stored.insert(kFilePath, QString(""));
  stored.insert(kExpired, 0);
  if (present(info, kZipPassword)) stored.insert(kZipPassword, info.value(kZipPassword));
  addForwardKeys(*this, row, info, stored, db);
  row->setText(MiscUtil::dictionaryToString(stored));
  decodeSuccess_finishReceivedRow(row, kStatusFileDone, kTypeFile, true, db);
}

// ---- finishing steps ----

void DNMRIMMessageReceiveServicer::decodeSuccess_finishReceivedRow(const RowPtr& row, int sendStatus, int notifyKind,
                                                                   bool notifyOnlyUnread, database::Connection& db) {
  if (!row) return;
  const RowRecord record(row);
  if (!record.valid()) return;
  if (!checkChatBeDelete(row, db)) {
    const GroupInfoPtr group = row->isGroup() ? getGroupInfoFromCacheOrDB(row->chatroomId, db) : nullptr;
    const QString ownName = ownNameWithNickname(userName(), group);
    const bool mine = !row->sender.isNull() && row->sender == ownName;

    row->sendStatus = sendStatus;
    row->show = 1;
    record.updateSendStatusAndTextAndShow(db);

    QString roomKey;
    if (row->isGroup()) {
      if (group) {
        group->updateLastMessageID(record.group, db);
        roomKey = group->getServerChatroomFormat();
      }
      if (!mine && record.noReadToDelete()) {
        row->readCount = readOnOtherDevice(userName(), *row, groupTopic(*row)) ? 1 : 0;
        if (row->readCount == 1) record.updateReadCount(db);
      }
    } else {
      if (!mine && record.noReadToDelete()) {
        row->readCount = readOnOtherDevice(userName(), *row, userTopic(*row)) ? 1 : 0;
        if (row->readCount == 1) record.updateReadCount(db);
      }
      if (const ChatRoomPtr room = getChatroomFromCacheOrDB(row->chatroomId, db)) {
        room->updateLastMessageID(record.chat, db);
      }
      roomKey = row->sender;
    }
    if (!mine && (!notifyOnlyUnread || row->readCount.value_or(0) == 0) && !roomKey.isEmpty()) {
      const auto note = notificationFor(*row, roomKey, notifyKind, QString(), userName());
      receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(note, db);
    }
    handOver(*this, row);
  }
  decodeSuccess_sendAckWithGlobalId(row->global_id, row->sender);
}
