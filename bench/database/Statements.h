#pragma once
// The statement texts the bare side runs. They are the record classes' own texts, copied here
// because those keep theirs private; the run checks that both sides store and read the same rows,
// so a text that drifts from its record shows up as a mismatch.
namespace bench::sql {

// Chat::createWithDB.
inline constexpr char kInsertChat[] =
    "INSERT INTO Message (status, read_count, owner, msg, chat_room_id, time, msg_type, duedate, tr_id, show, tr_time, "
    "hash_type, hash_id, hash_content_key, from_device, send_time, edited, global_id, server_time, "
    "read_to_delete_second, burn_time, from_uuid, play_status, feedback_record, note_type, "
    "unique_id,topic_sequence_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?)";

// Chat::unreadMessagesGroupByRoomIDWithDataBase with either visibility fragment, then
// AlbumMedia::unreadMessagesGroupByRoomID.
inline constexpr char kUnreadChatsByRoomWithUndecrypted[] =
    "SELECT chat_room_id, count(*) FROM Message WHERE read_count=0 AND (show=1 OR status=-2) GROUP BY chat_room_id";
inline constexpr char kUnreadChatsByRoom[] =
    "SELECT chat_room_id, count(*) FROM Message WHERE read_count=0 AND (show=1) GROUP BY chat_room_id";
inline constexpr char kUnreadAlbumByRoom[] =
    "SELECT chatroom_id, count(*) FROM AlbumMedia WHERE read_count=0 AND show=1 AND is_group = ? GROUP BY chatroom_id";

// Chat::unreadMessagesByRoom (one room's badge).
inline constexpr char kUnreadOneRoomWithUndecrypted[] =
    "SELECT count(*) FROM Message WHERE chat_room_id=? AND read_count=0 AND (show=1 OR status=-2)";
inline constexpr char kUnreadOneRoom[] =
    "SELECT count(*) FROM Message WHERE chat_room_id=? AND read_count=0 AND (show=1)";

// ChatRoom::loadMessageswithOffsetAvoidInprogressAndExpired, with and without the rows not
// decrypted yet. Bound: room, 30, 200, 402[, -2, 402, 30, 200, 400], count, offset.
inline constexpr char kChatPageWithUndecrypted[] =
    "SELECT * FROM Message WHERE chat_room_id = ? AND ((show = 1 AND msg_type NOT IN (?, ?, ?)) OR ((status = ? OR "
    "msg_type = ?) AND msg_type NOT IN (?, ?, ?))) ORDER BY IFNULL(server_time, time) DESC, time DESC LIMIT ? OFFSET ?";
inline constexpr char kChatPage[] =
    "SELECT * FROM Message WHERE chat_room_id = ? AND ((show = 1 AND msg_type NOT IN (?, ?, ?))) ORDER BY "
    "IFNULL(server_time, time) DESC, time DESC LIMIT ? OFFSET ?";

// GroupInfo::loadMessageswithOffsetAvoidInprogressAndExpired, the same on table GroupMessage.
inline constexpr char kGroupPageWithUndecrypted[] =
    "SELECT * FROM GroupMessage WHERE group_id = ? AND ((show = 1 AND msg_type NOT IN (?, ?, ?)) OR ((status = ? OR "
    "msg_type = ?) AND msg_type NOT IN (?, ?, ?))) ORDER BY IFNULL(server_time, time) DESC, time DESC LIMIT ? OFFSET ?";
inline constexpr char kGroupPage[] =
    "SELECT * FROM GroupMessage WHERE group_id = ? AND ((show = 1 AND msg_type NOT IN (?, ?, ?))) ORDER BY "
    "IFNULL(server_time, time) DESC, time DESC LIMIT ? OFFSET ?";

// GroupChat::createWithDB.
inline constexpr char kInsertGroupChat[] =
    "INSERT INTO GroupMessage (status, read_count, owner, msg, group_id, time, msg_type, duedate, tr_id, show, "
    "tr_time, receiver, received_member, read_member, hash_content_key, hash_id, hash_type, from_device, send_time, "
    "edited, global_id, server_time, read_to_delete_second, burn_time, from_uuid, play_status, note_type, "
    "unique_id,topic_sequence_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?)";

// GroupChat::unreadMessagesGroupByGroupIDWithDataBase, then
// AlbumMedia::unreadMessagesGroupByRoomID for the groups' album items.
inline constexpr char kUnreadGroupChatsWithUndecrypted[] =
    "SELECT group_id, count(*) FROM GroupMessage WHERE read_count=0 AND (show=1 OR status=-2) GROUP BY group_id";
inline constexpr char kUnreadGroupChats[] =
    "SELECT group_id, count(*) FROM GroupMessage WHERE read_count=0 AND (show=1) GROUP BY group_id";

// GroupChat::unreadMessagesByGroup (one group's badge).
inline constexpr char kUnreadOneGroupWithUndecrypted[] =
    "SELECT COUNT(*) FROM GroupMessage WHERE group_id=? AND read_count=0 AND (show=1 OR status=-2)";
inline constexpr char kUnreadOneGroup[] =
    "SELECT COUNT(*) FROM GroupMessage WHERE group_id=? AND read_count=0 AND (show=1)";

// The first read after an open.
inline constexpr char kFirstRead[] = "SELECT count(*) FROM sqlite_master";
// The rows from an id on (those a store step stored), for the checks.
inline constexpr char kAllChats[] = "SELECT * FROM Message WHERE id >= ? ORDER BY id";
inline constexpr char kAllGroupChats[] = "SELECT * FROM GroupMessage WHERE id >= ? ORDER BY id";
inline constexpr char kCountChats[] = "SELECT count(*) FROM Message";
inline constexpr char kCountGroupChats[] = "SELECT count(*) FROM GroupMessage";

}  // namespace bench::sql
