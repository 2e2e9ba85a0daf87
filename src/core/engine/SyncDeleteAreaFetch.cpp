#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/api/calls/SyncCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/Chat.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/database/records/DeletedMessage.h"
#include "core/database/records/Setting.h"
#include "core/engine/EngineNumbers.h"
#include "core/engine/IMManager.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace engine {

namespace {

const QString kMessageListKey = QStringLiteral("removeMessageList");
const QString kChatroomListKey = QStringLiteral("removeChatroomList");
const QString kSecretBaseAccountPrefix = QStringLiteral("#secretbase_");
constexpr qint64 kPersonRoomType = 0;
constexpr qint64 kBotRoomType = 3;

QString settingKeyOf(bool messages) {
  return QString::fromLatin1(messages ? Setting::kLastDeletedMessageId : Setting::kLastDeletedChatroomId);
}

// The stored cursor of a list; a missing setting is created with "0".
qint64 loadCursor(const QString& key, database::Connection& db) {
  SettingPtr setting = Setting::loadBySettingKey(key, db);
  if (!setting) {
    setting = std::make_shared<Setting>(key, QString::fromLatin1(Setting::kDefaultValue));
    // Without it the list starts from "0" all the same, and the first page stores the cursor.
    if (!setting->createWithDB(db)) DLogWarn("#SDS - cursor %@ not stored", key);
  }
  return setting->setting_value.toLongLong();
}

// False when the cursor was not written.
bool storeCursor(const QString& key, qint64 cursor, database::Connection& db) {
  const QString value = QString::number(cursor);
  if (SettingPtr setting = Setting::loadBySettingKey(key, db)) {
    setting->setting_value = value;
    return setting->updateWithDB(db);
  }
  return Setting(key, value).createWithDB(db);
}

// Hidden as removed now: show 0, files and text cleared, kind 400, due now; the interface hears
// of it.
template <typename Record>
void hideRemoved(const std::shared_ptr<Record>& record, database::Connection& db) {
  record->show = 0;
  record->clearWithDB(db);
  record->messageType = Chat::kTypeHidden;
  record->dueDate = platform::NetworkClock::sharedNetworkClock().networkDate();
  record->updateMsgTypeAndTextAndShowWithDB(db);
  record->updateDuedateWithDB(db);
  if (SyncDeleteArea::syncDelete_enable_notifyIMVC()) IMManager::instance().pushMessageNeedUpdateInQueue(record);
}

// One entry of the deleted-message list; false when its marker was not stored. `changed` is set
// when a local row changed.
bool applyRemovedMessage(const QJsonObject& entry, bool& changed, database::Connection& db) {
  DeletedMessage marker;
  marker.initWithDictionary(entry.toVariantMap());
  if (const std::optional<qint64> globalId = platform::checkedInt64(entry.value(QStringLiteral("global_id")))) {
    if (const ChatPtr chat = Chat::readByGlobalID(*globalId, 1, db)) {
      hideRemoved(chat, db);
      changed = true;
    } else if (const GroupChatPtr group = GroupChat::readByGlobalID(*globalId, 1, db)) {
      hideRemoved(group, db);
      changed = true;
    } else if (const AlbumMediaPtr album = AlbumMedia::readByGlobalId(*globalId, 1, db)) {
      album->hideNoNotifyWithDB(db);
      IMManager::instance().pushMessageNeedUpdateInQueue(album);
      changed = true;
    }
  }
  // The marker keeps a later copy of the message out, whether or not a row matched; one an earlier
  // entry left stands.
  marker.is_deleted = true;
  if (marker.global_id && DeletedMessage::loadByGlobalID(*marker.global_id, db)) return true;
  return marker.createWithDB(db);
}

// Hides the one-to-one room's rows older than the time.
void hidePersonRoom(const QString& accountName, qint64 roomType, double deleteTime, database::Connection& db) {
  const ChatRoomPtr room = ChatRoom::readByAccountName(accountName, roomType, db);
  if (!room || !room->chatRoomId()) return;
  const int roomId = static_cast<int>(*room->chatRoomId());
  const bool notify = SyncDeleteArea::syncDelete_enable_notifyIMVC();
  Chat::hideByChatRoomid(roomId, deleteTime, notify, db);
  AlbumMedia::hideByChatRoomid(roomId, false, deleteTime, notify, db);
}

// One entry of the cleared-room list; false when its marker was not stored.
bool applyClearedChatroom(const QJsonObject& entry, database::Connection& db) {
  const QString name = entry.value(QStringLiteral("chatroom_name")).toString();
  DeletedChatroomPtr marker = DeletedChatroom::loadByChatroomName(name, db);
  const bool stored = marker != nullptr;
  if (stored) {
    marker->delete_time = platform::checkedInt64(entry.value(QStringLiteral("time_after")));
  } else {
    marker = std::make_shared<DeletedChatroom>();
    marker->initWithDictionary(entry.toVariantMap());
  }
  // Whole seconds, as the rows' times are compared with it.
  const double deleteTime = static_cast<double>(marker->delete_time.value_or(0) / 1000);
  const bool notify = SyncDeleteArea::syncDelete_enable_notifyIMVC();

  if (name == QLatin1String(DeletedChatroom::kClearHistoryName)) {
    Chat::hideByDeleteTime(deleteTime, notify, db);
    AlbumMedia::hideByDeleteTime(deleteTime, notify, db);
    GroupChat::hideByDeleteTime(deleteTime, notify, db);
  } else if (name.startsWith(QLatin1String(DeletedChatroom::kPersonPrefix))) {
    const QString account = name.mid(int(std::strlen(DeletedChatroom::kPersonPrefix)));
    hidePersonRoom(account, account.startsWith(QLatin1Char('@')) ? kBotRoomType : kPersonRoomType, deleteTime, db);
  } else if (name.startsWith(QLatin1String(DeletedChatroom::kSecretBasePrefix))) {
    const QString account = name.mid(int(std::strlen(DeletedChatroom::kSecretBasePrefix)));
    hidePersonRoom(kSecretBaseAccountPrefix + account, kPersonRoomType, deleteTime, db);
  } else {
    QString rest = name;
    if (rest.startsWith(QLatin1String(DeletedChatroom::kGroupPrefix)))
      rest = rest.mid(int(std::strlen(DeletedChatroom::kGroupPrefix)));
    bool ok = false;
    const int groupId = rest.toInt(&ok);
    if (ok) {
      GroupChat::hideByGroupid(groupId, deleteTime, notify, db);
      AlbumMedia::hideByChatRoomid(groupId, true, deleteTime, notify, db);
    } else {
      DLogWarn("#SDS - a cleared room names no group");
    }
  }

  marker->is_deleted = true;
  return stored ? marker->updateWithDB(db) : marker->createWithDB(db);
}

}  // namespace

void SyncDeleteArea::syncDelete_launchGetSchedule() {
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(servicer_.userName())) {
    queue->inDatabase([&](database::Connection& db) {
      deleteForMe_.queryRemoveId = loadCursor(settingKeyOf(true), db);
      deleteChatroom_.queryRemoveId = loadCursor(settingKeyOf(false), db);
    });
  }
  deleteForMe_.isGetting = false;
  deleteChatroom_.isGetting = false;
  checkAndGet(ListKind::Messages);
  checkAndGet(ListKind::Chatrooms);
}

void SyncDeleteArea::checkAndGet(ListKind kind) {
  ListFetch& fetch = fetchOf(kind);
  if (fetch.isGetting) return;
  fetch.isGetting = true;
  fetch.retryCount = 0;
  getAll(kind);
}

void SyncDeleteArea::getAll(ListKind kind) {
  std::weak_ptr<DNMRIMWebServicer> weakServicer = servicer_.weak_from_this();
  std::weak_ptr<SyncDeleteArea> weakArea = weak_from_this();
  const QString listKey = kind == ListKind::Messages ? kMessageListKey : kChatroomListKey;
  const api::DataCompletion answer = [weakServicer, weakArea, kind, listKey](
                                         const api::ReplyData& data, const api::HttpResponse&,
                                         const std::optional<platform::Error>& error) {
    const auto servicer = DNMRIMWebServicer::runningServicer(weakServicer);
    const auto area = weakArea.lock();
    if (!servicer || !area) return;
    std::optional<qint64> status;
    if (!error && data.isObject()) status = engine::replyStatus(data.json);
    const QJsonArray list = data.isObject() ? data.object().value(listKey).toArray() : QJsonArray();
    area->onQueue([area = area.get(), kind, status, list] { area->onListAnswer(kind, status, list); });
  };
  const QString userId = QString::number(servicer_.user_id());
  const QString cursor = QString::number(fetchOf(kind).queryRemoveId);
  auto& api = api::SyncCalls::instance();
  if (kind == ListKind::Messages) {
    api.getAllDeleteForMeWithUserID(userId, servicer_.userName(), servicer_.token(), cursor, apiResultLimit(), answer);
  } else {
    api.getAllDeleteChatroomWithUserID(userId, servicer_.userName(), servicer_.token(), cursor, apiResultLimit(),
                                       answer);
  }
}

void SyncDeleteArea::onListAnswer(ListKind kind, std::optional<qint64> status, const QJsonArray& list) {
  ListFetch& fetch = fetchOf(kind);
  if (status == kStatusOk && applyPage(kind, list)) {
    if (list.size() < apiResultLimit()) {
      fetch.isGetting = false;
      return;
    }
    later(kNextPageDelay, [this, kind] { getAll(kind); });
    return;
  }
  // The loop stays busy and asks again, waiting a little longer after each failure.
  fetch.retryCount += 1;
  const double delay =
      std::floor(std::min(fetch.retryCount * syncDelete_retryTimeInterval(), syncDelete_retryMaxDelayTimeInterval()));
  DLogWarn("#SDS - [%@] list fetch failed (%d in a row), again in %d s", servicer_.userName(), fetch.retryCount,
           static_cast<int>(delay));
  later(delay, [this, kind] { getAll(kind); });
}

bool SyncDeleteArea::applyPage(ListKind kind, const QJsonArray& list) {
  const bool messages = kind == ListKind::Messages;
  const qint64 before = fetchOf(kind).queryRemoveId;
  std::optional<qint64> cursor;
  bool changed = false;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(servicer_.userName());
  if (!queue) return false;
  // A marker or the cursor that is not stored fails the whole page: the cursor stays and the page is
  // asked for again.
  const bool committed = queue->inTransaction([&](database::Connection& db, bool& rollback) {
    for (const QJsonValue& value : list) {
      const QJsonObject entry = value.toObject();
      if (!(messages ? applyRemovedMessage(entry, changed, db) : applyClearedChatroom(entry, db))) {
        rollback = true;
        return;
      }
      // The last entry above the old cursor wins, not the largest one.
      const std::optional<qint64> id = platform::checkedInt64(entry.value(QStringLiteral("id")));
      if (id && *id > before) cursor = id;
    }
    if (cursor && !storeCursor(settingKeyOf(messages), *cursor, db)) rollback = true;
  });
  if (!committed) return false;
  if (cursor) fetchOf(kind).queryRemoveId = *cursor;
  // Cleared rooms always make the chat list reload its rooms; removed messages only when a row changed.
  if (messages ? changed : !list.isEmpty()) DataBaseManager::instance().setChatRoomDataUpdate(true);
  return true;
}

}  // namespace engine
