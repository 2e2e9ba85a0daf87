#include "core/rooms/ChatRoomLastMessages.h"

#include <utility>

#include "core/rooms/ChatRoom.h"

namespace rooms {

namespace {
thread_local LastMessageHold* openHold = nullptr;
}

LastMessageHold::LastMessageHold(database::Connection& db) : db_(db), outer_(openHold) {
  openHold = this;
}

LastMessageHold::~LastMessageHold() {
  write();
  openHold = outer_;
}

LastMessageHold* LastMessageHold::on(const database::Connection& db) {
  for (LastMessageHold* hold = openHold; hold; hold = hold->outer_) {
    if (&hold->db_ == &db) return hold;
  }
  return nullptr;
}

void LastMessageHold::settle(database::Connection& db) {
  for (LastMessageHold* hold = openHold; hold; hold = hold->outer_) {
    if (&hold->db_ == &db) hold->write();
  }
}

const LastMessageHold::Held* LastMessageHold::held(qint64 roomId) const {
  const auto it = held_.constFind(roomId);
  return it == held_.constEnd() ? nullptr : &it.value();
}

void LastMessageHold::write() {
  // Taken first: the write itself goes through ChatRoom, which settles before it writes.
  const QHash<qint64, Held> rows = std::exchange(held_, {});
  for (auto it = rows.constBegin(); it != rows.constEnd(); ++it)
    ChatRoom::storeLastMessage(it.key(), it.value().lastMessageId, it.value().lastUpdateTime, db_);
}

}  // namespace rooms
