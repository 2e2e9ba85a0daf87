#pragma once
// One row of a list of conversations: a one-to-one room, a group (or anonymous group) or a
// broadcast list. A row is identified by its kind and its id (chatRoomId, groupId or tag_id).
#include <QMetaType>
#include <optional>
#include <variant>

#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Tag.h"

namespace chatlist {

using ChatListRow = std::variant<ChatRoomPtr, GroupInfoPtr, TagPtr>;

// Kind of a changed chat as the live updates classify it: 0 one-to-one, 1 group, -1 none.
enum class RowKind { None = -1, Room = 0, Group = 1, Tag = 2 };

RowKind rowKind(const ChatListRow& row);
// chatRoomId, groupId or tag_id; empty for a null record or a record without an id.
std::optional<qint64> rowId(const ChatListRow& row);
// Same kind and same present id.
bool sameChat(const ChatListRow& a, const ChatListRow& b);
// The room's contact's favourite flag, the group's favourite flag; false otherwise.
bool rowIsFavorite(const ChatListRow& row);
// True when the row holds no record.
bool rowIsNull(const ChatListRow& row);
// The name the row shows, which is also what the list's search matches: for a one-to-one room its
// contact's remark, else display name, else account name (the own safe box has its fixed name);
// for a group or broadcast list its name. Empty for a null record.
QString rowShownName(const ChatListRow& row);
// Whether the shown name contains the text, ignoring case; an empty text matches every row.
bool rowMatchesSearch(const ChatListRow& row, const QString& text);

inline ChatRoomPtr rowRoom(const ChatListRow& row) {
  auto* p = std::get_if<ChatRoomPtr>(&row);
  return p ? *p : nullptr;
}
inline GroupInfoPtr rowGroup(const ChatListRow& row) {
  auto* p = std::get_if<GroupInfoPtr>(&row);
  return p ? *p : nullptr;
}
inline TagPtr rowTag(const ChatListRow& row) {
  auto* p = std::get_if<TagPtr>(&row);
  return p ? *p : nullptr;
}

}  // namespace chatlist

Q_DECLARE_METATYPE(chatlist::ChatListRow)
