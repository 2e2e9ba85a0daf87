/*
 * Unwraps the record from a notification's value and defines the keys of the update notification.
 */
#include "ui/chat/ChatLiveRecords.h"

#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"

namespace chatrows {

std::shared_ptr<MessageProtocol> recordOf(const QVariant& value) {
  // The variant is asked for one pointer type after another; a null pointer falls through to the
  // next.
  if (auto record = value.value<std::shared_ptr<MessageProtocol>>()) return record;
  if (auto chat = value.value<ChatPtr>()) return chat;
  if (auto chat = value.value<GroupChatPtr>()) return chat;
  if (auto photo = value.value<AlbumMediaPtr>()) return photo;
  return nullptr;
}

}  // namespace chatrows

namespace msgupdate {

// Priority 101 builds the keys before static objects without a priority, whichever source defines
// those.
[[gnu::init_priority(101)]] const QString kTypeKey = QStringLiteral("type");
[[gnu::init_priority(101)]] const QString kChatKey = QStringLiteral("chat");
[[gnu::init_priority(101)]] const QString kUpdateIdKey = QStringLiteral("updateID");

}  // namespace msgupdate
