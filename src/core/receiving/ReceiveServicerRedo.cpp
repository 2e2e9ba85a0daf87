// Retry passes: rows still waiting for their key go through decoding again, each pass under a
// batch id of its own, and received voice rows whose file is missing get their download restarted
// (unless their archive was refused for its size).
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/IMManager.h"
#include "core/engine/ReceivingSeams.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Numbers.h"

namespace {

// Rows sent before the account's default key pair existed (or before this moment, 2021-11-29
// 07:41:19 UTC, when the creation time is unknown) cannot have a key to ask for.
constexpr qint64 kDefaultKeyCutOff = 1638171679;

QString newSn() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

qint64 keyCutOff(const QString& accountName) {
  const QVariant created = AccountPreferenceManager::instance().getDefaultKeyCreateDateByAccountName(accountName);
  const qint64 seconds = platform::checkedInt64(created).value_or(0) / 1000;
  return seconds == 0 ? kDefaultKeyCutOff : seconds;
}

// Whether the row's audio was refused for unpacking beyond its cap: fetching it again would only
// be refused again, at every start.
bool voiceRefused(const MessageProtocol& row) {
  const QJsonValue mark = row.txtDict()
                              .value_or(QJsonObject())
                              .value(QLatin1String(filetransfer::DNMRIMDownloadFileServicer::kVoiceRefusedKey));
  return mark.isDouble() && mark.toInt() == 1;
}

// Restarts the voice downloads through the account's download servicer; one line when there is none.
template <typename Row>
void restartVoiceDownloads(const QString& accountName, const QList<std::shared_ptr<Row>>& rows,
                           database::Connection& db) {
  if (rows.isEmpty()) return;
  const auto downloads = std::dynamic_pointer_cast<engine::DownloadFileRequests>(
      DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(accountName));
  if (!downloads) {
    DLogDebug("redo voice download skipped, no download servicer for %@", accountName);
    return;
  }
  for (const auto& row : rows) {
    if (voiceRefused(*row)) continue;
    downloads->downloadVoiceByMessageModel(row, db);
  }
}

std::shared_ptr<database::DatabaseQueue> queueOf(const QString& accountName) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName);
  if (!queue) DLogDebug("redo skipped, no database for %@", accountName);
  return queue;
}

}  // namespace

void DNMRIMMessageReceiveServicer::redoMessageReceive() {
  asyncOnInternalQueue([](DNMRIMMessageReceiveServicer& servicer) {
    servicer.redo1v1Message();
    servicer.redoGroupMessage();
  });
}

void DNMRIMMessageReceiveServicer::redo1v1Message() {
  const QString account = userName();
  const auto queue = queueOf(account);
  if (!queue) return;
  // Its rows are announced once the unit committed: the chat list's reads then see them.
  IMManager::inAnnouncedTransaction(*queue, [&](database::Connection& db, bool&) {
    const QList<ChatPtr> voices = Chat::unDownloadVoiceMessagesWithDB(db);
    const QList<ChatPtr> rows = Chat::unDecodeMessagesWithDB(db);
    DLogDebug("redo1v1Message unDecodeMessages count:%lu, unDownloadVoiceMessages count:%lu",
              static_cast<unsigned long>(rows.size()), static_cast<unsigned long>(voices.size()));
    const QString sn = newSn();
    const qint64 cutOff = keyCutOff(account);
    for (const ChatPtr& row : rows) {
      const bool skipGetChatKey = row->server_time && *row->server_time < static_cast<double>(cutOff);
      decode_decodeChat(row, false, db, sn, skipGetChatKey);
    }
    restartVoiceDownloads(account, voices, db);
  });
}

void DNMRIMMessageReceiveServicer::redoGroupMessage() {
  const QString account = userName();
  const auto queue = queueOf(account);
  if (!queue) return;
  IMManager::inAnnouncedTransaction(*queue, [&](database::Connection& db, bool&) {
    const QList<GroupChatPtr> voices = GroupChat::unDownloadVoiceMessagesWithDB(db);
    const QList<GroupChatPtr> rows = GroupChat::unDecodeMessagesWithDB(db);
    DLogDebug("redoGroupMessage unDecodeMessages count:%lu, unDownloadVoiceMessages count:%lu",
              static_cast<unsigned long>(rows.size()), static_cast<unsigned long>(voices.size()));
    for (const GroupChatPtr& row : rows) decode_decodeGroupChat(row, false, db);
    restartVoiceDownloads(account, voices, db);
  });
}

void DNMRIMMessageReceiveServicer::redoGroupMessageByGroupID(std::optional<qint64> groupId) {
  const auto queue = queueOf(userName());
  if (!queue) return;
  queue->inDatabase([&](database::Connection& db) { redoGroupMessageByGroupID(groupId, db); });
}

void DNMRIMMessageReceiveServicer::redoGroupMessageByGroupID(std::optional<qint64> groupId, database::Connection& db) {
  if (!groupId) return;
  const int group = static_cast<int>(*groupId);
  const QList<GroupChatPtr> voices = GroupChat::unDownloadVoiceMessagesByGroupID(group, db);
  const QList<GroupChatPtr> rows = GroupChat::unDecodeMessagesWithGroup(group, db);
  DLogDebug("redoGroupMessageByGroupID %@ unDecodeMessages count:%lu, unDownloadVoiceMessages count:%lu", *groupId,
            static_cast<unsigned long>(rows.size()), static_cast<unsigned long>(voices.size()));
  for (const GroupChatPtr& row : rows) decode_decodeGroupChat(row, false, db);
  restartVoiceDownloads(userName(), voices, db);
}

void DNMRIMMessageReceiveServicer::redo_decodeMessageWithHashID(const QJsonValue& hashID) {
  // A key id arrives as a number or as decimal text.
  const std::optional<qint64> keyId =
      hashID.isDouble() || hashID.isString() ? platform::checkedInt64(hashID) : std::nullopt;
  if (!keyId) return;
  asyncOnInternalQueue([id = *keyId](DNMRIMMessageReceiveServicer& servicer) {
    const auto queue = queueOf(servicer.userName());
    if (!queue) return;
    queue->inDatabase([&](database::Connection& db) {
      const QString sn = newSn();
      const QList<ChatPtr> rows = Chat::unDecodeMessagesWithHashID(id, db);
      DLogDebug("redo_decodeMessageWithHashID %@ unDecodeMessages count:%lu", id,
                static_cast<unsigned long>(rows.size()));
      for (const ChatPtr& row : rows) servicer.decode_decodeChat(row, false, db, sn, false);
    });
  });
}

void DNMRIMMessageReceiveServicer::redo_decodeMessageWithRoomID(std::optional<qint64> roomId) {
  if (!roomId || *roomId == 0) return;
  DLogDebug("redo_decodeMessageWithRoomID %@", *roomId);
  const auto queue = queueOf(userName());
  if (!queue) return;
  IMManager::inAnnouncedTransaction(*queue, [&](database::Connection& db, bool&) {
    const QList<ChatPtr> rows = Chat::unDecodeMessagesWithRoomID(static_cast<int>(*roomId), db);
    const QString sn = newSn();
    for (const ChatPtr& row : rows) decode_decodeChat(row, false, db, sn, false);
  });
}
