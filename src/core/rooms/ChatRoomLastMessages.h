#pragma once
// A unit of work that moves last messages many times (a fetched page of messages) writes each
// room's or group's last message once: while a hold is open on the unit's handle, ChatRoom's and
// GroupInfo's updateLastMessageID() weigh each message as before and keep the row's write here
// instead of running it; the rows are written when anything on that handle reads or writes ChatRoom
// or GroupInfo rows, and when the hold closes. The end state is that of one write per message.
#include <QHash>
#include <functional>
#include <optional>

namespace database {
class Connection;
}

namespace rooms {

class LastMessageHold {
 public:
  enum class Table { ChatRoom, GroupInfo };
  // What the row would hold had each weighed message been written.
  struct Held {
    qint64 lastMessageId = 0;
    std::optional<double> lastUpdateTime;
  };
  using Write = std::function<void(database::Connection&)>;

  explicit LastMessageHold(database::Connection& db);
  ~LastMessageHold();
  LastMessageHold(const LastMessageHold&) = delete;
  LastMessageHold& operator=(const LastMessageHold&) = delete;

  // The hold open on this thread for the handle, or null.
  static LastMessageHold* on(const database::Connection& db);
  // Writes what the hold open on the handle keeps, if any; for readers and writers of either table.
  static void settle(database::Connection& db);

  const Held* held(Table table, qint64 id) const;
  // A later write for the same row replaces an earlier one, as it would have overwritten it.
  void keep(Table table, qint64 id, Held held, Write write);

 private:
  struct Kept {
    Held held;
    Write write;
  };
  void write();

  database::Connection& db_;
  LastMessageHold* outer_;
  QHash<QPair<int, qint64>, Kept> kept_;
};

}  // namespace rooms
