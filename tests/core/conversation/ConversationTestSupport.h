#pragma once
// Records in memory and a reader over a list of them, for driving the conversation model
// without a database or a view.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/conversation/Paging.h"
#include "core/database/records/Chat.h"

namespace conversationtest {

// A sent record with a server time `time` (and local time), id `id`.
inline ChatPtr record(qint64 id, double time) {
  auto chat = std::make_shared<Chat>();
  chat->setID(id);
  chat->messageType = 0;
  chat->time = time;
  chat->server_time = time;
  chat->global_id = 1000 + id;
  chat->sendStatus = 2;
  return chat;
}

// Records 1..count, one a minute.
inline conversation::Records history(int count) {
  conversation::Records out;
  for (int i = 1; i <= count; ++i) out.append(record(i, 1700000000.0 + 60 * i));
  return out;
}

inline QList<qint64> ids(const conversation::Records& records) {
  QList<qint64> out;
  for (const auto& r : records) out.append(r ? r->chatId().value_or(-1) : -1);
  return out;
}

// Ids from..to, both included.
inline QList<qint64> span(qint64 from, qint64 to) {
  QList<qint64> out;
  for (qint64 i = from; i <= to; ++i) out.append(i);
  return out;
}

// A reader over records held in memory, oldest first; it counts what it was asked.
class ListReader : public conversation::RecordReader {
 public:
  conversation::Records stored;
  conversation::RecordPtr unread;
  qint64 unreadRowNum = 0;
  conversation::Records unfinishedRecords;
  mutable QList<qint64> newestAsked;
  mutable int unfinishedReads = 0;

  conversation::RecordPtr firstUnread() const override { return unread; }
  qint64 lastUnreadRowNum() const override { return unreadRowNum; }
  conversation::Records newest(qint64 count) const override {
    newestAsked.append(count);
    return stored.mid(std::max<qint64>(0, stored.size() - count));
  }
  // Like the rooms' readers: one side of the anchor, the anchor included.
  conversation::Records around(const conversation::RecordPtr& anchor, qint64 older, qint64 newer) const override {
    qsizetype at = -1;
    for (qsizetype i = 0; i < stored.size(); ++i)
      if (stored[i]->chatId() == anchor->chatId()) at = i;
    if (at < 0) return {};
    if (older > 0) {
      const qsizetype from = std::max<qsizetype>(0, at - older + 1);
      return stored.mid(from, at - from + 1);
    }
    return stored.mid(at, newer);
  }
  conversation::Records unfinished() const override {
    ++unfinishedReads;
    return unfinishedRecords;
  }
};

}  // namespace conversationtest
