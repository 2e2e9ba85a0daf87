#include "RecordSide.h"

#include "core/database/DataBaseManager.h"

namespace bench {

ChatPtr chatFrom(const MessageValues& m) {
  auto chat = std::make_shared<Chat>();
  chat->sendStatus = m.status;
  chat->readCount = m.readCount;
  chat->sender = m.owner;
  chat->setText(m.msg);
  chat->chatroomId = static_cast<int>(m.room);
  chat->time = m.time;
  chat->messageType = m.msgType;
  chat->dueDate = m.duedate;
  chat->tr_id = m.trId;
  chat->show = m.show;
  chat->tr_time = m.trTime;
  chat->hash_type = m.hashType;
  chat->hashID = m.hashId;
  chat->hashContentKey = m.hashContentKey;
  chat->fromDevice = m.fromDevice;
  chat->send_time = m.sendTime;
  chat->edited = m.edited;
  chat->global_id = m.globalId;
  chat->server_time = m.serverTime;
  chat->readToDeleteTime = m.readToDeleteSecond;
  chat->burnTime = m.burnTime;
  chat->fromUUID = m.fromUuid;
  chat->playStatus = m.playStatus;
  chat->setFeedback_record(m.feedbackRecord);
  chat->note_type = m.noteType;
  chat->unique_id = m.uniqueId;
  chat->topicSequenceId = m.topicSequenceId;
  return chat;
}

GroupChatPtr groupChatFrom(const MessageValues& m) {
  auto chat = std::make_shared<GroupChat>();
  chat->sendStatus = m.status;
  chat->readCount = m.readCount;
  chat->sender = m.owner;
  chat->setText(m.msg);
  chat->setGroupID(static_cast<int>(m.room));
  chat->time = m.time;
  chat->messageType = m.msgType;
  chat->dueDate = m.duedate;
  chat->tr_id = m.trId;
  chat->show = m.show;
  chat->tr_time = m.trTime;
  chat->receiver = m.receiver;
  chat->receivedMemeber = m.receivedMember;
  chat->hashContentKey = m.hashContentKey;
  chat->hash_id = m.hashId;
  chat->hash_type = static_cast<int>(m.hashType);
  chat->fromDevice = m.fromDevice;
  chat->send_time = m.sendTime;
  chat->edited = m.edited;
  chat->global_id = m.globalId;
  chat->server_time = m.serverTime;
  chat->readToDeleteTime = m.readToDeleteSecond;
  chat->burnTime = m.burnTime;
  chat->fromUUID = m.fromUuid;
  chat->playStatus = m.playStatus;
  chat->note_type = m.noteType;
  chat->unique_id = m.uniqueId;
  chat->topicSequenceId = m.topicSequenceId;
  return chat;
}

namespace {

template <typename Make>
bool insertRecords(const MessageSet& set, int page, std::vector<qint64>& ids, QString& error, Make make) {
  const std::shared_ptr<database::DatabaseQueue> queue = DataBaseManager::instance().getDBQueue();
  if (!queue) {
    error = QStringLiteral("no write queue");
    return false;
  }
  for (const auto& [first, end] : set.roomRanges) {
    for (int start = first; start < end; start += page) {
      const int stop = std::min(end, start + page);
      bool ok = true;
      const bool committed = queue->inTransaction([&](database::Connection& db, bool& rollback) {
        for (int i = start; i < stop && ok; ++i) {
          const auto chat = make(set.rows[static_cast<size_t>(i)]);
          ok = chat->createWithDB(db);
          if (ok)
            ids.push_back(chat->chatId().value_or(0));
          else
            error = db.lastErrorMessage();
        }
        rollback = !ok;
      });
      if (!ok || !committed) {
        if (error.isEmpty()) error = QStringLiteral("transaction not committed");
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool insertChats(const MessageSet& set, int page, std::vector<qint64>& ids, QString& error) {
  return insertRecords(set, page, ids, error, chatFrom);
}

bool insertGroupChats(const MessageSet& set, int page, std::vector<qint64>& ids, QString& error) {
  return insertRecords(set, page, ids, error, groupChatFrom);
}

std::map<qint64, qint64> countsFromRecord(const QMap<QString, int>& counts) {
  std::map<qint64, qint64> numbers;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) numbers[it.key().toLongLong()] = it.value();
  return numbers;
}

}  // namespace bench
