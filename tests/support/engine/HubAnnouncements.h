#pragma once
// What the message hub announces, seen as the chat list sees it: a flush of the hub on demand, and
// per announcement of arrived rows the announced chat's last message id as a read-only read of
// the database gives it at that moment.
#include <QList>
#include <mutex>

#include "core/database/records/Chat.h"
#include "core/engine/IMManager.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "platform/NotificationCenter.h"

namespace hubtest {

// Files and announces what the hub holds now, as its timer would.
inline void flushHubNow() {
  IMManager::instance().processNotify();
  IMManager::instance().messageNotifyQueue()->sync([] {});
}

// The last message ids (-1 when the chat has none) in the order the announcements came.
class Announced {
 public:
  Announced() {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kMessageIncomingMultiNotification, QVariant(), nullptr, [this](const platform::Notification& n) {
          const QVariant room = n.userInfo.value(engine::hub::kRoomKey);
          qint64 last = -1;
          if (const auto group = room.value<GroupInfoPtr>()) {
            const GroupInfoPtr read = GroupInfo::readByGroupID(*group->groupId);
            if (read && read->lastMessage) last = read->lastMessage->chatId().value_or(-1);
          } else if (const auto chatRoom = room.value<ChatRoomPtr>()) {
            const ChatRoomPtr read = ChatRoom::readByID(chatRoom->chatRoomId());
            if (read && read->lastMessage) last = read->lastMessage->chatId().value_or(-1);
          }
          std::lock_guard lock(mutex_);
          lastIds_ << last;
        });
  }
  ~Announced() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  Announced(const Announced&) = delete;
  Announced& operator=(const Announced&) = delete;
  QList<qint64> lastIds() const {
    std::lock_guard lock(mutex_);
    return lastIds_;
  }

 private:
  quint64 token_ = 0;
  mutable std::mutex mutex_;
  QList<qint64> lastIds_;
};

}  // namespace hubtest
