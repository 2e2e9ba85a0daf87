/*
 * Answers questions about a row by finding which of the three pointer types the variant holds and
 * then whether that pointer is set. A row holding a null pointer therefore counts as having no
 * record, whatever its type. rowKind and rowId do this for sameChat and rowIsNull, while the name
 * and favourite lookups use the header's helpers.
 */
#include "core/chatlist/ChatListRow.h"

namespace chatlist {

// Read in place: copying the shared pointers out costs two atomic counts per look, and the list
// looks at every row of thousands on each hand-over.
RowKind rowKind(const ChatListRow& row) {
  if (const auto* room = std::get_if<ChatRoomPtr>(&row)) return *room ? RowKind::Room : RowKind::None;
  if (const auto* group = std::get_if<GroupInfoPtr>(&row)) return *group ? RowKind::Group : RowKind::None;
  if (const auto* tag = std::get_if<TagPtr>(&row)) return *tag ? RowKind::Tag : RowKind::None;
  return RowKind::None;
}

std::optional<qint64> rowId(const ChatListRow& row) {
  if (const auto* room = std::get_if<ChatRoomPtr>(&row)) {
    if (*room) return (*room)->chatRoomId();
  } else if (const auto* group = std::get_if<GroupInfoPtr>(&row)) {
    if (*group) return (*group)->groupId;
  } else if (const auto* tag = std::get_if<TagPtr>(&row)) {
    if (*tag && (*tag)->tag_id) return qint64(*(*tag)->tag_id);
  }
  return std::nullopt;
}

bool sameChat(const ChatListRow& a, const ChatListRow& b) {
  const RowKind kind = rowKind(a);
  // Two null rows are not the same chat, and neither are two records without an id. Room 7 and
  // group 7 differ already by kind.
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
      // The account name stands in only when the contact's search key is empty; a room without a
      // contact uses its own key.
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
