/*
 * Carries a group media message from a stored row to delivery and ties the transfer hub to it.
 * install must run first, because it gives the hub the callbacks that lead an uploaded row back to
 * publish. publish checks the row, has seal encrypt its payload, and sends the envelope through
 * the signed-in account's web servicer. When the send is answered, finish reads the row again by
 * id and raises its status. Without a hub or a web servicer the row stays stored with the status
 * it had.
 */
#include "core/groupsending/GroupIMManagerMediaSupport.h"

#include "core/crypto/HashKey.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"

namespace {

// A row still unconfirmed this long after its time is re-checked (and no longer published).
constexpr double kExpireRecheckSeconds = 302;
constexpr int kUpdateNew = 0;

// Works on a fresh read, because the row may have changed or gone since it was sent. A missing
// status counts as 0. Example with finishAtMost -1 and finished 0, as for GIFs: a row at -1
// becomes 0, while a row at 0 or without a status is left alone.
void finish(qint64 chatId, double lifetime, int finishAtMost, int finished) {
  const GroupIMManager::GroupChatPtr stored = GroupChat::read(chatId);
  if (!stored || stored->sendStatus.value_or(0) > finishAtMost) return;
  stored->sendStatus = finished;
  stored->updateSendStatus();
  // Reached only when the status climbs, so a second callback for the same message does not push
  // the due date further out.
  stored->updateDuedateByAddingTimeInterval(lifetime);
  MessageHooks::pushMessageNeedUpdateInQueue(stored);
}

}  // namespace

// Each callback looks up the manager when it is called and just queues the work, so the hub is not
// held up by encryption or sending.
void GroupIMManager::install() {
  filetransfer::MediaPublisher publisher;
  publisher.sendPhotoMessageInfoByChat = [](const MediaRowPtr& row) { instance().sendPhotoMessageInfoByChat(row); };
  publisher.sendAlbumMediaMessageInfoByAlbumeMediaId = [](qint64 albumMediaId) {
    instance().sendAlbumMediaMessageInfoByAlbumeMediaId(albumMediaId);
  };
  publisher.sendVideoMessageInfoByChatID = [](qint64 chatId) { instance().sendVideoMessageInfoByChatID(chatId); };
  publisher.sendFileMessageInfoByChat = [](const MediaRowPtr& row) { instance().sendFileMessageInfoByChat(row); };
  filetransfer::DataTransferHandler::setGroupPublisher(publisher);
  installReprocessing();
}

namespace groupmedia {

// Looks the account up on each call instead of keeping the servicer, so a send after a change of
// account uses the new one. May return null; callers test it.
std::shared_ptr<DNMRIMWebServicer> loginWebServicer() {
  const QString account = LoginManager::instance().loginAccountName();
  const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
  if (!web) DLogWarn("group publishMessage no web servicer for %@", account);
  return web;
}

std::shared_ptr<filetransfer::DataTransferHandler> transferHub() {
  auto hub = filetransfer::DataTransferHandler::hubHandler();
  if (!hub) DLogWarn("group media send: no transfer hub");
  return hub;
}

// Accepts a null group. The last-message id is updated before the notification, so a listener that
// reads the group finds the new row already there.
void showNewRow(const GroupIMManager::GroupChatPtr& row, const GroupIMManager::GroupInfoPtr& group) {
  if (group) group->updateLastMessageID(row);
  MessageHooks::postMessageUpdateNotification(row, kUpdateNew);
}

void storePhotoRow(GroupIMManager& manager, const QJsonObject& info, std::optional<qint64> groupId) {
  const GroupIMManager::GroupInfoPtr group = manager.getGroupInfoFromCacheOrDB(groupId);
  const GroupIMManager::GroupChatPtr row =
      manager.createGroupChatWithMediaInfo(info, 0, GroupChat::kTypeImage, groupId, group);
  if (!row) return;
  showNewRow(row, group);
  if (auto hub = transferHub()) hub->uploadPhotoByMessageModel(row);
}

// Returns nothing for a missing group, a payload that cannot be written as text or an empty cipher
// text; publish then stops before building an envelope.
std::optional<Sealed> seal(GroupIMManager& manager, const QJsonObject& payload,
                           const GroupIMManager::GroupInfoPtr& group) {
  if (!group) return std::nullopt;
  const QString plain = MiscUtil::dictionaryToString(payload);
  if (plain.isNull()) return std::nullopt;
  Sealed sealed;
  // Made anew for each message and used in the encryption below, so exactly this value has to
  // travel in the envelope next to the cipher text.
  sealed.contentKey = GroupIMManager::createHashContentKey(LoginManager::instance().loginAccountName(), group->groupId);
  sealed.hashType = manager.getHashType(group);
  // Both codes use the same cipher and differ only in the key.
  sealed.hashContent = HashKey::encodeStr(plain, manager.getGroupEncryptKey(group), sealed.contentKey,
                                          GroupIMManager::kHashTypeTableKey);
  if (sealed.hashContent.isEmpty()) return std::nullopt;
  return sealed;
}

// The checks run from cheap to costly, and a return at any of them leaves the row's status
// untouched. Two of them delete the row: a group that no longer exists and, for kinds that ask for
// it, an incomplete envelope.
void publish(GroupIMManager& manager, const std::shared_ptr<MessageProtocol>& record, const MediaKind& kind) {
  const GroupIMManager::GroupChatPtr row = std::dynamic_pointer_cast<GroupChat>(record);
  if (!row) return;
  const bool rightKind = row->messageType == kind.kind;
  // Tested before the group so that a row of the wrong kind is not deleted on account of a missing
  // group. Kinds with kindFirst false accept that and are tested after the expiry check.
  if (kind.kindFirst && !rightKind) return;
  const GroupIMManager::GroupInfoPtr group = manager.getGroupInfoFromCacheOrDB(row->groupID());
  if (!group) {
    DLogWarn("group close");
    row->deleteRecord();
    return;
  }
  if (row->checkChatIsExpired()) return;
  if (!kind.kindFirst && !rightKind) return;
  if (kind.sendLog) {
    IMManager::instance().checkMessageExpired(row, kExpireRecheckSeconds);
    DLogInfo(kind.sendLog, row->receiver, row->receivedMemeber);
  }
  // Tests whether a gate is set, not its value, so a gate of 0 would count too. A row without a
  // status does not match any gate.
  if (kind.gate && row->sendStatus != kind.gate) return;

  const std::optional<QJsonObject> payload = kind.build(row->txtDict().value_or(QJsonObject()));
  if (!payload) return;
  const std::optional<Sealed> sealed = seal(manager, *payload, group);
  if (!sealed || row->receiver.isNull()) {
    if (kind.deleteWhenEnvelopeIncomplete) {
      DLogWarn("sendStickerMessageInfoByChat failed while preparing sendDict: %@",
               sealed ? QStringLiteral("receiver is missing") : QStringLiteral("hash_content is missing"));
      row->deleteRecord();
      MessageHooks::pushMessageNeedUpdateInQueue(row);
    }
    return;
  }
  QJsonObject envelope = manager.singleEnvelope(row, group, sealed->hashContent, sealed->hashType, sealed->contentKey,
                                                QString(), false, std::nullopt);
  // Inserted after singleEnvelope has filled the object, so these values replace whatever it put
  // under the same keys.
  envelope.insert(QStringLiteral("type"), kind.wireType);
  envelope.insert(QStringLiteral("from"), kind.from);
  const QString text = MiscUtil::dictionaryToString(envelope);
  if (text.isNull()) {
    if (kind.jsonFailLog) DLogWarn(kind.jsonFailLog);
    return;
  }
  const auto web = loginWebServicer();
  if (!web) return;
  // Plain values are copied for the callback, so it needs neither the row nor the group object
  // when the answer arrives.
  const qint64 chatId = row->chatId().value_or(0);
  const double lifetime = GroupIMManager::messageLifetime(*group);
  const int finishAtMost = kind.finishAtMost;
  const int finished = kind.finished;
  web->message_sendGroupMessageByJsonString(text, group, [chatId, lifetime, finishAtMost, finished](int) {
    finish(chatId, lifetime, finishAtMost, finished);
  });
}

}  // namespace groupmedia
