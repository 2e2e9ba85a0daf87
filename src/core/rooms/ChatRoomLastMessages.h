#pragma once
// A unit of work that moves rooms' last messages many times (a fetched page of messages) writes
// each room's last message once: while a hold is open on the unit's handle, ChatRoom's
// updateLastMessageID() weighs each message against what the hold keeps for its room and writes
// nothing; the rows are written when anything on that handle reads or writes ChatRoom rows, and
// when the hold closes. The end state is that of one write per message.
#include <QHash>
#include <optional>

namespace database {
class Connection;
}

namespace rooms {

class LastMessageHold {
 public:
  // What the room's row would hold had each weighed message been written.
  struct Held {
    qint64 lastMessageId = 0;
    std::optional<double> lastUpdateTime;
  };

  explicit LastMessageHold(database::Connection& db);
  ~LastMessageHold();
  LastMessageHold(const LastMessageHold&) = delete;
  LastMessageHold& operator=(const LastMessageHold&) = delete;

  // The hold open on this thread for the handle, or null.
  static LastMessageHold* on(const database::Connection& db);
  // Writes what the hold open on the handle keeps, if any; for readers and writers of ChatRoom.
  static void settle(database::Connection& db);

  const Held* held(qint64 roomId) const;
  void keep(qint64 roomId, Held held) { held_.insert(roomId, held); }

 private:
  void write();

  database::Connection& db_;
  LastMessageHold* outer_;
  QHash<qint64, Held> held_;
};

}  // namespace rooms
