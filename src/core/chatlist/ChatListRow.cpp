#include "core/chatlist/ChatListRow.h"

namespace chatlist {

RowKind rowKind(const ChatListRow& row) {
  if (rowRoom(row)) return RowKind::Room;
  if (rowGroup(row)) return RowKind::Group;
  if (rowTag(row)) return RowKind::Tag;
  return RowKind::None;
}

std::optional<qint64> rowId(const ChatListRow& row) {
  if (const auto room = rowRoom(row)) return room->chatRoomId();
  if (const auto group = rowGroup(row)) return group->groupId;
  if (const auto tag = rowTag(row)) {
    if (tag->tag_id) return qint64(*tag->tag_id);
  }
  return std::nullopt;
}

bool sameChat(const ChatListRow& a, const ChatListRow& b) {
  const RowKind kind = rowKind(a);
  if (kind == RowKind::None || kind != rowKind(b)) return false;
  const auto idA = rowId(a);
  const auto idB = rowId(b);
  return idA && idB && *idA == *idB;
}

bool rowIsFavorite(const ChatListRow& row) {
  if (const auto room = rowRoom(row)) return room->ownContact && room->ownContact->favorite;
  if (const auto group = rowGroup(row)) return group->favorite;
  return false;
}

bool rowIsNull(const ChatListRow& row) {
  return rowKind(row) == RowKind::None;
}

QString rowShownName(const ChatListRow& row) {
  if (const auto room = rowRoom(row)) {
    if (const ContactPtr& contact = room->ownContact) {
      const QString key = contact->searchKey();
      return key.isEmpty() ? contact->accountName : key;
    }
    return room->searchKey;
  }
  if (const auto group = rowGroup(row)) return group->searchKey();
  if (const auto tag = rowTag(row)) return tag->searchKey();
  return {};
}

bool rowMatchesSearch(const ChatListRow& row, const QString& text) {
  return rowShownName(row).contains(text, Qt::CaseInsensitive);
}

}  // namespace chatlist
