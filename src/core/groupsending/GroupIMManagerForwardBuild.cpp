// The forward builders of group sending: when messages are forwarded to several chats, each chosen
// group's rows are built here first (stored, with their own file copies, shown) and then published
// together by the batch publishing. They run on the caller's queue.
#include <QJsonObject>

#include "core/database/MessageHooks.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/AlbumMedia.h"
#include "core/sending/ForwardFiles.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"

namespace {

const QString kMsg = QStringLiteral("msg");

using foundation::kTypeImage;
using foundation::kTypeReaction;
using foundation::kTypeText;

constexpr int kAlbumItemStatus = 0;
constexpr int kAlbumRowStatus = 3;
constexpr int kUpdateNew = 0;

using CopyList = QList<PersistentIMManager::CopyEntry>;

void copyFiles(const CopyList& copies) {
  if (!copies.isEmpty()) PersistentIMManager::instance().copyData(copies, nullptr);
}

}  // namespace

GroupIMManager::GroupChatPtr GroupIMManager::createMessage(const QString& text, std::optional<qint64> groupId,
                                                           int messageType, const std::optional<QJsonObject>& mediaInfo,
                                                           const std::optional<QJsonObject>& extraInfo,
                                                           int /*contactIndex*/) {
  const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId);
  if (messageType == kTypeText && !text.isNull()) {
    QJsonObject payload = extraInfo.value_or(QJsonObject());
    payload.insert(kMsg, text);
    const GroupChatPtr row =
        createGroupChatWithMediaInfo(payload, forwardfiles::builtStatus(kTypeText), kTypeText, groupId, group);
    if (!row) return nullptr;
    if (group) group->updateLastMessageID(row);
    MessageHooks::postMessageUpdateNotification(row, kUpdateNew);
    return row;
  }

  // The forwarding passes no media info for kinds it cannot forward: nothing to store.
  if (!mediaInfo) return nullptr;
  QJsonObject payload = forwardfiles::builtPayload(*mediaInfo, extraInfo);
  CopyList copies;
  if (!forwardfiles::prepareBuilt(messageType, payload, copies)) return nullptr;
  copyFiles(copies);

  const GroupChatPtr row =
      createGroupChatWithMediaInfo(payload, forwardfiles::builtStatus(messageType), messageType, groupId, group);
  if (!row) return nullptr;
  // A reaction is not a message of the conversation; a pin is shown but is no last message.
  if (messageType == kTypeReaction) return row;
  if (messageType != GroupChat::kTypePin && group) group->updateLastMessageID(row);
  MessageHooks::postMessageUpdateNotification(row, kUpdateNew);
  return row;
}

std::shared_ptr<AlbumMedia> GroupIMManager::createAlbumMessage(const QString& /*text*/, std::optional<qint64> groupId,
                                                               int messageType,
                                                               const std::optional<QJsonObject>& mediaInfo,
                                                               const std::optional<QJsonObject>& extraInfo,
                                                               int contactIndex) {
  if (!mediaInfo) DLogWarn("createAlbumMessage oriMediaInfo nil");
  if (messageType != kTypeImage) DLogWarn("createAlbumMessage msgType != CHAT_MSG_TYPE_IMG");
  if (!groupId) return nullptr;
  const QJsonObject source = mediaInfo.value_or(QJsonObject());

  CopyList copies;
  const forwardfiles::BuiltAlbumPhoto built = forwardfiles::builtAlbumPhoto(source, extraInfo, contactIndex, copies);
  copyFiles(copies);
  const QString& albumId = built.albumId;

  const std::shared_ptr<AlbumMedia> item = AlbumMedia::createMedia(
      built.payload, kTypeImage, static_cast<int>(*groupId), LoginManager::instance().loginAccountName(),
      kAlbumItemStatus, albumId, built.albumIndex, true);
  item->show = 1;
  item->readCount = 1;
  bool stored = false;
  GroupChatPtr albumRow;
  records::inWriteQueue([&](database::Connection& db) {
    stored = item->createWithDB(db);
    albumRow = GroupChat::readByUniqueID(albumId, 1, db);
  });
  if (!stored) {
    DLogWarn("group send: forwarded album photo not stored for group %lld", *groupId);
    return nullptr;
  }

  if (!albumRow) {
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId);
    albumRow = createGroupChatWithMediaInfo(QJsonObject(), kAlbumRowStatus, GroupChat::kTypeAlbum, groupId, group);
    if (albumRow) {
      albumRow->unique_id = albumId;
      records::inWriteQueue([&albumRow](database::Connection& db) { albumRow->updateUniqueId(db); });
      if (group) group->updateLastMessageID(albumRow);
      MessageHooks::postMessageUpdateNotification(albumRow, kUpdateNew);
    }
  }
  MessageHooks::postMessageUpdateNotification(item, kUpdateNew);
  return item;
}
