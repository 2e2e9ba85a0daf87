/*
 * Turns a message notification and the listed rows into a decision: refresh the top row, sort
 * again, reload everything or do nothing. The classify functions reduce the notification's value
 * to a kind and an id, locate() finds that chat in the list, and the decision carries a copy of
 * the row, which rereadRow() can fill from the database and applyRefreshedRow() or
 * resortAfterUpdate() put back. messageIncoming() and messageUpdatedImmediate() share the
 * remembered chat: a top row refresh sets it, a full reload clears it.
 */
#include "core/chatlist/ChatListLiveUpdate.h"

#include "core/chatlist/ChatListData.h"
#include "core/database/records/Chat.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/Announce.h"
#include "platform/Numbers.h"

namespace chatlist {

namespace {

// Group message kinds whose change reloads the whole list (type 1 updates).
using foundation::kTypeAnnouncementFile;
using foundation::kTypeAnnouncementPhoto;

// Matches the exact stored pointer type only: a QVariant holding a shared_ptr to a derived class
// is not found by asking for its base. That is why messageOf() tries each message type in turn.
template <typename T>
std::shared_ptr<T> holds(const QVariant& value) {
  if (value.metaType() != QMetaType::fromType<std::shared_ptr<T>>()) return nullptr;
  return value.value<std::shared_ptr<T>>();
}

// The message record a notification carries: the hub puts rows in as MessageProtocol.
std::shared_ptr<MessageProtocol> messageOf(const QVariant& value) {
  if (auto message = holds<MessageProtocol>(value)) return message;
  if (auto chat = holds<Chat>(value)) return chat;
  if (auto groupChat = holds<GroupChat>(value)) return groupChat;
  return nullptr;
}

ChangedChat changed(RowKind kind, const std::optional<qint64>& id) {
  ChangedChat chat;
  chat.kind = kind;
  if (id) chat.id = *id;
  return chat;
}

// Flags a missing id, so that messageUpdatedImmediate() can drop the change instead of comparing
// an id that was never set.
ChangedChat changedWithoutIdMark(RowKind kind, const std::optional<qint64>& id) {
  ChangedChat chat = changed(kind, id);
  chat.knownWithoutId = !id;
  return chat;
}

// Position of the listed room (kind 0) or group (kind 1) with the id; -1 otherwise.
int locate(const ChangedChat& chat, const QList<ChatListRow>& dataSource) {
  if (chat.kind != RowKind::Room && chat.kind != RowKind::Group) return -1;
  for (int i = 0; i < dataSource.size(); ++i) {
    const ChatListRow& row = dataSource.at(i);
    // The kind is compared as well as the id, so room 7 never matches group 7.
    if (rowKind(row) != chat.kind) continue;
    const auto id = rowId(row);
    if (id && *id == chat.id) return i;
  }
  return -1;
}

}  // namespace

// Only a group is flagged when its id is missing; a room without one passes as an ordinary change
// and still reaches topRowRule().
ChangedChat classifyRoom(const QVariant& room) {
  if (auto group = holds<GroupInfo>(room)) return changedWithoutIdMark(RowKind::Group, group->groupId);
  if (auto chatRoom = holds<ChatRoom>(room)) return changed(RowKind::Room, chatRoom->chatRoomId());
  return {};
}

ChangedChat classifyChat(const QVariant& chat) {
  if (holds<GroupInfo>(chat) || holds<ChatRoom>(chat)) return classifyRoom(chat);
  if (auto message = messageOf(chat)) {
    const std::optional<qint64> id =
        message->chatroomId ? std::optional<qint64>(*message->chatroomId) : std::optional<qint64>();
    // A broadcast message is a group message of the list's own table; its id is the list's, never a
    // group's, so it matches no group row.
    if (std::dynamic_pointer_cast<BroadcastChat>(message)) return changedWithoutIdMark(RowKind::Tag, id);
    if (std::dynamic_pointer_cast<GroupChat>(message)) return changedWithoutIdMark(RowKind::Group, id);
    if (std::dynamic_pointer_cast<Chat>(message)) return changedWithoutIdMark(RowKind::Room, id);
  }
  return {};
}

// Rows hold shared pointers, so copying the row alone would leave both copies on one object. The
// room, group or tag itself is duplicated here; any other row is returned as it is and stays
// shared.
ChatListRow copyRow(const ChatListRow& row) {
  if (const auto room = rowRoom(row)) return std::make_shared<ChatRoom>(*room);
  if (const auto group = rowGroup(row)) return std::make_shared<GroupInfo>(*group);
  if (const auto tag = rowTag(row)) return tag->copy();
  return row;
}

void ChatListLiveUpdate::forgetRememberedChat() {
  lastUpdateRoomid_.reset();
  lastUpdateType_ = -1;
}

LiveUpdateDecision ChatListLiveUpdate::fullReload(std::optional<ChangedChat> changed) {
  forgetRememberedChat();
  LiveUpdateDecision decision;
  decision.action = LiveUpdateDecision::Action::FullReload;
  decision.changed = changed;
  return decision;
}

// Refreshes in place only while the same chat keeps changing at the top. With group 7 in row 0 and
// nothing remembered, its message refreshes the row and remembers group 7, and its next message
// refreshes again. A message for room 9 then reloads, even if room 9 is in row 0 by now, and
// clears the memory, so the following one is judged by position alone.
LiveUpdateDecision ChatListLiveUpdate::topRowRule(const ChangedChat& chat, const QList<ChatListRow>& dataSource) {
  if (lastUpdateRoomid_ && (*lastUpdateRoomid_ != chat.id || lastUpdateType_ != static_cast<int>(chat.kind)))
    return fullReload(chat);
  if (locate(chat, dataSource) != 0) return fullReload(chat);
  lastUpdateRoomid_ = chat.id;
  lastUpdateType_ = static_cast<int>(chat.kind);
  LiveUpdateDecision decision;
  decision.action = LiveUpdateDecision::Action::RefreshTopRow;
  // locate() returned 0, so the list has a first row.
  decision.row = copyRow(dataSource.at(0));
  decision.position = 0;
  return decision;
}

LiveUpdateDecision ChatListLiveUpdate::messageIncoming(const QVariantMap& userInfo,
                                                       const QList<ChatListRow>& dataSource) {
  const QVariant room = userInfo.value(engine::hub::kRoomKey);
  if (!room.isValid() || room.isNull()) return {};
  DLogDebug(kLogIncomingStart);
  LiveUpdateDecision decision = topRowRule(classifyRoom(room), dataSource);
  DLogDebug(kLogIncomingEnd);
  return decision;
}

LiveUpdateDecision ChatListLiveUpdate::messageUpdatedImmediate(const QVariantMap& userInfo,
                                                               const QList<ChatListRow>& dataSource) {
  const QVariant type = userInfo.value(engine::hub::kTypeKey);
  if (!platform::isNumber(type)) return {};
  DLogDebug(kLogImmediateStart);
  const QVariant chatValue = userInfo.value(engine::hub::kChatKey);
  LiveUpdateDecision decision;
  const std::optional<qint64> kind = platform::checkedInt64(type);
  // A number that gives no 64-bit integer becomes -1 and takes the default branch, so inside the
  // cases kind always holds a value.
  switch (kind.value_or(-1)) {
    case 0:
    case 2:
    case 3:
    case 4: {
      const ChangedChat chat = classifyChat(chatValue);
      // Leaves the decision empty and the remembered chat untouched. A broadcast message with an
      // id does go on: its kind matches no row, so it ends in a full reload.
      if (chat.knownWithoutId) break;
      decision = topRowRule(chat, dataSource);
      if (*kind == 2 && decision.action == LiveUpdateDecision::Action::RefreshTopRow) {
        // Refreshed in place, then reloaded all the same; the reload forgets the chat.
        decision.reloadAfterRefresh = true;
        forgetRememberedChat();
      }
      break;
    }
    case 1: {
      bool reload = static_cast<bool>(holds<Announce>(chatValue));
      // An Announce is none of the types messageOf() knows, so its reload stands. For a group
      // message the message type alone decides, a missing one counting as -1.
      if (auto groupChat = std::dynamic_pointer_cast<GroupChat>(messageOf(chatValue))) {
        const int messageType = groupChat->messageType.value_or(-1);
        reload = messageType == kTypeAnnouncementPhoto || messageType == kTypeAnnouncementFile;
      }
      if (reload) decision = fullReload();
      break;
    }
    default:
      break;
  }
  DLogDebug(kLogImmediateEnd);
  return decision;
}

LiveUpdateDecision ChatListLiveUpdate::messageUpdateMulti(const QVariantMap& userInfo,
                                                          const QList<ChatListRow>& dataSource) {
  const QVariant room = userInfo.value(engine::hub::kRoomKey);
  if (!room.isValid() || room.isNull()) return {};
  DLogDebug(kLogMultiStart);
  LiveUpdateDecision decision;
  // Set before the chat is located: a chat that is not listed still leads to a sort, just without
  // a row to refresh. The remembered chat plays no part here.
  decision.action = LiveUpdateDecision::Action::ResortList;
  const int position = locate(classifyRoom(room), dataSource);
  if (position >= 0) {
    decision.row = copyRow(dataSource.at(position));
    decision.position = position;
  }
  DLogDebug(kLogMultiEnd);
  return decision;
}

// The database values go into the copy, so the object the list is showing does not change during
// the read. A tag row is copied but not read again.
ChatListRow ChatListLiveUpdate::rereadRow(const ChatListRow& row) {
  const ChatListRow fresh = copyRow(row);
  if (const auto room = rowRoom(fresh)) room->updateNewPropertyFromDB();
  if (const auto group = rowGroup(fresh)) group->updateNewPropertyFromDB();
  return fresh;
}

int ChatListLiveUpdate::applyRefreshedRow(QList<ChatListRow>& dataSource, const ChatListRow& fresh) {
  if (rowIsNull(fresh)) return -1;
  // Searched for in the list as it is now, since rows may have moved after the decision was made.
  // A chat no longer listed gives -1 and is not inserted.
  const int index = indexOfSameChat(dataSource, fresh);
  if (index >= 0) dataSource[index] = fresh;
  return index;
}

QList<ChatListRow> ChatListLiveUpdate::resortAfterUpdate(const QList<ChatListRow>& dataSource, const ChatListRow& fresh,
                                                         bool disableDraftSync) {
  // The caller's list keeps its rows and order, as the replacement and the sort work on this copy.
  // When fresh is null or not listed, the rows are still sorted.
  QList<ChatListRow> rows = dataSource;
  applyRefreshedRow(rows, fresh);
  return sortChatRoom(rows, disableDraftSync);
}

}  // namespace chatlist

namespace chatlist {

// Priority 101 constructs these strings before static objects of default priority, including those
// in other source files of the same binary, so such objects can already use them while being
// initialized.
[[gnu::init_priority(101)]] const QString kLogIncomingStart = QStringLiteral("chat start update message incoming");
[[gnu::init_priority(101)]] const QString kLogIncomingEnd = QStringLiteral("chat end update message incoming");
[[gnu::init_priority(101)]] const QString kLogImmediateStart = QStringLiteral("chat start update message immediate");
[[gnu::init_priority(101)]] const QString kLogImmediateEnd = QStringLiteral("chat end update message immediate");
[[gnu::init_priority(101)]] const QString kLogMultiStart = QStringLiteral("chat start MessageUpdateMutli");
[[gnu::init_priority(101)]] const QString kLogMultiEnd = QStringLiteral("chat end MessageUpdateMutli");

}  // namespace chatlist
