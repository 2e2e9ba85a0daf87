// Batch publishing to a group: forwarded rows and album photos encrypted with one key choice and
// sent in one request. The engine calls the completion when the request ended and again for each
// delivered row; a row is finished only once the service reported it delivered (its global id is
// stored), so a row the service never took stays pending for the resend paths.
#include <QJsonObject>
#include <QVariantMap>
#include <algorithm>
#include <atomic>

#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"

namespace {

constexpr char kSendEmpty[] = "send groupChats empty";
constexpr char kNoGroup[] = "no groupIngo";
// Our own reasons for a batch that could not go out.
constexpr char kNothingToSend[] = "send groupChats nothing to send";
constexpr char kNoWebServicer[] = "send groupChats no web servicer";
constexpr char kRequestFailed[] = "send groupChats request failed";
constexpr char kSuccess[] = "success";

using foundation::kWireImage;
using foundation::kWireVoice;

constexpr qint64 kAnonymousGroup = 1;
constexpr double kConferenceLifetimeLimit = 600;
constexpr int kAlbumItemSentBound = 2;
constexpr int kAlbumItemSent = 3;

QString loginName() {
  return LoginManager::instance().loginAccountName();
}

std::optional<qint64> groupIdOf(const GroupIMManager::MediaRowPtr& first) {
  if (const auto row = std::dynamic_pointer_cast<GroupChat>(first)) return row->groupID();
  if (const auto item = std::dynamic_pointer_cast<AlbumMedia>(first)) {
    if (item->chatroomId) return *item->chatroomId;
  }
  return std::nullopt;
}

// The payload of a row: media kinds as their payload builders give them, the rest pre-processed.
QString batchPayload(GroupIMManager& manager, const GroupChatPtr& row) {
  const QJsonObject stored = row->txtDict().value_or(QJsonObject());
  switch (row->messageType.value_or(-1)) {
    case GroupChat::kTypeVideo:
      return MiscUtil::dictionaryToString(IMManager::msgInfo_videoMessageInfo(stored));
    case GroupChat::kTypeVoice:
      return MiscUtil::dictionaryToString(IMManager::msgInfo_voiceMessageInfo(stored));
    case GroupChat::kTypeFile:
      return MiscUtil::dictionaryToString(IMManager::msgInfo_fileMessageInfo(stored));
    default:
      return manager.messageSendPreProcess(row);
  }
}

// The single envelope with the batch's differences: media wire types, "from" 0, the read-to-delete
// time of every kind, no mentions and no edit keys.
QJsonObject batchRowEnvelope(GroupIMManager& manager, const GroupChatPtr& row, const GroupInfoPtr& group,
                             const QString& cipherText, int hashType, const QString& contentKey) {
  QJsonObject envelope =
      manager.singleEnvelope(row, group, cipherText, hashType, contentKey, QString(), false, std::nullopt);
  int wireType = row->messageType.value_or(0);
  if (wireType == GroupChat::kTypeImage)
    wireType = kWireImage;
  else if (wireType == GroupChat::kTypeVoice)
    wireType = kWireVoice;
  envelope.insert(QStringLiteral("type"), wireType);
  envelope.insert(QStringLiteral("from"), 0);
  envelope.insert(QStringLiteral("read_to_delete_millisecond"),
                  static_cast<double>(row->readToDeleteTime.value_or(0)) * 1000.0);
  return envelope;
}

QJsonObject batchAlbumEnvelope(const AlbumMedia& item, const GroupInfo& group, const QString& cipherText, int hashType,
                               const QString& contentKey) {
  LoginManager& login = LoginManager::instance();
  const int kind = item.messageType.value_or(0);
  QJsonObject envelope;
  envelope.insert(QStringLiteral("type"), kind == AlbumMedia::kTypeImage ? kWireImage : kind);
  envelope.insert(QStringLiteral("id"), item.chatId().value_or(0));
  envelope.insert(QStringLiteral("time"), MiscUtil::msStringFromDate(item.time.value_or(0)));
  envelope.insert(QStringLiteral("hash_content"), cipherText);
  envelope.insert(QStringLiteral("hash_type"), hashType);
  envelope.insert(QStringLiteral("hash_id"), group.keyVer.value_or(0));
  envelope.insert(QStringLiteral("hash_content_key"), contentKey);
  envelope.insert(QStringLiteral("from"), 0);
  envelope.insert(QStringLiteral("send_time"),
                  MiscUtil::msStringFromDate(platform::NetworkClock::sharedNetworkClock().now()));
  envelope.insert(QStringLiteral("uuid"), login.loginUUID());
  envelope.insert(QStringLiteral("duplicate_check_mode"), 1);
  if (group.type == kAnonymousGroup) {
    envelope.insert(QStringLiteral("user_id"), group.anonymous_name);
    envelope.insert(QStringLiteral("receiver"), QStringLiteral("*"));
  } else {
    const QString account = login.loginAccountName();
    const QString displayName = login.loginDisplayName();
    envelope.insert(QStringLiteral("user_id"), account);
    envelope.insert(QStringLiteral("receiver"), QStringLiteral("*"));
    envelope.insert(QStringLiteral("display_name"), displayName.isEmpty() ? account : displayName);
  }
  return envelope;
}

// Whether the row is one of ours still short of its finished status, its global id aside.
bool pendingApartFromDelivery(const GroupChat& row) {
  const GroupChatPtr probe = row.copy();
  probe->global_id.reset();
  return probe->checkIsSending();
}

// One pass of the completion over a row: finished once the service reported it delivered.
void finishBatchRow(const GroupChatPtr& passed, const GroupInfoPtr& group) {
  const GroupChatPtr row = GroupChat::read(passed->chatId().value_or(0));
  if (!row || !row->global_id || !pendingApartFromDelivery(*row)) return;
  row->sendStatus = GroupIMManager::getSendStatusFinishSending(row);
  row->updateSendStatus();
  const GroupInfoPtr current = GroupInfo::readByGroupID(group->groupId);
  double interval = GroupIMManager::messageLifetime(current ? *current : *group);
  if (row->messageType == GroupChat::kTypeConference) interval = std::min(interval, kConferenceLifetimeLimit);
  row->updateDuedateByAddingTimeInterval(interval);
  MessageHooks::pushMessageNeedUpdateInQueue(row);
}

// One pass over an album photo; the album row follows its photos' server time.
void finishBatchAlbumItem(const std::shared_ptr<AlbumMedia>& passed) {
  const auto item = AlbumMedia::read(passed->chatId().value_or(0));
  if (!item || item->sender != loginName()) return;
  DLogInfo("publish groupChats to messagebox server completed %d", item->chatId().value_or(0));
  if (!item->global_id) return;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(loginName());
  if (!queue) return;
  bool changed = false;
  queue->inDatabase([&](database::Connection& db) {
    if (item->sendStatus.value_or(0) <= kAlbumItemSentBound) {
      item->sendStatus = kAlbumItemSent;
      item->updateSendStatus(db);
      changed = true;
    }
    const GroupChatPtr album = GroupChat::readByUniqueID(item->album_id, 1, db);
    if (album && album->messageType == GroupChat::kTypeAlbum && item->server_time &&
        (!album->server_time || *album->server_time < *item->server_time)) {
      album->server_time = item->server_time;
      album->updateServerTimeWithDB(db);
    }
  });
  if (changed) MessageHooks::pushMessageNeedUpdateInQueue(item);
}

}  // namespace

void GroupIMManager::publishChatsToServer(const QList<MediaRowPtr>& rows, bool /*notify*/, BatchCompletion completion) {
  DLogInfo("%s", "publishChatsToServer");
  const auto report = [completion](bool success, const char* text) {
    if (completion) completion(success, QString::fromLatin1(text));
  };
  if (rows.isEmpty()) {
    DLogWarn("%s", kSendEmpty);
    report(false, kSendEmpty);
    return;
  }
  const QList<MediaRowPtr> batch = rows;
  internalQueue_->async([this, batch, report] {
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupIdOf(batch.first()));
    if (!group) {
      DLogWarn("%s", kNoGroup);
      report(false, kNoGroup);
      return;
    }
    const QString account = loginName();
    const int hashType = getHashType(group);
    const QString contentKey = createHashContentKey(account, group->groupId);
    const QString key = getGroupEncryptKey(group);

    QVariantList items;
    for (const MediaRowPtr& element : batch) {
      if (!element) {
        DLogWarn("groupChat is nil");
        break;
      }
      if (const auto row = std::dynamic_pointer_cast<GroupChat>(element)) {
        if (row->checkChatIsExpired()) break;
        const QString payload = batchPayload(*this, row);
        // Both codes use the same cipher and differ only in the key.
        const QString cipherText =
            payload.isNull() ? QString() : HashKey::encodeStr(payload, key, contentKey, kHashTypeTableKey);
        if (cipherText.isEmpty()) continue;
        DLogInfo("send Group Chat %@ %@", row->receiver, row->receivedMemeber);
        const QString text =
            MiscUtil::dictionaryToString(batchRowEnvelope(*this, row, group, cipherText, hashType, contentKey));
        if (text.isNull()) break;
        items.append(QVariantMap{{QStringLiteral("JSONString"), text}, {QStringLiteral("AlbumMedia"), false}});
      } else if (const auto item = std::dynamic_pointer_cast<AlbumMedia>(element)) {
        const QString cipherText = HashKey::encodeStr(item->text(), key, contentKey, kHashTypeTableKey);
        if (cipherText.isEmpty()) continue;
        const QString text =
            MiscUtil::dictionaryToString(batchAlbumEnvelope(*item, *group, cipherText, hashType, contentKey));
        if (text.isNull()) break;
        items.append(QVariantMap{{QStringLiteral("JSONString"), text}, {QStringLiteral("AlbumMedia"), true}});
      }
    }
    // The engine would not call back for an empty request.
    if (items.isEmpty()) {
      DLogWarn("%s", kNothingToSend);
      report(false, kNothingToSend);
      return;
    }
    const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
    if (!web) {
      DLogWarn("group publishMessage no web servicer for %@", account);
      report(false, kNoWebServicer);
      return;
    }
    // The first call reports the request; deliveries come only after a successful one.
    auto requestReported = std::make_shared<std::atomic<bool>>(false);
    web->message_sendGroupMessages(items, group, [batch, group, report, requestReported](int code) {
      const bool isRequestResult = !requestReported->exchange(true);
      if (isRequestResult && code == 0) {
        DLogWarn("%s", kRequestFailed);
        report(false, kRequestFailed);
        return;
      }
      for (const MediaRowPtr& element : batch) {
        if (const auto row = std::dynamic_pointer_cast<GroupChat>(element))
          finishBatchRow(row, group);
        else if (const auto item = std::dynamic_pointer_cast<AlbumMedia>(element))
          finishBatchAlbumItem(item);
      }
      report(true, kSuccess);
    });
  });
}
