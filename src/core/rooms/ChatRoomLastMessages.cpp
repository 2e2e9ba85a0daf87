/*
 * Keeps a per-thread chain of open holds, innermost first, each with the latest pending write per
 * table and row id. A hold joins the chain when built; when destroyed it runs its writes and then
 * restores the outer one, so holds must close in reverse order on the thread that opened them.
 */
#include "core/rooms/ChatRoomLastMessages.h"

#include <utility>

namespace rooms {

namespace {
thread_local LastMessageHold* openHold = nullptr;

QPair<int, qint64> keyOf(LastMessageHold::Table table, qint64 id) {
  return {static_cast<int>(table), id};
}
}  // namespace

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

// Nested holds on the same handle are all written, those of other handles stay untouched.
void LastMessageHold::settle(database::Connection& db) {
  for (LastMessageHold* hold = openHold; hold; hold = hold->outer_) {
    if (&hold->db_ == &db && !hold->kept_.isEmpty()) hold->write();
  }
}

// The pointer is good only until the next keep() or write().
const LastMessageHold::Held* LastMessageHold::held(Table table, qint64 id) const {
  const auto it = kept_.constFind(keyOf(table, id));
  return it == kept_.constEnd() ? nullptr : &it.value().held;
}

void LastMessageHold::keep(Table table, qint64 id, Held held, Write write) {
  kept_.insert(keyOf(table, id), Kept{held, std::move(write)});
}

void LastMessageHold::write() {
  // Taken first: a write that settles on the handle must find nothing left to write.
  const QHash<QPair<int, qint64>, Kept> rows = std::exchange(kept_, {});
  for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) it.value().write(db_);
}

}  // namespace rooms
