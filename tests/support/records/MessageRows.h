#pragma once
// Message rows for tests: a one-to-one row (Chat), a group row (GroupChat) or a broadcast-list
// row, built with named setters and stored through the record's own insert.
//
// A new row is a shown text with status 2 in its room (for a group row, the group); every other
// field stays nil, as on a new record, until a setter sets it. The setters of optional fields take
// std::optional, so std::nullopt leaves even a default field nil.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <optional>
#include <type_traits>

#include "core/database/Connection.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"

namespace messagerows {

template <typename Record>
class MessageRow {
  static constexpr bool kGroup = std::is_base_of_v<GroupChat, Record>;

 public:
  explicit MessageRow(std::optional<int> room) : row_(std::make_shared<Record>()) {
    row_->chatroomId = room;
    row_->messageType = Chat::kTypeText;
    row_->sendStatus = 2;
    row_->show = 1;
  }

  MessageRow& id(qint64 value) {
    row_->setID(value);
    return *this;
  }
  MessageRow& sender(const QString& value) {
    row_->sender = value;
    return *this;
  }
  MessageRow& kind(std::optional<int> value) {
    row_->messageType = value;
    return *this;
  }
  MessageRow& status(std::optional<int> value) {
    row_->sendStatus = value;
    return *this;
  }
  MessageRow& readCount(std::optional<int> value) {
    row_->readCount = value;
    return *this;
  }
  MessageRow& show(std::optional<int> value) {
    row_->show = value;
    return *this;
  }
  MessageRow& time(std::optional<double> value) {
    row_->time = value;
    return *this;
  }
  MessageRow& serverTime(std::optional<double> value) {
    row_->server_time = value;
    return *this;
  }
  MessageRow& dueDate(std::optional<double> value) {
    row_->dueDate = value;
    return *this;
  }
  MessageRow& globalId(std::optional<qint64> value) {
    row_->global_id = value;
    return *this;
  }
  MessageRow& fromDevice(std::optional<int> value) {
    row_->fromDevice = value;
    return *this;
  }
  MessageRow& fromUUID(const QString& value) {
    row_->fromUUID = value;
    return *this;
  }
  MessageRow& readToDeleteTime(std::optional<qint64> value) {
    row_->readToDeleteTime = value;
    return *this;
  }
  MessageRow& trId(std::optional<qint64> value) {
    row_->tr_id = value;
    return *this;
  }
  MessageRow& trTime(std::optional<double> value) {
    row_->tr_time = value;
    return *this;
  }
  MessageRow& edited(std::optional<int> value) {
    row_->edited = value;
    return *this;
  }
  MessageRow& hashType(std::optional<qint64> value) {
    row_->hash_type = value;
    return *this;
  }
  MessageRow& hashId(std::optional<qint64> value) {
    if constexpr (kGroup)
      row_->hash_id = value;
    else
      row_->hashID = value;
    return *this;
  }
  MessageRow& hashContentKey(const QString& value) {
    row_->hashContentKey = value;
    return *this;
  }
  MessageRow& uniqueId(const QString& value) {
    row_->unique_id = value;
    return *this;
  }
  // Member account names joined by ",", or "*"; group rows only.
  MessageRow& receiver(const QString& value) requires kGroup {
    row_->receiver = value;
    return *this;
  }
  MessageRow& text(const QString& value) {
    row_->setText(value);
    return *this;
  }

  // The record built so far (every call hands out the same one).
  std::shared_ptr<Record> build() const { return row_; }
  // The record, inserted in the signed-in account's write queue; a test failure when it is not.
  std::shared_ptr<Record> store() const {
    EXPECT_TRUE(row_->create());
    return row_;
  }
  // The same on a handle, for a block already on the account's write queue.
  std::shared_ptr<Record> storeWithDB(database::Connection& db) const {
    EXPECT_TRUE(row_->createWithDB(db));
    return row_;
  }

 private:
  std::shared_ptr<Record> row_;
};

// A row of a one-to-one room.
inline MessageRow<Chat> chat(std::optional<int> room) {
  return MessageRow<Chat>(room);
}
// A row of a group (or, with Record = BroadcastChat, of a broadcast list).
template <typename Record = GroupChat>
MessageRow<Record> group(std::optional<int> groupId) {
  return MessageRow<Record>(groupId);
}

// A received row still encrypted: status -2, unread, hidden, with fixed times and a stand-in text.
template <typename Record>
MessageRow<Record> sealed(int room, const QString& sender, int kind, qint64 globalId) {
  return MessageRow<Record>(room)
      .sender(sender)
      .kind(kind)
      .status(-2)
      .readCount(0)
      .show(0)
      .time(1700000000)
      .serverTime(1700000100)
      .globalId(globalId)
      .fromDevice(1)
      .text(QStringLiteral("sealed"));
}

}  // namespace messagerows
