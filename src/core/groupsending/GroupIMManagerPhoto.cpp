// Photos to groups: single photos, picked media batches (one message per item, or albums of at
// most ten photos sharing one album row of kind 9 and one zip password), the publish step of image
// rows and of album photos, and the resend of one album photo. The batch decision runs on the
// immediate queue too, so the interface's thread never waits for the database, and singles,
// albums and the rest of a long batch keep the picked order.
#include <QImage>
#include <QJsonObject>

#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/filetransfer/MediaUploadObject.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/groupsending/GroupIMManagerMediaSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendAlbum.h"
#include "core/sending/SendMediaFiles.h"
#include "core/session/LoginManager.h"

namespace {

using filetransfer::MediaUploadObjectPtr;

constexpr qint64 kAnonymousGroup = 1;
// Albums are stored by the shared album code, which holds the one-to-one limits.
static_assert(GroupIMManager::kMaxAlbumItems == PersistentIMManager::kMaxAlbumItems &&
              GroupIMManager::kMaxGifDataLength == PersistentIMManager::kMaxGifDataLength);
constexpr double kExpireRecheckSeconds = 302;
const char* const kPhotoJsonFail = "send photo info message to mqtt fail, reason: send dict json format fail";

std::shared_ptr<database::DatabaseQueue> loginQueue() {
  const QString account = LoginManager::instance().loginAccountName();
  if (account.isEmpty()) return nullptr;
  return DataBaseManager::instance().getDBQueueWithAccountName(account);
}

bool inLoginDatabase(const std::function<void(database::Connection&)>& block) {
  const auto queue = loginQueue();
  return queue && queue->inDatabase(block);
}

groupmedia::MediaKind photoKind() {
  groupmedia::MediaKind k;
  k.kind = GroupChat::kTypeImage;
  k.wireType = foundation::kWireImage;
  k.from = 1;
  k.gate = 2;
  k.finishAtMost = 2;
  k.finished = 3;
  k.sendLog = "send Group Photo Chat %@ %@";
  k.jsonFailLog = kPhotoJsonFail;
  k.build = [](const QJsonObject& stored) { return std::optional(IMManager::msgInfo_photoMessageInfo(stored)); };
  return k;
}

// The delivery of an album photo: the photo climbs, the album row gets its due date and follows.
void finishAlbumMedia(qint64 albumMediaId, double lifetime) {
  const auto queue = loginQueue();
  if (!queue) return;
  sendalbum::finishAlbumMedia<GroupChat>(*queue, albumMediaId, 3, [lifetime] { return lifetime; });
}

}  // namespace

void GroupIMManager::sendPhoto(const QImage& image, std::optional<qint64> groupId, const QString& msg) {
  if (image.isNull()) return;
  immediateQueue_->async([this, image, groupId, msg] {
    const QString password = HashKey::createRandomAESKeyString();
    QJsonObject info = sendmedia::writePhotoFiles(image);
    if (!msg.isEmpty()) info.insert("msg", msg);
    info.insert("zip_password", password);
    groupmedia::storePhotoRow(*this, info, groupId);
  });
}

void GroupIMManager::sendMediaObjects(const QList<MediaUploadObjectPtr>& objects, std::optional<qint64> groupId,
                                      bool unGroupSend) {
  if (objects.isEmpty()) return;
  immediateQueue_->async([this, objects, groupId, unGroupSend] {
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId);
    if (sendalbum::goesSingly(objects, unGroupSend, readToDeleteSecondForGroup(group) != 0)) {
      sendalbum::sendEachAlone(*this, objects, groupId);
      return;
    }

    const QString account = LoginManager::instance().loginAccountName();
    QString sender = account;
    if (group && group->type == kAnonymousGroup) {
      // Without a nickname the batch is dropped before anything is written.
      if (group->anonymous_name.isEmpty()) return;
      sender = group->anonymous_name;
    }
    const QString albumId = sendmedia::newAlbumId(account);
    const QString password = HashKey::createRandomAESKeyString();
    const std::optional<sendalbum::StoredItems> stored =
        sendalbum::storeItems(objects, static_cast<int>(groupId.value_or(0)), sender, albumId, password, true,
                              [&](const filetransfer::MediaUploadObject& video) {
                                sendVideoByData(video.videoData, video.videoPathURL, groupId);
                              });
    if (!stored) return;
    const QList<std::shared_ptr<AlbumMedia>>& items = stored->items;
    if (!items.isEmpty()) {
      const GroupChatPtr album =
          createGroupChatWithMediaInfo(QJsonObject(), 3, GroupChat::kTypeAlbum, groupId, group, true);
      if (!album) return;
      album->unique_id = albumId;
      inLoginDatabase([&](database::Connection& db) { album->updateUniqueId(db); });
      album->medias = items;
      if (auto hub = groupmedia::transferHub()) {
        for (const auto& item : items) hub->uploadPhotoByMessageModel(item);
      }
      groupmedia::showNewRow(album, group);
    }

    // More than ten photos: the rest is decided anew, behind this task.
    if (stored->handled < objects.size()) sendMediaObjects(objects.mid(stored->handled), groupId, unGroupSend);
  });
}

void GroupIMManager::sendPhotoMessageInfoByChat(const MediaRowPtr& row) {
  internalQueue_->async([this, row] { groupmedia::publish(*this, row, photoKind()); });
}

void GroupIMManager::sendPhotoMessageInfoByChatID(qint64 chatId) {
  // Read on the internal queue: the caller may be the interface's thread.
  internalQueue_->async([this, chatId] { groupmedia::publish(*this, GroupChat::read(chatId), photoKind()); });
}

void GroupIMManager::sendAlbumMediaMessageInfoByAlbumeMediaId(qint64 albumMediaId) {
  internalQueue_->async([this, albumMediaId] {
    const auto queue = loginQueue();
    if (!queue) return;
    AlbumMediaPtr item;
    GroupInfoPtr group;
    GroupChatPtr album;
    queue->inDatabase([&](database::Connection& db) {
      item = AlbumMedia::read(albumMediaId, db);
      if (!item || !item->isGroup()) return;
      const std::optional<qint64> roomId =
          item->chatroomId ? std::optional<qint64>(*item->chatroomId) : std::optional<qint64>();
      group = GroupInfo::readByGroupID(roomId, db);
      album = GroupChat::readByUniqueID(item->album_id, 1, db);
    });
    if (!item || !item->isGroup() || !group || !album) return;
    if (item->checkChatIsExpired()) return;
    IMManager::instance().checkMessageExpired(item, kExpireRecheckSeconds);
    if (item->messageType != GroupChat::kTypeImage || item->sendStatus != 2) return;

    QJsonObject payload = IMManager::msgInfo_photoMessageInfo(item->txtDict().value_or(QJsonObject()));
    payload.insert(QStringLiteral("album_id"), item->album_id);
    if (item->album_index) payload.insert(QStringLiteral("album_index"), *item->album_index);
    const std::optional<groupmedia::Sealed> sealed = groupmedia::seal(*this, payload, group);
    if (!sealed) return;
    // The album row's envelope, speaking for the photo.
    QJsonObject envelope = singleEnvelope(album, group, sealed->hashContent, sealed->hashType, sealed->contentKey,
                                          QStringLiteral("*"), false, std::nullopt);
    envelope.insert(QStringLiteral("type"), foundation::kWireImage);
    envelope.insert(QStringLiteral("from"), 1);
    envelope.insert(QStringLiteral("id"), albumMediaId);
    envelope.insert(QStringLiteral("time"), MiscUtil::msStringFromDate(item->time.value_or(0)));
    envelope.insert(QStringLiteral("read_to_delete_millisecond"), 0);
    envelope.remove(QStringLiteral("duplicate_check_mode"));
    const QString text = MiscUtil::dictionaryToString(envelope);
    if (text.isNull()) {
      DLogWarn(kPhotoJsonFail);
      return;
    }
    const auto web = groupmedia::loginWebServicer();
    if (!web) return;
    const double lifetime = messageLifetime(*group);
    web->message_sendGroupMessageByJsonString(
        text, group, true, [albumMediaId, lifetime](int) { finishAlbumMedia(albumMediaId, lifetime); });
  });
}

void GroupIMManager::userResendAlbumMedia(const std::shared_ptr<AlbumMedia>& media, const GroupInfoPtr& group) {
  internalQueue_->async([this, media, group] {
    if (!media || !group) return;
    // Read before hiding: hiding empties the photo's text.
    const std::optional<QJsonObject> mediaInfo = media->txtDict();
    if (!mediaInfo) return;
    inLoginDatabase([&](database::Connection& db) {
      media->hideNoNotifyNoDeleteFileWithDB(db);
      media->checkAllMediaIsAllDelete(db);
    });
    MessageHooks::pushMessageNeedUpdateInQueue(media);

    const GroupChatPtr row = createGroupChatWithMediaInfo(*mediaInfo, 0, GroupChat::kTypeImage, group->groupId, group);
    if (!row) return;
    groupmedia::showNewRow(row, group);
    if (auto hub = groupmedia::transferHub()) hub->uploadPhotoByMessageModel(row);
  });
}
