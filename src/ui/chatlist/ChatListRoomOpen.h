#pragma once
// Opening the one-to-one room of an account name from a list (search results, a profile, a
// link): the room is read, or made when there is none, in one unit of work on the account's
// database, never on the GUI thread; the room then goes to the opener on the main queue.
#include <QString>
#include <functional>

#include "core/rooms/ChatRoom.h"
#include "platform/DispatchQueue.h"

namespace chatlist {

// The work runs on `queue`; nothing is opened when the account has no database or no room comes
// of it.
void openRoomOfAccountName(const platform::DispatchQueue::Ptr& queue, const QString& account, const QString& name,
                           qint64 type, std::function<void(const ChatRoomPtr& room)> opened);

}  // namespace chatlist
