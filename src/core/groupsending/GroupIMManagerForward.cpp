// Forwarding media into a group, sending items kept in the safe box to a group, and GIFs by key.
// The source's files are stored on the service already, so a forward reuses its storage keys and
// uploads nothing; its local files are copies of its own, so deleting either message leaves the
// other's files.
#include <QJsonObject>

#include "core/database/MessageHooks.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/AlbumMedia.h"
#include "core/sending/ForwardFiles.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendMediaFiles.h"
#include "core/session/LoginManager.h"

namespace {

using forwardfiles::Member;
using CopyList = QList<PersistentIMManager::CopyEntry>;

constexpr int kAlbumRowStatus = 3;
constexpr int kSingleImageStatus = 2;
constexpr int kGifStatus = -1;
constexpr int kUpdateNew = 0;

const QString kGifKey = QStringLiteral("gif_key");

void copyFiles(const CopyList& copies) {
  if (!copies.isEmpty()) PersistentIMManager::instance().copyData(copies, nullptr);
}

void showAsLast(const GroupInfoPtr& group, const GroupChatPtr& row) {
  if (group) group->updateLastMessageID(row);
  MessageHooks::postMessageUpdateNotification(row, kUpdateNew);
}

// One single-item forward, on the immediate queue. A failed copy does not stop it: the row names
// the new files whether or not each was written.
void forwardOne(GroupIMManager& manager, Member member, std::optional<qint64> groupId, int sendStatus,
                const QJsonObject& mediaInfo, const QString& forwardFrom) {
  const GroupInfoPtr group = manager.getGroupInfoFromCacheOrDB(groupId);
  CopyList copies;
  QJsonObject info = forwardfiles::prepared(member, mediaInfo, copies);
  copyFiles(copies);
  forwardfiles::setForwardSource(info, forwardFrom);
  const GroupChatPtr row =
      manager.createGroupChatWithMediaInfo(info, sendStatus, forwardfiles::kindOf(member), groupId, group);
  if (!row || !row->chatId()) return;
  showAsLast(group, row);
  forwardfiles::publishMember(manager, member, *row->chatId());
}

}  // namespace

void GroupIMManager::sendImageTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                                           const QJsonObject& mediaInfo, const QString& forwardFrom) {
  immediateQueue_->async([this, groupId, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::Image, groupId, sendStatus, mediaInfo, forwardFrom);
  });
}

void GroupIMManager::sendVoiceTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                                           const QJsonObject& mediaInfo, const QString& forwardFrom) {
  immediateQueue_->async([this, groupId, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::Voice, groupId, sendStatus, mediaInfo, forwardFrom);
  });
}

void GroupIMManager::sendVideoTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                                           const QJsonObject& mediaInfo, const QString& forwardFrom) {
  immediateQueue_->async([this, groupId, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::Video, groupId, sendStatus, mediaInfo, forwardFrom);
  });
}

void GroupIMManager::sendFileTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                                          const QJsonObject& mediaInfo, const QString& forwardFrom) {
  immediateQueue_->async([this, groupId, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::File, groupId, sendStatus, mediaInfo, forwardFrom);
  });
}

void GroupIMManager::sendKeepImageTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                                               const QJsonObject& mediaInfo,
                                                               const QString& forwardFrom) {
  immediateQueue_->async([this, groupId, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::KeptImage, groupId, sendStatus, mediaInfo, forwardFrom);
  });
}

void GroupIMManager::sendKeepVoiceTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                                               const QJsonObject& mediaInfo,
                                                               const QString& forwardFrom) {
  immediateQueue_->async([this, groupId, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::KeptVoice, groupId, sendStatus, mediaInfo, forwardFrom);
  });
}

void GroupIMManager::sendKeepVideoTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                                               const QJsonObject& mediaInfo,
                                                               const QString& forwardFrom) {
  immediateQueue_->async([this, groupId, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::KeptVideo, groupId, sendStatus, mediaInfo, forwardFrom);
  });
}

void GroupIMManager::sendAlbumTypeMessageToReceiverGroupID(std::optional<qint64> groupId, int sendStatus,
                                                           const QList<QJsonObject>& mediaInfos,
                                                           const QString& forwardFrom) {
  immediateQueue_->async([this, groupId, sendStatus, mediaInfos, forwardFrom] {
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId);
    // One photo, or a group whose messages burn: single images (an album photo cannot burn).
    // Decided before copying, so no copies are left behind that no row names.
    if (mediaInfos.size() == 1 || readToDeleteSecondForGroup(group) != 0) {
      for (const QJsonObject& info : mediaInfos)
        forwardOne(*this, Member::Image, groupId, kSingleImageStatus, info, forwardFrom);
      return;
    }
    if (mediaInfos.isEmpty() || !groupId) return;

    CopyList copies;
    const QList<QJsonObject> infos = forwardfiles::preparedAlbum(mediaInfos, forwardFrom, copies);
    copyFiles(copies);

    const QString account = LoginManager::instance().loginAccountName();
    const QString albumId = sendmedia::newAlbumId(account);
    const QList<std::shared_ptr<AlbumMedia>> items =
        forwardfiles::storeAlbumPhotos(infos, static_cast<int>(*groupId), account, sendStatus, albumId, true,
                                       "group send: album photo %ld not stored");

    const GroupChatPtr albumRow =
        createGroupChatWithMediaInfo(QJsonObject(), kAlbumRowStatus, GroupChat::kTypeAlbum, groupId, group, true);
    if (!albumRow) return;
    albumRow->unique_id = albumId;
    records::inWriteQueue([&albumRow](database::Connection& db) { albumRow->updateUniqueId(db); });
    albumRow->medias = items;

    for (const auto& item : items) {
      if (item->albumMediaId) sendAlbumMediaMessageInfoByAlbumeMediaId(*item->albumMediaId);
    }
    showAsLast(group, albumRow);
  });
}

void GroupIMManager::sendGIF(const QString& gifKey, std::optional<qint64> groupId) {
  if (gifKey.isEmpty() || !groupId) return;
  immediateQueue_->async([this, gifKey, groupId] {
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId);
    const GroupChatPtr row =
        createGroupChatWithMediaInfo(QJsonObject{{kGifKey, gifKey}}, kGifStatus, GroupChat::kTypeGif, groupId, group);
    if (!row) return;
    showAsLast(group, row);
    sendGIFMessageInfoByChat(row);
  });
}
