#pragma once
// The statement texts the bare side runs: the record classes' own texts behind the chat list's
// "All" filter, copied here because those keep theirs private. The run checks the bare rows
// against the program's and against the data, so a text that drifts from its record shows up as
// a mismatch.
namespace bench::chatlistsql {

// ChatRoom::listHaveMessageChatRoomsAvoidFavorite and ChatRoom::listHaveDraftChatRoomsWithDB.
inline constexpr char kRoomsAvoidFavorite[] =
    "SELECT *, A1.id AS CID, A2.id AS RoomID FROM Contact A1, ChatRoom A2 WHERE A1.id = A2.contact_id AND "
    "((EXISTS(SELECT id FROM Message WHERE Message.id = A2.last_msg_id AND Message.chat_room_id = A2.id AND "
    "Message.show=1) OR EXISTS(SELECT chat_room_id, show FROM Message WHERE Message.chat_room_id = A2.id AND "
    "Message.show=1) OR EXISTS(SELECT chat_room_id FROM Announce WHERE Announce.chat_room_id = A2.id)) OR (A2.show = "
    "1))";
inline constexpr char kDraftRooms[] =
    "SELECT *, A1.id AS CID, A2.id AS RoomID FROM Contact A1, ChatRoom A2 WHERE A1.id = A2.contact_id AND "
    "length(input_text)>20 ";

// Contact::listFavoriteContactsInculdeBlockWithDB (bound: 1).
inline constexpr char kFavoriteContacts[] =
    "SELECT id, account_name, display_name, email, favorite, friend, mute, photo_key, edit_display_name, no_read, "
    "new_friend, confirm_date, have_key, msg_delete_time, status_message, user_id, illegalAlert, isDelete, remark, "
    "official, customId FROM Contact WHERE favorite=?";
// ChatRoom::readByAccountName: the room of a contact (bound: contact id, type).
inline constexpr char kRoomByContact[] = "SELECT * FROM ChatRoom WHERE contact_id=? AND type = ?";
// Chat::read: the last message of a room.
inline constexpr char kReadChat[] = "SELECT * FROM Message WHERE id=? AND show=1";
// The room lists' batched form of it: kReadChatsBatch ids to a statement, places past the last id
// bound to NULL.
inline constexpr int kReadChatsBatch = 100;
inline constexpr char kReadChatsHead[] = "SELECT * FROM Message WHERE id IN (";
inline constexpr char kReadChatsTail[] = ") AND show=1";
// Chat::unreadMessagesByRoom and AlbumMedia::unreadMessagesCount, by the edition's visibility.
inline constexpr char kUnreadOneRoomWithUndecrypted[] =
    "SELECT count(*) FROM Message WHERE chat_room_id=? AND read_count=0 AND (show=1 OR status=-2)";
inline constexpr char kUnreadOneRoom[] =
    "SELECT count(*) FROM Message WHERE chat_room_id=? AND read_count=0 AND (show=1)";
inline constexpr char kAlbumUnreadOneRoomWithUndecrypted[] =
    "SELECT count(*) FROM AlbumMedia WHERE is_group = ? AND chatroom_id = ? AND read_count=0 AND (show=1 OR "
    "status=-2)";
inline constexpr char kAlbumUnreadOneRoom[] =
    "SELECT count(*) FROM AlbumMedia WHERE is_group = ? AND chatroom_id = ? AND read_count=0 AND show=1";

// Chat::unreadMessagesGroupByRoomIDWithDataBase and GroupChat::unreadMessagesGroupByGroupIDWithDataBase,
// each followed by AlbumMedia::unreadMessagesGroupByRoomID (bound: is_group).
inline constexpr char kUnreadByRoomWithUndecrypted[] =
    "SELECT chat_room_id, count(*) FROM Message WHERE read_count=0 AND (show=1 OR status=-2) GROUP BY chat_room_id";
inline constexpr char kUnreadByRoom[] =
    "SELECT chat_room_id, count(*) FROM Message WHERE read_count=0 AND (show=1) GROUP BY chat_room_id";
inline constexpr char kUnreadByGroupWithUndecrypted[] =
    "SELECT group_id, count(*) FROM GroupMessage WHERE read_count=0 AND (show=1 OR status=-2) GROUP BY group_id";
inline constexpr char kUnreadByGroup[] =
    "SELECT group_id, count(*) FROM GroupMessage WHERE read_count=0 AND (show=1) GROUP BY group_id";
inline constexpr char kAlbumUnreadByRoom[] =
    "SELECT chatroom_id, count(*) FROM AlbumMedia WHERE read_count=0 AND show=1 AND is_group = ? GROUP BY chatroom_id";

// GroupInfo::listFavoriteGroupsWithDB (bound: 1, 1), listHaveDraftGroupMessageWithDB (bound: 1),
// listHaveMessageGroupsAvoidFavorite, listUnjoinGroups (bound: 1).
inline constexpr char kFavoriteGroups[] =
    "SELECT * FROM GroupInfo WHERE favorite = ? AND status = ? ORDER BY LOWER(group_name)";
inline constexpr char kDraftGroups[] =
    "SELECT * FROM GroupInfo WHERE length(input_text)>20 AND status = ? ORDER BY LOWER(group_name)";
inline constexpr char kGroupsAvoidFavorite[] =
    "SELECT * FROM GroupInfo WHERE EXISTS(SELECT id FROM GroupMessage WHERE GroupMessage.id = GroupInfo.last_msg_id "
    "AND GroupMessage.group_id = GroupInfo.id AND GroupMessage.show=1) OR EXISTS(SELECT group_id FROM GroupMessage "
    "WHERE GroupMessage.group_id = GroupInfo.id AND GroupMessage.show=1) OR GroupInfo.show = 1";
inline constexpr char kUnjoinedGroups[] = "SELECT * FROM GroupInfo WHERE relation <> ? ORDER BY LOWER(group_name)";
// GroupChat::read: a group's last message, then its sender's contact (Contact::readByAccountName).
inline constexpr char kReadGroupChat[] = "SELECT * FROM GroupMessage WHERE id=? AND show=1";
inline constexpr char kContactByName[] = "SELECT * FROM Contact WHERE account_name=?";
// GroupInfo::haveExpiredMessage: the account's own messages whose sending expired.
inline constexpr char kGroupExpired[] =
    "SELECT * FROM GroupMessage WHERE group_id=? AND owner=? AND from_device=? AND show=1 AND global_id IS NULL AND ( "
    "(status = ? AND msg_type = ?) OR (status < ? AND msg_type = ?) OR (status < ? AND msg_type = ?) OR (((status < ?) "
    "OR (status =?)) AND msg_type = ?) OR (((status < ?) OR (status =?)) AND msg_type = ?) OR (status = ? AND msg_type "
    "= ?) OR (status = ? AND msg_type = ?) ) AND time < ? ORDER BY IFNULL(server_time, time) ASC, time ASC";

}  // namespace bench::chatlistsql
