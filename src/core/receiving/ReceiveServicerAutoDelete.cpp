#include "core/receiving/ReceiveServicerAutoDelete.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <mutex>
#include <typeinfo>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/MessagePayload.h"
#include "core/database/records/Setting.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/settings/InAppSettingManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"

namespace receiving {

namespace {

std::mutex& hookMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<bool()>& afterCommitHook() {
  static std::function<bool()> hook;
  return hook;
}

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().now();
}

// The files the stored (shown) row names, as the record's own clear would remove them.
QStringList storedFileNames(const MessageProtocol& row, bool isGroup, database::Connection& db) {
  if (!row.chatId()) return {};
  const int kind = row.messageType.value_or(-1);
  std::optional<QJsonObject> payload;
  if (!isGroup) {
    if (const ChatPtr stored = Chat::read(*row.chatId(), db)) payload = stored->txtDict();
    return payload ? Chat::payloadFileNames(*payload, kind) : QStringList();
  }
  // Broadcast rows live in a table of their own.
  if (dynamic_cast<const BroadcastChat*>(&row)) {
    if (const auto stored = BroadcastChat::read(*row.chatId(), db)) payload = stored->txtDict();
  } else if (const GroupChatPtr stored = GroupChat::read(*row.chatId(), db)) {
    payload = stored->txtDict();
  }
  if (!payload) return {};
  return messagepayload::mediaFileNames(*payload, kind, QStringLiteral("oriPath"));
}

QStringList albumItemFileNames(const AlbumMedia& item) {
  QStringList names;
  const std::optional<QJsonObject> payload = item.txtDict();
  if (item.messageType != AlbumMedia::kTypeImage || !payload) return names;
  for (const char* key : {"thumb_path", "image_path"}) {
    const QJsonValue value = payload->value(QString::fromLatin1(key));
    if (!value.isUndefined() && !value.isNull()) names.append(value.toString());
  }
  return names;
}

QStringList readJournal(database::Connection& db) {
  QStringList names;
  const SettingPtr row = Setting::loadBySettingKey(QString::fromLatin1(AutoDelete::kFileJournalKey), db);
  if (!row) return names;
  for (const QJsonValue& value : QJsonDocument::fromJson(row->setting_value.toUtf8()).array())
    if (value.isString()) names.append(value.toString());
  return names;
}

bool writeJournal(const QStringList& names, database::Connection& db) {
  const QString key = QString::fromLatin1(AutoDelete::kFileJournalKey);
  const QString text =
      QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
  if (const SettingPtr row = Setting::loadBySettingKey(key, db)) {
    row->setting_value = text;
    return row->updateWithDB(db);
  }
  Setting row(key, text);
  return row.createWithDB(db);
}

int albumItemCount(const MessageProtocol& row) {
  if (const auto* chat = dynamic_cast<const Chat*>(&row)) return static_cast<int>(chat->medias.size());
  if (const auto* group = dynamic_cast<const GroupChat*>(&row)) return static_cast<int>(group->medias.size());
  return 0;
}

// The room a deleted row belongs to, as the sync classification sees it.
struct RoomFacts {
  QString key;                  // peer account name or group id as text; empty: not synced
  bool hasDefaultClass = true;  // false for a bot peer
  double lifetime = 0;          // the room's lifetime in seconds; 0 not set
};

RoomFacts roomOfChat(std::optional<qint64> roomId, database::Connection& db) {
  RoomFacts facts;
  facts.key = ChatRoom::getChatroomContactNameByChatRoomID(roomId, db);
  if (facts.key.isEmpty()) return facts;
  const ContactPtr contact = Contact::readByAccountName(facts.key, db);
  facts.hasDefaultClass = !(contact ? contact->isBotAccount() : Contact::checkAccountNameIsBusinessAccount(facts.key));
  if (contact && contact->msgDeleteTime) facts.lifetime = static_cast<double>(*contact->msgDeleteTime);
  return facts;
}

RoomFacts roomOfGroup(std::optional<qint64> groupId, database::Connection& db) {
  RoomFacts facts;
  if (!groupId) return facts;
  facts.key = QString::number(*groupId);
  const GroupInfoPtr info = GroupInfo::readByGroupID(groupId, db);
  if (info && info->msgDeleteTime) facts.lifetime = static_cast<double>(*info->msgDeleteTime);
  return facts;
}

}  // namespace

struct AutoDelete::Batch {
  QList<QString> idRooms;  // room keys of the id lists, in the order met
  QHash<QString, QList<qint64>> ids;
  QList<QString> clearRooms;  // room keys of the room clears, in the order met
  QHash<QString, double> clearTimes;
  std::optional<double> clearAllTime;

  // Decides how the deletion of one row (or album item) reaches the other devices.
  void classify(const MessageProtocol& row, const RoomFacts& room, double defaultLifetime) {
    if (!row.global_id || *row.global_id == 0 || room.key.isEmpty()) return;
    enum class Kind { None, PerId, RoomClear, ClearAll };
    const Kind fallback = room.hasDefaultClass ? Kind::PerId : Kind::None;
    Kind kind = fallback;
    if (row.server_time) {
      const double d = defaultLifetime;
      const double r = room.lifetime;
      std::optional<double> e, h, l;
      if (r != 0) {
        e = r;
        if (d == kNeverLifetime) {
          h = -1;
          l = e;
        } else {
          h = d;
          l = (r == -1) ? d : std::min(d, r);
        }
      } else if (d != kNeverLifetime) {
        e = -1;
        h = d;
        l = d;
      }
      if (l && *l != -1) {
        // A row due before its lifetime ran out went early (read-to-delete): only its id is synced.
        if (row.dueDate && *row.dueDate < *row.server_time + *l) {
          kind = fallback;
        } else if (*l == *e) {
          kind = Kind::RoomClear;
        } else if (*l == *h) {
          kind = Kind::ClearAll;
        }
      }
    }
    switch (kind) {
      case Kind::None:
        return;
      case Kind::PerId: {
        if (!ids.contains(room.key)) idRooms.append(room.key);
        QList<qint64>& list = ids[room.key];
        if (!list.contains(*row.global_id)) list.append(*row.global_id);
        return;
      }
      case Kind::RoomClear:
        if (!clearTimes.contains(room.key)) clearRooms.append(room.key);
        clearTimes[room.key] = *row.server_time;
        return;
      case Kind::ClearAll:
        if (!clearAllTime || *row.server_time < *clearAllTime) clearAllTime = *row.server_time;
        return;
    }
  }
};

void AutoDelete::install() {
  DNMRIMMessageReceiveServicer::setAutoDeleteFactory(
      [](DNMRIMMessageReceiveServicer& servicer) { return std::make_shared<AutoDelete>(servicer); });
}

void AutoDelete::setAfterCommitHookForTesting(std::function<bool()> hook) {
  std::lock_guard lock(hookMutex());
  afterCommitHook() = std::move(hook);
}

AutoDelete::AutoDelete(DNMRIMMessageReceiveServicer& servicer)
    : servicer_(&servicer), queue_(servicer.messageDeleteDispatchQueue()) {}

QString AutoDelete::accountName() const {
  return servicer_->userName();
}

void AutoDelete::enqueue(std::function<void(AutoDelete&)> step) {
  std::weak_ptr<DNMRIMMessageReceiveServicer> owner = servicer_->weak_from_this();
  std::weak_ptr<AutoDelete> weak = weak_from_this();
  queue_->async([owner, weak, step = std::move(step)] {
    const auto servicer = owner.lock();
    const auto self = weak.lock();
    if (servicer && self && !self->terminated_) step(*self);
  });
}

void AutoDelete::autoDelete_terminate() {
  terminated_ = true;
  if (!queue_->isCurrent()) queue_->sync([] {});
}

void AutoDelete::runSync(const std::function<void(AutoDelete&)>& task) {
  queue_->sync([&] { task(*this); });
}

void AutoDelete::autoDelete_StartLaunch() {
  enqueue([](AutoDelete& self) { self.autoDelete_DeleteOldMessage(); });
}

void AutoDelete::autoDelete_timerFire() {
  enqueue([](AutoDelete& self) {
    self.checkNeedDeleteMessage();
    if (self.lastGetDeleteMessageCheckTime_ && networkNow() > *self.lastGetDeleteMessageCheckTime_)
      self.getTodayNeedDeleteMessages();
  });
}

void AutoDelete::autoDelete_AddDuedateMessage(const std::shared_ptr<MessageProtocol>& row) {
  if (!std::dynamic_pointer_cast<Chat>(row) && !std::dynamic_pointer_cast<GroupChat>(row)) return;
  enqueue([row](AutoDelete& self) { self.addPending(row); });
}

int AutoDelete::indexOfPending(const MessageProtocol& row) const {
  for (int i = 0; i < autoDeleteChatArray_.size(); ++i) {
    const MessageProtocol& entry = *autoDeleteChatArray_.at(i);
    if (typeid(entry) == typeid(row) && entry.isEqual(row)) return i;
  }
  return -1;
}

void AutoDelete::removePending(const MessageProtocol& row) {
  const int index = indexOfPending(row);
  if (index >= 0) autoDeleteChatArray_.removeAt(index);
}

void AutoDelete::addPending(const std::shared_ptr<MessageProtocol>& row) {
  const int index = indexOfPending(*row);
  if (index < 0) {
    autoDeleteChatArray_.append(row);
    return;
  }
  // One entry per message: an earlier due date or another set of album items replaces it.
  const auto& stored = autoDeleteChatArray_.at(index);
  const bool earlier = stored->dueDate && row->dueDate && *stored->dueDate > *row->dueDate;
  if (earlier || albumItemCount(*stored) != albumItemCount(*row)) {
    autoDeleteChatArray_.removeAt(index);
    autoDeleteChatArray_.append(row);
  }
}

void AutoDelete::finishFileJournal() {
  const QString account = accountName();
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) return;
  QStringList names;
  queue->inDatabase([&](database::Connection& db) { names = readJournal(db); });
  if (names.isEmpty()) return;
  int kept = 0;
  for (const QString& name : names) {
    // The media manager refuses anything but a bare name of the account's media folder.
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name, account);
    if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path)) ++kept;
  }
  if (kept > 0) DLogWarn("auto delete: %ld expired files could not be removed", static_cast<long>(kept));
  queue->inDatabase([&](database::Connection& db) {
    if (const SettingPtr row = Setting::loadBySettingKey(QString::fromLatin1(kFileJournalKey), db))
      row->deleteWithDB(db);
  });
}

void AutoDelete::autoDelete_DeleteOldMessage() {
  // A pass killed after its commit left files behind: they go before anything else.
  finishFileJournal();
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName());
  QList<ChatPtr> chats;
  QList<GroupChatPtr> groupChats;
  if (queue) {
    const double now = networkNow();
    queue->inDatabase([&](database::Connection& db) {
      Chat::deleteOverOneMounthExpriedAndDeletedMessagesWithDB(db);
      GroupChat::deleteOverOneMounthExpriedAndDeletedMessagesWithDB(db);
      Chat::hideReadedAndDeletedMessagesWithDB(db);
      GroupChat::hideReadedAndDeletedMessagesWithDB(db);
      chats = Chat::listDuedateOverTimeMessages(now, db);
      groupChats = GroupChat::listDuedateOverTimeMessages(now, db);
    });
  }
  if (!chats.isEmpty()) autoDelete_deleteChats(chats);
  if (!groupChats.isEmpty()) autoDelete_deleteGroupChats(groupChats);
  getTodayNeedDeleteMessages();
}

void AutoDelete::getTodayNeedDeleteMessages() {
  if (gettingTodayMessage_) return;
  gettingTodayMessage_ = true;
  const double horizon = networkNow() + kHorizonSeconds;
  QList<ChatPtr> chats;
  QList<GroupChatPtr> groupChats;
  if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(accountName())) {
    pool->inDatabase([&](database::Connection& db) {
      chats = Chat::listDuedateOverTimeMessages(horizon, db);
      groupChats = GroupChat::listDuedateOverTimeMessages(horizon, db);
    });
  }
  for (const GroupChatPtr& row : groupChats)
    if (indexOfPending(*row) < 0) autoDeleteChatArray_.append(row);
  for (const ChatPtr& row : chats)
    if (indexOfPending(*row) < 0) autoDeleteChatArray_.append(row);
  lastGetDeleteMessageCheckTime_ = horizon;
  gettingTodayMessage_ = false;
}

void AutoDelete::checkNeedDeleteMessage() {
  checkNeedDeleteMessage(networkNow());
}

void AutoDelete::checkNeedDeleteMessage(double now) {
  const QList<std::shared_ptr<MessageProtocol>> pending = autoDeleteChatArray_;
  QList<GroupChatPtr> groupBatch;
  QList<ChatPtr> chatBatch;
  for (const auto& row : pending) {
    if (!row->dueDate || *row->dueDate > now) continue;
    if (auto group = std::dynamic_pointer_cast<GroupChat>(row)) {
      groupBatch.append(group);
    } else if (auto chat = std::dynamic_pointer_cast<Chat>(row)) {
      chatBatch.append(chat);
    }
  }
  if (!groupBatch.isEmpty()) autoDelete_deleteGroupChats(groupBatch);
  if (!chatBatch.isEmpty()) autoDelete_deleteChats(chatBatch);
}

void AutoDelete::autoDelete_deleteChats(const QList<ChatPtr>& rows) {
  deleteBatch(QList<std::shared_ptr<MessageProtocol>>(rows.cbegin(), rows.cend()), false);
}

void AutoDelete::autoDelete_deleteGroupChats(const QList<GroupChatPtr>& rows) {
  deleteBatch(QList<std::shared_ptr<MessageProtocol>>(rows.cbegin(), rows.cend()), true);
}

void AutoDelete::deleteBatch(const QList<std::shared_ptr<MessageProtocol>>& rows, bool isGroup) {
  if (rows.isEmpty()) return;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(accountName());
  Batch batch;
  bool readChanged = false;
  QList<std::shared_ptr<MessageProtocol>> changed;
  QStringList files;
  const double defaultLifetime = static_cast<double>(InAppSettingManager::getDefaultDeleteMsgCountTime());
  // Rows and the journal of their files commit together; the files go only afterwards.
  const bool committed = queue && queue->inTransaction([&](database::Connection& db, bool& rollback) {
    for (const auto& row : rows) {
      const RoomFacts room = isGroup ? roomOfGroup(row->chatroomId, db) : roomOfChat(row->chatroomId, db);
      const QList<std::shared_ptr<AlbumMedia>> items =
          isGroup ? std::static_pointer_cast<GroupChat>(row)->medias : std::static_pointer_cast<Chat>(row)->medias;
      row->show = 0;
      if (row->messageType == Chat::kTypeAlbum) {
        for (const auto& item : items) {
          files << albumItemFileNames(*item);
          item->hideNoNotifyNoDeleteFileWithDB(db);
          batch.classify(*item, isGroup ? roomOfGroup(item->chatroomId, db) : roomOfChat(item->chatroomId, db),
                         defaultLifetime);
        }
      }
      files << storedFileNames(*row, isGroup, db);
      if (isGroup) {
        std::static_pointer_cast<GroupChat>(row)->clearText();
      } else {
        std::static_pointer_cast<Chat>(row)->clearText();
      }
      row->messageType = Chat::kTypeHidden;
      row->updateMsgTypeAndTextAndShowWithDB(db);
      batch.classify(*row, room, defaultLifetime);
      if (row->readCount.value_or(0) == 0) readChanged = true;
      if (isGroup) {
        std::static_pointer_cast<GroupChat>(row)->updateGroupLastMessageidWithDB(db);
      } else {
        std::static_pointer_cast<Chat>(row)->updateChatRoomLastMessageidWithDB(db);
      }
      if (row->isReadToDeleteMsg()) changed.append(row);
    }
    files.removeAll(QString());
    if (files.isEmpty()) return;
    QStringList journal = readJournal(db);
    journal << files;
    journal.removeDuplicates();
    if (!writeJournal(journal, db)) rollback = true;
  });
  // Whatever the outcome, the entries leave the list: a launch or the next horizon load finds the
  // rows again while they are still shown.
  for (const auto& row : rows) removePending(*row);
  if (!committed) {
    DLogWarn("auto delete: a batch of %ld expired messages was not written", static_cast<long>(rows.size()));
    return;
  }
  {
    std::function<bool()> hook;
    {
      std::lock_guard lock(hookMutex());
      hook = afterCommitHook();
    }
    if (hook && !hook()) return;
  }
  if (!files.isEmpty()) finishFileJournal();

  if (servicer_->needUIUpdate()) {
    if (readChanged) MessageHooks::postMessageReadUpdate();
    for (const auto& row : changed) MessageHooks::pushMessageNeedUpdateInQueue(row);
  }
  sendSync(batch, isGroup);
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

void AutoDelete::sendSync(const Batch& batch, bool isGroup) {
  const QString account = accountName();
  const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
  const auto toMs = [](double seconds) { return static_cast<qint64>(seconds * 1000); };
  if (batch.clearAllTime) {
    const qint64 ms = toMs(*batch.clearAllTime);
    if (web) {
      web->syncDelete_addSetJobWithClearHistoryClientTimeMs(ms);
    } else {
      DNMRIMWebServicer::syncDelete_createClearHistortJob(ms, account);
    }
    return;
  }
  const auto sendIds = [&](const QString& room, const QList<qint64>& ids) {
    if (room.isEmpty() || ids.isEmpty()) return;
    if (web) {
      web->syncDelete_addSetJobWithChatroomName(room, isGroup, ids);
    } else {
      DNMRIMWebServicer::syncDelete_createJobFromChatroomName(room, isGroup, ids, account);
    }
  };
  for (const QString& room : batch.idRooms) {
    const QList<qint64> ids = batch.ids.value(room);
    for (qsizetype start = 0; start < ids.size(); start += kIdsPerJob) sendIds(room, ids.mid(start, kIdsPerJob));
  }
  for (const QString& room : batch.clearRooms) {
    const QVariantList infos{
        QVariantMap{{QStringLiteral("chatroomName"), room}, {QStringLiteral("isGroup"), QVariant(isGroup)}}};
    const qint64 ms = toMs(batch.clearTimes.value(room));
    if (web) {
      web->syncDelete_addSetJobWithChatroomInfos(infos, ms);
    } else {
      DNMRIMWebServicer::syncDelete_createChatroomInfoJob(infos, ms, account);
    }
  }
}

}  // namespace receiving
