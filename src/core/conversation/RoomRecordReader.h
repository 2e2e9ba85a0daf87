#pragma once
// The record reader of a one-to-one room (ChatRoom and Chat) or a group (GroupInfo and
// GroupChat): the two have page readers of the same names, so one template serves both.
#include "core/conversation/Paging.h"
#include "core/database/DataBaseManager.h"

namespace conversation {

template <class Room, class Record>
class RoomRecordReader : public RecordReader {
 public:
  // Reads a copy of `room` as `sender` (the identity the conversation shows as the user's own)
  // from the database of `account`.
  RoomRecordReader(const Room& room, QString sender, QString account)
      : room_(room), sender_(std::move(sender)), account_(std::move(account)) {}

  RecordPtr firstUnread() const override {
    RecordPtr found;
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account_))
      queue->inDatabase([&](database::Connection& db) { found = room_.getFirstUnreadMessageWithDB(db); });
    return found;
  }
  qint64 lastUnreadRowNum() const override { return room_.getLastUnreadMessageRowNum(); }
  Records newest(qint64 count) const override {
    using Count = decltype(room_.getLastUnreadMessageRowNum());
    return erased(room_.loadMessageswithOffsetAvoidInprogressAndExpired(0, static_cast<Count>(count), sender_));
  }
  Records around(const RecordPtr& anchor, qint64 older, qint64 newer) const override {
    const auto typed = std::dynamic_pointer_cast<Record>(anchor);
    if (!typed) return {};
    return erased(room_.loadChatsWithSender(sender_, typed, older, newer).value_or(QList<std::shared_ptr<Record>>()));
  }
  Records unfinished() const override {
    return erased(room_.loadInprogressMessages(sender_) + room_.loadExpiredMessages(sender_));
  }

 private:
  static Records erased(const QList<std::shared_ptr<Record>>& records) {
    Records out;
    out.reserve(records.size());
    for (const auto& record : records) out.append(record);
    return out;
  }
  const Room room_;
  const QString sender_;
  const QString account_;
};

// A copy of a shown record to read pages from (the read may fill in its server time); null for a
// record of another kind. GUI thread.
template <class Record>
RecordPtr copyToRead(const MessageProtocol& shown) {
  const auto* record = dynamic_cast<const Record*>(&shown);
  return record ? std::make_shared<Record>(*record) : nullptr;
}

// The album record `albumId` from the database of `account`; null when there is none. Off the
// GUI thread.
template <class Record>
RecordPtr readAlbumRecord(const QString& albumId, const QString& account) {
  std::shared_ptr<Record> album;
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
    queue->inDatabase([&](database::Connection& db) { album = Record::readByUniqueID(albumId, 1, db); });
  return album;
}

// The typed records of a list, in order; records of another kind are left out.
template <class Record>
QList<std::shared_ptr<Record>> typedRecords(const Records& records) {
  QList<std::shared_ptr<Record>> out;
  out.reserve(records.size());
  for (const RecordPtr& record : records)
    if (auto typed = std::dynamic_pointer_cast<Record>(record)) out.append(std::move(typed));
  return out;
}

}  // namespace conversation
