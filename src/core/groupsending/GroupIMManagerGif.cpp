// GIFs to groups: an animated picture goes out as an image message carrying its GIF file beside
// the still pictures (uploaded, then published by the image publish step); a GIF message names a
// stored GIF by its key only and is published at once.
#include <QImage>
#include <QJsonObject>

#include "core/crypto/HashKey.h"
#include "core/engine/IMManager.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/groups/GroupChat.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/groupsending/GroupIMManagerMediaSupport.h"
#include "core/sending/SendMediaFiles.h"

void GroupIMManager::sendGIFPhoto(const QImage& image, const QByteArray& gifData, const QString& msg,
                                  std::optional<qint64> groupId) {
  if (gifData.isEmpty() || gifData.size() > kMaxGifDataLength) {
    sendPhoto(image, groupId, msg);
    return;
  }
  immediateQueue_->async([this, image, gifData, msg, groupId] {
    const QString password = HashKey::createRandomAESKeyString();
    QJsonObject info = sendmedia::writeGifPhotoFiles(image, gifData);
    if (!msg.isEmpty()) info.insert("msg", msg);
    info.insert("zip_password", password);
    groupmedia::storePhotoRow(*this, info, groupId);
  });
}

void GroupIMManager::sendGIFMessageInfoByChat(const MediaRowPtr& row) {
  groupmedia::MediaKind kind;
  kind.kind = GroupChat::kTypeGif;
  kind.wireType = 7;
  kind.from = 0;
  kind.finishAtMost = -1;
  kind.finished = 0;
  kind.kindFirst = false;
  kind.build = [](const QJsonObject& stored) { return std::optional(IMManager::msgInfo_gifMessageInfo(stored)); };
  internalQueue_->async([this, row, kind] { groupmedia::publish(*this, row, kind); });
}
