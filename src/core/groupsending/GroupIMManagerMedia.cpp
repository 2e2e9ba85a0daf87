// Videos and files to groups, and the publish steps of voice, video and file messages once their
// media are in storage. Videos are converted to MP4 and uploaded by the transfer hub; files are
// copied under a new random bare name (the picked name is only ever stored as the display name)
// and uploaded. Voice messages reach groups only as forwarded or kept items.
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QUrl>

#include "core/crypto/HashKey.h"
#include "core/engine/IMManager.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/groupsending/GroupIMManagerMediaSupport.h"
#include "core/sending/SendMediaFiles.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using MediaFiles = DNMRMediaFileManager;

const char* const kJsonFail = "send photo info message to mqtt fail, reason: send dict json format fail";

// Adapts a builder that returns a plain object to PayloadBuilder, whose empty optional would make
// publish stop. Kinds built through it therefore do not drop out at the payload step, even when
// the stored dictionary is empty.
groupmedia::PayloadBuilder always(QJsonObject (*builder)(const QJsonObject&)) {
  return [builder](const QJsonObject& stored) { return std::optional<QJsonObject>(builder(stored)); };
}

// Describes voice for publish: a row goes out at send status 1, and delivery moves it to 2.
// kindFirst keeps its default, so a row of another kind is left before its group is even looked
// up.
groupmedia::MediaKind voiceKind() {
  groupmedia::MediaKind k;
  k.kind = GroupChat::kTypeVoice;
  k.wireType = foundation::kWireVoice;
  k.from = 1;
  k.gate = 1;
  k.finishAtMost = 1;
  k.finished = 2;
  k.sendLog = "send Group voice Chat %@ %@";
  k.jsonFailLog = kJsonFail;
  k.build = always(&IMManager::msgInfo_voiceMessageInfo);
  return k;
}

// Video waits for status 3, later than voice and files. Example: a row at 2 is passed over by
// publish; at 3 it is sent, and delivery moves it to 4. A repeated delivery callback then reads 4,
// which is above finishAtMost, and changes nothing.
groupmedia::MediaKind videoKind() {
  groupmedia::MediaKind k;
  k.kind = GroupChat::kTypeVideo;
  k.wireType = foundation::kTypeVideo;
  k.from = 1;
  k.gate = 3;
  k.finishAtMost = 3;
  k.finished = 4;
  k.sendLog = "send Group Video Chat %@ %@";
  k.jsonFailLog = kJsonFail;
  k.build = always(&IMManager::msgInfo_videoMessageInfo);
  return k;
}

// Files use the same steps as voice, 1 to 2, but the envelope carries from 0 instead of 1. Gate
// and finishAtMost belong together: a finishAtMost below the gate would leave sent rows
// unfinished.
groupmedia::MediaKind fileKind() {
  groupmedia::MediaKind k;
  k.kind = GroupChat::kTypeFile;
  k.wireType = foundation::kTypeFile;
  k.from = 0;
  k.gate = 1;
  k.finishAtMost = 1;
  k.finished = 2;
  k.sendLog = "send Group Video Chat %@ %@";
  k.jsonFailLog = kJsonFail;
  k.build = always(&IMManager::msgInfo_fileMessageInfo);
  return k;
}

}  // namespace

// Checks the file, writes the thumbnail, stores the row, shows it, then hands it to the hub. The
// row exists before the conversion starts, so the message is visible while the work is still
// running.
void GroupIMManager::sendVideo(const QUrl& videoURL, std::optional<qint64> groupId) {
  immediateQueue_->async([this, videoURL, groupId] {
    if (videoURL.isEmpty()) {
      DLogWarn("send vide path URl = nil");
      return;
    }
    if (!MediaFiles::checkFileExistByPath(videoURL.toLocalFile())) {
      DLogWarn("send vide path URl not exist");
      return;
    }
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId);
    const QString password = HashKey::createRandomAESKeyString();
    const auto thumb = sendmedia::writeVideoThumbnail(videoURL);
    // Stops before a row is created, so a video without a thumbnail leaves no message behind.
    if (!thumb) return;
    const GroupChatPtr row =
        createGroupChatWithMediaInfo(sendmedia::videoInfo(videoURL, thumb->first, thumb->second, password), 0,
                                     GroupChat::kTypeVideo, groupId, group);
    if (!row) return;
    // The group may be null here; showNewRow then skips the last-message update but still
    // announces the row.
    groupmedia::showNewRow(row, group);
    // Without a hub the stored row simply stays as it is; the send ends after the warning
    // transferHub has logged.
    if (auto hub = groupmedia::transferHub()) hub->convertVideoChatToMp4File(row);
  });
}

// The bytes serve as a check that there is content; what is sent is the file at pathUrl. The
// caller has to keep that file in place, because sendVideo reads it later on the immediate queue.
void GroupIMManager::sendVideoByData(const QByteArray& videoData, const QUrl& pathUrl, std::optional<qint64> groupId) {
  if (videoData.isEmpty() || pathUrl.isEmpty() || !groupId) {
    DLogWarn("send video data = nil OR pathUrl nil OR accountName nil");
    return;
  }
  sendVideo(pathUrl, groupId);
}

// Stores a private copy first and creates the row after that, so the row names a file that has
// been written. A failure to find, open or copy the source ends the send with a log line and no
// row.
void GroupIMManager::sendFile(const QUrl& fileURL, std::optional<qint64> groupId) {
  immediateQueue_->async([this, fileURL, groupId] {
    if (fileURL.isEmpty()) {
      DLogWarn("send File path URL = nil");
      return;
    }
    const QString oriPath = fileURL.toLocalFile();
    if (!MediaFiles::checkFileExistByPath(oriPath)) {
      DLogWarn("send File path URL not exist");
      return;
    }
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId);
    // Taken from the picked path before the copy gets its random name; after that the display name
    // could not be recovered from the stored file.
    const QString fileName = QFileInfo(oriPath).fileName();
    DLogInfo("Group Send File ori fileName %@", fileName);
    QFile source(oriPath);
    if (!source.open(QIODevice::ReadOnly)) {
      DLogWarn("%s url to data nil", "sendFile");
      return;
    }
    // Reads the whole file into memory, so a send needs as much memory as the file is large.
    const QByteArray data = source.readAll();
    source.close();

    const QString name = MediaFiles::createRadonFileName();
    const QString password = HashKey::createRandomAESKeyString();
    if (!sendmedia::saveMediaFile(data, name)) {
      DLogError("send file save error: %@", QStringLiteral("Unable to save file"));
      return;
    }
    // file_path holds the bare random name, while ori_path keeps the full picked path. The size is
    // measured on the picked file, not on the copy. The password is a new one for each send.
    const QJsonObject info{{"ori_path", oriPath},   {"file_key", ""},
                           {"file_path", name},     {"file_size", qint64(MediaFiles::fileSizrFromPath(oriPath))},
                           {"file_name", fileName}, {"zip_password", password}};
    const GroupChatPtr row = createGroupChatWithMediaInfo(info, 0, GroupChat::kTypeFile, groupId, group);
    if (!row) return;
    groupmedia::showNewRow(row, group);
    // Comes last because the upload works from the stored row; publishing follows through the
    // callback that install registers.
    if (auto hub = groupmedia::transferHub()) hub->uploadFileByMessageModel(row);
  });
}

void GroupIMManager::sendVoice(const QString& /*fileName*/, double /*voiceRecorderTime*/,
                               std::optional<qint64> groupId) {
  immediateQueue_->async([this, groupId] {
    getGroupInfoFromCacheOrDB(groupId);
    DLogInfo("group send voice: recording voice messages for groups is not done yet");
  });
}

// Reads the row on the internal queue, right before publishing, so the gate is tested against the
// current status. A row that no longer exists reads as null, and publish returns without sending.
void GroupIMManager::sendVoiceMessageInfoByChatID(qint64 chatId) {
  internalQueue_->async([this, chatId] { groupmedia::publish(*this, GroupChat::read(chatId), voiceKind()); });
}

// Registered with the transfer handler by install. It gets an id instead of a row, so the status
// the gate tests is the one in the database.
void GroupIMManager::sendVideoMessageInfoByChatID(qint64 chatId) {
  internalQueue_->async([this, chatId] { groupmedia::publish(*this, GroupChat::read(chatId), videoKind()); });
}

// Uses the caller's row object without reading it again, so its send status must already stand at
// the gate value when the queue gets to it.
void GroupIMManager::sendFileMessageInfoByChat(const MediaRowPtr& row) {
  internalQueue_->async([this, row] { groupmedia::publish(*this, row, fileKind()); });
}

void GroupIMManager::sendFileMessageInfoByChatID(qint64 chatId) {
  // Read on the internal queue: the caller may be the interface's thread.
  internalQueue_->async([this, chatId] { groupmedia::publish(*this, GroupChat::read(chatId), fileKind()); });
}
