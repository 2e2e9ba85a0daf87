/*
 * Passes the work through two queues: the caller's does the database part and the main queue runs
 * the callback. The room is filled through a reference capture, so the code relies on inDatabase()
 * having finished its block when it returns.
 */
#include "ui/chatlist/ChatListRoomOpen.h"

#include "core/database/DataBaseManager.h"

namespace chatlist {

void openRoomOfAccountName(const platform::DispatchQueue::Ptr& queue, const QString& account, const QString& name,
                           qint64 type, std::function<void(const ChatRoomPtr& room)> opened) {
  queue->async([account, name, type, opened = std::move(opened)] {
    ChatRoomPtr room;
    if (const auto database = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
      database->inDatabase([&](database::Connection& db) {
        room = ChatRoom::readByAccountName(name, type, db);
        if (!room) room = ChatRoom::initWithAccount(name, type, db);
      });
    }
    if (!room) return;
    platform::DispatchQueue::main()->async([opened, room] { opened(room); });
  });
}

}  // namespace chatlist
