// The statements of a new account database and the index tail every open runs.
#include "core/database/DatabaseSchema.h"

namespace {

// Turns one entry's three C strings into a TableStatement. fromLatin1 makes one character of each
// byte, so the literals must stay plain ASCII: a UTF-8 letter of two bytes would become two
// characters. The SQL is written as adjacent literals, which the compiler joins with nothing
// between them, so a piece that ends in the middle of a column definition has to carry its own
// space: "tr_id " and "INTEGER" give "tr_id INTEGER". Without that space SQLite would still accept
// the text, as a column named tr_idINTEGER without a type, and the mistake would show only when a
// query names tr_id.
DatabaseSchema::TableStatement t(const char* table, const char* sql, const char* failLog) {
  // The braces fill the fields in the order the struct declares them: table, sql, failLog. All
  // three are QString, so an exchange of two arguments, or a reordering of the struct's fields,
  // still compiles and would put a log line where SQL is expected.
  return {QString::fromLatin1(table), QString::fromLatin1(sql), QString::fromLatin1(failLog)};
}

}  // namespace

// A CREATE TABLE here shapes only files that do not have the table yet. A column added to an entry
// therefore reaches new files alone; a file that already has the table needs an ALTER TABLE as
// well, from the migration ladder or the tail. The statements carry no IF NOT EXISTS, so running
// one where the table exists fails and changes nothing. The first argument of an entry has to
// match the name in its SQL, because createTable is asked for a table by that name. No table
// declares a foreign key, so SQLite itself does not depend on the order of the entries, but the
// indexes need their tables first.
const std::vector<DatabaseSchema::TableStatement>& DatabaseSchema::firstInstallTables() {
  // Built on the first call and kept for the life of the process; C++ makes this first
  // initialisation thread-safe, so account steps on different threads may call it without a lock
  // of their own. An entry may hold more than one statement: MessageState's text creates the table
  // and then its index. sqlite3_prepare compiles only the first statement of a text, so whatever
  // runs an entry has to go on through the rest, or message_state_priority would be left out. Note
  // and NoteFile alone use AUTOINCREMENT: their ids are never reused, while in a plain INTEGER
  // PRIMARY KEY table a deleted highest id can be given out again.
  static const std::vector<TableStatement> tables = {
      t("Message",
        "CREATE TABLE Message (id INTEGER PRIMARY KEY  NOT NULL , status INTEGER, read_count INTEGER, msg TEXT, "
        "owner TEXT, chat_room_id INTEGER, time NUMERIC, msg_type INTEGER, duedate NUMERIC, show INTEGER, tr_id "
        "INTEGER, tr_time NUMERIC, hash_type INTEGER, hash_id INTEGER, hash_content_key TEXT, from_device INTEGER, "
        "send_time NUMERIC, edited INTEGER, global_id NUMERIC, server_time NUMERIC, burn_time NUMERIC, "
        "read_to_delete_second INTEGER DEFAULT 0, from_uuid TEXT, play_status INTEGER DEFAULT 0, feedback_record "
        "TEXT, note_type INTEGER DEFAULT 0, unique_id TEXT, topic_sequence_id INTEGER DEFAULT 0)",
        "Message Table Create Fail"),
      // pq_key_version: the contact record writes it, and migrated files gain it at 2503290.
      t("Contact",
        "CREATE TABLE Contact (id INTEGER PRIMARY KEY  NOT NULL , account_name TEXT, display_name TEXT, email TEXT, "
        "favorite BOOL, friend BOOL, uuid TEXT, pub_key TEXT, pri_key TEXT, mute BOOL, key_serial TEXT, "
        "edit_display_name TEXT, customId TEXT, photo_key TEXT, encode_hash_id INTEGER, no_read BOOL, new_friend BOOL "
        "DEFAULT false, confirm_date NUMERIC, have_key BOOL DEFAULT false, msg_delete_time INTEGER DEFAULT 0, "
        "server_business_account_id INTEGER, default_key_create_date INTEGER, read_to_delete_second INTEGER DEFAULT 0, "
        "burn_msg_switch BOOL DEFAULT false, block BOOL DEFAULT false, status INTEGER DEFAULT -1, status_message TEXT, "
        "user_id INTEGER DEFAULT -1, website TEXT, website_default_height NUMERIC DEFAULT 180, show_website BOOL "
        "DEFAULT true, text_bubble_color INTEGER DEFAULT 0 ,keep_mute_millisecond INTEGER DEFAULT 0, illegalAlert "
        "INTEGER DEFAULT 0, dark_bg_key TEXT, bg_key TEXT, isDelete BOOL, remark TEXT, official INTEGER DEFAULT 0, "
        "pq_version INTEGER DEFAULT 0, pq_key_version INTEGER DEFAULT 0)",
        "Contact Table Create Fail"),
      t("ChatRoom",
        "CREATE TABLE ChatRoom (id INTEGER PRIMARY KEY  NOT NULL , last_update_time NUMERIC, input_text TEXT, "
        "last_msg_id INTEGER, type INTEGER, contact_id INTEGER, last_read_time NUMERIC, background_file_name TEXT, "
        "draft_server_time NUMERIC, show BOOL)",
        "Chatroom Table Create Fail"),
      t("GroupMessage",
        "CREATE TABLE GroupMessage (id INTEGER PRIMARY KEY  NOT NULL , status INTEGER, read_count INTEGER, msg TEXT, "
        "owner TEXT, group_id INTEGER, time NUMERIC, msg_type INTEGER, duedate NUMERIC, show INTEGER, tr_id INTEGER, "
        "tr_time NUMERIC, receiver TEXT, received_member TEXT, hash_id INTEGER, hash_type INTEGER, read_member TEXT, "
        "hash_content_key TEXT, from_device INTEGER, send_time NUMERIC, edited INTEGER, global_id NUMERIC, server_time "
        "NUMERIC, burn_time NUMERIC, read_to_delete_second INTEGER DEFAULT 0, from_uuid TEXT, play_status INTEGER "
        "DEFAULT 0, feedback_record TEXT, note_type INTEGER DEFAULT 0, unique_id TEXT,topic_sequence_id INTEGER "
        "DEFAULT 0)",
        "GroupMessage Table Create Fail"),
      t("GroupInfo",
        "CREATE TABLE GroupInfo (id INTEGER PRIMARY KEY  NOT NULL , last_update_time NUMERIC, input_text TEXT, "
        "last_msg_id INTEGER, member_list TEXT, group_name TEXT, pub_key TEXT, pri_key TEXT, favorite BOOL, show BOOL, "
        "last_announce_id INTEGER, inviter TEXT, mute BOOL, status INTEGER, photo_key TEXT, hash_id INTEGER, no_read "
        "BOOL, receive_invite_time NUMERIC, sub_topic_time NUMERIC, new_invite INTEGER, check_instant_message BOOL, "
        "confirm_date NUMERIC, msg_delete_time INTEGER DEFAULT 0, background_file_name TEXT, read_to_delete_second "
        "INTEGER DEFAULT 0, burn_msg_switch BOOL DEFAULT false, send_due_date INTEGER DEFAULT 0, qr_code_token TEXT, "
        "keep_mute_millisecond INTEGER DEFAULT 0, bot_ids TEXT, private_message_permission BOOL, illegalAlert INTEGER "
        "DEFAULT 0, member_admin_level INTEGER DEFAULT 0, background_key TEXT, chatroom_function_control INTEGER "
        "DEFAULT 0, member_count, relation INTEGER DEFAULT 0, type INTEGER DEFAULT 0, anonymous_name TEXT, "
        "introduction TEXT, classification INTEGER DEFAULT 0, member_modify_time INTEGER DEFAULT -1, draft_server_time "
        "NUMERIC, official_group INTEGER DEFAULT 0, speaking_frequency INTEGER DEFAULT 0, ban_expired_time INTEGER "
        "DEFAULT 0, last_send_msg_time INTEGER DEFAULT 0, switch_chat BOOL DEFAULT true, disband_timestamp INTEGER "
        "DEFAULT 0, encrypt_mode TEXT, main_chatroom_id INTEGER DEFAULT 0, is_private INTEGER DEFAULT 0)",
        "Create TABLE GroupInfo Fail"),
      t("Announce",
        "CREATE TABLE Announce (id INTEGER PRIMARY KEY  NOT NULL, status INTEGER, read_count INTEGER, subject TEXT, "
        "content TEXT, owner TEXT, chat_room_id INTEGER, start_date NUMERIC, end_date NUMERIC, announce_type INTEGER, "
        "announce_id INTEGER, msg_type INTEGER DEFAULT 0)",
        "Create TABLE Announce Fail"),
      t("GroupKey",
        "CREATE TABLE GroupKey (id INTEGER PRIMARY KEY  NOT NULL, hash_type INTEGER, hash_id INTEGER, key TEXT, "
        "group_id INTEGER, send_count INTEGER, create_date NUMERIC)",
        "Create TABLE GroupKey Fail"),
      t("ContactKey",
        "CREATE TABLE ContactKey (id INTEGER PRIMARY KEY  NOT NULL, hash_type INTEGER, hash_id INTEGER, key TEXT, "
        "contact_id INTEGER, send_count INTEGER, create_date NUMERIC)",
        ""),
      t("ContactPQKey",
        "CREATE TABLE ContactPQKey (id INTEGER PRIMARY KEY  NOT NULL,contact_name TEXT, ecdh_secret TEXT, kem_secret "
        "TEXT, self_version INTEGER DEFAULT 0 , contact_version INTEGER DEFAULT 0, pq_key_version INTEGER DEFAULT 0)",
        "Create TABLE ContactPQKey Fail"),
      t("NoDisturb",
        "CREATE TABLE NoDisturb (id INTEGER PRIMARY KEY  NOT NULL, type INTEGER, target INTEGER, time_from NUMERIC, "
        "time_to NUMERIC, repeat INTEGER, auto_reply TEXT)",
        "Create TABLE NoDisturb Fail"),
      t("RTCCallKey", "CREATE TABLE RTCCallKey (key TEXT PRIMARY KEY NOT NULL, save_time NUMERIC)",
        "Create TABLE RTCCallKey Fail"),
      t("SequenceId",
        "CREATE TABLE SequenceId (topic TEXT PRIMARY KEY NOT NULL, sequence_id NUMERIC, server_time NUMERIC)",
        "Create TABLE SequenceId Fail"),
      t("GroupRead",
        "CREATE TABLE GroupRead (group_id INTEGER NOT NULL, account_name TEXT NOT NULL, read_time NUMERIC, PRIMARY "
        "KEY(group_id, account_name))",
        "Create TABLE GroupRead Fail"),
      t("UpdateMessageTask",
        "CREATE TABLE UpdateMessageTask (type INTEGER PRIMARY KEY NOT NULL, time NUMERIC, new_messages TEXT, "
        "current_sequence_id NUMERIC)",
        "Create TABLE UpdateMessageTask Fail"),
      t("ProcessedSequenceId",
        "CREATE TABLE ProcessedSequenceId (sequence_id NUMERIC PRIMARY KEY  NOT NULL, create_time NUMERIC)",
        "Create TABLE ProcessedSequenceId Fail"),
      t("FeedbackMessge",
        "CREATE TABLE FeedbackMessge(global_id NUMERIC PRIMARY KEY NOT NULL,chatroom_id INTEGER,feedback_type "
        "INTEGER,feedback_value INTEGER,feedback_comment TEXT,feedback_global_id NUMERIC,sever_time NUMERIC,owner "
        "TEXT,duedate NUMERIC)",
        "Create TABLE FeedbackMessge Fail"),
      t("FeedbackGroupMessge",
        "CREATE TABLE FeedbackGroupMessge    (global_id NUMERIC PRIMARY KEY NOT NULL,group_id INTEGER,feedback_type "
        "INTEGER,feedback_value INTEGER,feedback_comment TEXT,feedback_global_id NUMERIC,sever_time NUMERIC,owner "
        "TEXT,duedate NUMERIC)",
        "Create TABLE FeedbackGroupMessge Fail"),
      t("ScheduleMessage",
        "CREATE TABLE ScheduleMessage   (task_id TEXT PRIMARY KEY NOT NULL,chatroom_id INTEGER,message_type "
        "INTEGER,msg TEXT,create_time NUMERIC,trigger_time NUMERIC)",
        "Create Table ScheduleMessage Fail"),
      t("ScheduleGroupMessage",
        "CREATE TABLE ScheduleGroupMessage   (task_id TEXT PRIMARY KEY NOT NULL,group_id INTEGER,message_type "
        "INTEGER,msg TEXT,create_time NUMERIC,trigger_time NUMERIC)",
        "Create Table ScheduleGroupMessage Fail"),
      t("ReminderMessage",
        "CREATE TABLE ReminderMessage   (id INTEGER PRIMARY KEY NOT NULL,chatroom_id INTEGER,global_id "
        "INTEGER,message_type INTEGER,msg TEXT,owner TEXT,create_time NUMERIC,trigger_time NUMERIC,is_group INTEGER, "
        "unread BOOL, update_time NUMERIC )",
        "Create Table ReminderMessage Fail"),
      t("SafeBoxMessage",
        "CREATE TABLE SafeBoxMessage(id INTEGER PRIMARY KEY NOT NULL,global_id NUMERIC,server_time NUMERIC,msg_type "
        "INTEGER,msg TEXT,chatroom_id INTEGER,time NUMERIC,sender TEXT,downloadStatus INTEGER,is_group "
        "INTEGER,keep_key TEXT, create_time NUMERIC, keep_id NUMERIC, upload_key TEXT)",
        "Create TABLE SafeBoxMessage Fail"),
      t("Tag",
        "CREATE TABLE Tag(tag_id INTEGER PRIMARY KEY NOT NULL,tag_name TEXT,member_count INTEGER,status INTEGER)",
        "Create TABLE Tag Fail"),
      t("TagContact",
        "CREATE TABLE TagContact(tag_id INTEGER,user_name TEXT,user_id INTEGER NOT NULL,contact_type INTEGER NOT "
        "NULL,status INTEGER,PRIMARY KEY(tag_id, user_id, contact_type))",
        "Create TABLE TagContact Fail"),
      t("PostCache", "CREATE TABLE PostCache   (room_id TEXT PRIMARY KEY NOT NULL,post_data TEXT,update_time NUMERIC)",
        "Create Table PostCache Fail"),
      t("PostRead", "CREATE TABLE PostRead   (note_id INTEGER PRIMARY KEY NOT NULL,read_time NUMERIC)",
        "Create Table PostRead Fail"),
      t("BroadcastMessage",
        "CREATE TABLE BroadcastMessage (id INTEGER PRIMARY KEY  NOT NULL , status INTEGER, read_count INTEGER, msg "
        "TEXT, owner TEXT, group_id INTEGER, time NUMERIC, msg_type INTEGER, duedate NUMERIC, show INTEGER, tr_id "
        "INTEGER, tr_time NUMERIC, receiver TEXT, received_member TEXT, hash_id INTEGER, hash_type INTEGER, "
        "read_member TEXT, hash_content_key TEXT, from_device INTEGER, send_time NUMERIC, edited INTEGER, global_id "
        "NUMERIC, server_time NUMERIC, burn_time NUMERIC, read_to_delete_second INTEGER DEFAULT 0, from_uuid TEXT, "
        "play_status INTEGER DEFAULT 0, feedback_record TEXT, note_type INTEGER DEFAULT 0)",
        "BroadcastMessage Table Create Fail"),
      t("UnFinishedControl",
        "CREATE TABLE UnFinishedControl (id INTEGER PRIMARY KEY NOT NULL,control_type INTEGER,payload TEXT)",
        "Create Table UnFinishedControl Fail"),
      t("DeletedMessage",
        "CREATE TABLE DeletedMessage (global_id INTEGER PRIMARY KEY NOT NULL,server_time NUMERIC,is_deleted INTEGER)",
        "Create Table DeletedMessage Fail"),
      t("DeletedChatroom",
        "CREATE TABLE DeletedChatroom (chatroom_name TEXT PRIMARY KEY NOT NULL,delete_time NUMERIC,is_deleted INTEGER)",
        "Create Table DeletedChatroom Fail"),
      t("Setting", "CREATE TABLE Setting (setting_key TEXT PRIMARY KEY NOT NULL,setting_value TEXT)",
        "Create Table Setting Fail"),
      t("AskKey",
        "CREATE TABLE AskKey (account TEXT NOT NULL,hash_id INTEGER NOT NULL,send_time NUMERIC NOT NULL,hash_type "
        "INTEGER NOT NULL,PRIMARY KEY(account,hash_id))",
        "Create Table AskKey Fail"),
      t("NotificationMessage",
        "CREATE TABLE NotificationMessage (id INTEGER PRIMARY KEY NOT NULL,type INTEGER,sender TEXT,group_id "
        "INTEGER,global_id INTEGER,time NUMERIC,unread BOOL, content TEXT)",
        "Create Table NotificationMessage Fail"),
      t("AlbumMedia",
        "CREATE TABLE AlbumMedia (id INTEGER PRIMARY KEY NOT NULL, album_id TEXT, album_index INTEGER, album_msg "
        "TEXT, tr_time NUMERIC, server_time NUMERIC, status INTEGER, global_id INTEGER, feedback_record TEXT, msg_type "
        "INTEGER, show INTEGER, owner TEXT, read_count INTEGER, chatroom_id INTEGER, is_group INTEGER, unique_id TEXT, "
        "topic_sequence_id INTEGER DEFAULT 0)",
        "ArchiveGroupMessage Table Create Fail"),
      t("Note",
        "CREATE TABLE Note    (local_note_id INTEGER PRIMARY KEY AUTOINCREMENT,server_note_id INTEGER,type "
        "TEXT,note_action TEXT,room_id TEXT,payload TEXT,receivers TEXT,expire_time NUMERIC,status INTEGER DEFAULT 0)",
        "Create TABLE Note Fail"),
      t("NoteFile",
        "CREATE TABLE NoteFile    (id INTEGER PRIMARY KEY AUTOINCREMENT,local_note_id INTEGER,file_name TEXT,file_path "
        "TEXT,thumb_path TEXT,file_size INTEGER,width NUMERIC,height NUMERIC,object_id TEXT,thumb_obj_id TEXT)",
        "Create TABLE NoteFile Fail"),
      t("Draft", "CREATE TABLE Draft    (identify_id TEXT PRIMARY KEY,value TEXT)", "Create TABLE Draft Fail"),
      // Two statements: the table and its priority index.
      t("MessageState",
        "CREATE TABLE MessageState( topic TEXT PRIMARY KEY, sequence_id NUMERIC NOT NULL, target_sequence_id NUMERIC "
        "NOT NULL, priority INTEGER DEFAULT 0);CREATE INDEX IF NOT EXISTS message_state_priority ON "
        "MessageState(priority);",
        ""),
      t("Processed",
        "CREATE TABLE Processed ( topic TEXT NOT NULL, sequence_id NUMERIC NOT NULL, create_time NUMERIC NOT NULL, "
        "PRIMARY KEY(topic ,sequence_id ));",
        ""),
      // Link previews, keyed by a digest of the link; older files gain it at their next open.
      t("LinkPreview",
        "CREATE TABLE LinkPreview (url_hash TEXT PRIMARY KEY NOT NULL, webDescription TEXT, title TEXT, imageURL "
        "TEXT, canonicalUrl TEXT, finalUrl TEXT, update_time NUMERIC)",
        "Create TABLE LinkPreview Fail"),
  };
  // Hands out the shared vector itself, without a copy. It is const and never grows, so a
  // reference or pointer to an entry stays valid until the static is destroyed at process exit;
  // code that runs in destructors of other statics should not rely on it. A walk from front to
  // back creates Message first and LinkPreview last. The keys also decide what a repeated insert
  // does: GroupRead has the pair (group_id, account_name) as its key, so a second plain INSERT for
  // the same group and account fails, and a newer read_time has to come through an update or a
  // replacing insert.
  return tables;
}

// These run after the tables, since CREATE INDEX fails when its table is missing. Apart from the
// four AlbumMedia indexes at the head, they have no IF NOT EXISTS, so a second run on the same
// file fails with "already exists". Index names share one namespace across the whole database,
// which is why the Message and GroupMessage twins need different names. Table names are matched
// without regard to case, so "contact(user_id)" lands on Contact. Correcting one of the mismatched
// names would give existing files a second index over the same columns wherever the new name was
// created, with every write then maintaining both.
const QStringList& DatabaseSchema::firstInstallIndexes() {
  // Some names do not match their columns (contact_key_*, feedbackGroupMessge_chatroom_id_idx):
  // existing files carry these names.
  static const QStringList indexes = {
      QStringLiteral("CREATE INDEX IF NOT EXISTS album_id_idx ON AlbumMedia(album_id)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS album_status_idx ON AlbumMedia(status)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS album_global_id_idx ON AlbumMedia(global_id)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS album_room_id_idx ON AlbumMedia(is_group,chatroom_id)"),
      QStringLiteral("CREATE INDEX announce_chatroom_id_idx ON Announce(chat_room_id)"),
      QStringLiteral("CREATE INDEX announce_time_idx ON Announce(start_date)"),
      QStringLiteral("CREATE INDEX message_chatroom_id_show_from_idx ON Message(chat_room_id, show)"),
      QStringLiteral("CREATE INDEX message_message_load_idx ON Message(chat_room_id, from_device, owner, show)"),
      QStringLiteral("CREATE INDEX message_time_idx ON Message(time)"),
      QStringLiteral("CREATE INDEX group_message_chatroom_id_show_from_idx ON GroupMessage(group_id, show)"),
      QStringLiteral("CREATE INDEX group_message_message_load_idx ON GroupMessage(group_id, from_device, owner, show)"),
      QStringLiteral("CREATE INDEX group_message_time_idx ON GroupMessage(time)"),
      QStringLiteral("CREATE INDEX feedbackMessge_chatroom_id_idx ON FeedbackMessge(chatroom_id)"),
      QStringLiteral("CREATE INDEX feedbackMessge_feedback_global_id_idx ON FeedbackMessge(feedback_global_id)"),
      QStringLiteral("CREATE INDEX feedbackGroupMessge_chatroom_id_idx ON FeedbackGroupMessge(group_id)"),
      QStringLiteral(
          "CREATE INDEX feedbackGroupMessge_feedback_global_id_idx ON FeedbackGroupMessge(feedback_global_id)"),
      QStringLiteral("CREATE INDEX scheduleMessage_chatroom_id_idx ON ScheduleMessage(chatroom_id)"),
      QStringLiteral("CREATE INDEX scheduleGroupMessage_group_id_idx ON ScheduleGroupMessage(group_id)"),
      QStringLiteral("CREATE INDEX reminderMessage_chatroom_id_idx ON ReminderMessage(chatroom_id)"),
      QStringLiteral("CREATE INDEX SafeBoxMessage_msg_type_idx ON SafeBoxMessage(msg_type)"),
      QStringLiteral("CREATE INDEX SafeBoxMessage_keep_id_idx ON SafeBoxMessage(keep_id)"),
      QStringLiteral("CREATE INDEX SafeBoxMessage_keep_key_idx ON SafeBoxMessage(keep_key)"),
      QStringLiteral("CREATE INDEX message_global_id_idx ON Message(global_id)"),
      QStringLiteral("CREATE INDEX groupmessage_global_id_idx ON GroupMessage(global_id)"),
      QStringLiteral("CREATE INDEX broadcast_message_chatroom_id_show_from_idx ON BroadcastMessage(group_id, show)"),
      QStringLiteral(
          "CREATE INDEX broadcast_message_message_load_idx ON BroadcastMessage(group_id, from_device, owner, show)"),
      QStringLiteral("CREATE INDEX broadcast_message_time_idx ON BroadcastMessage(time)"),
      QStringLiteral("CREATE INDEX contact_user_id_idx ON contact(user_id)"),
      QStringLiteral("CREATE INDEX contact_account_name_idx ON contact(account_name)"),
      QStringLiteral("CREATE INDEX chatroom_idx ON ChatRoom(contact_id)"),
      QStringLiteral("CREATE INDEX message_read_count ON Message(read_count)"),
      QStringLiteral("CREATE INDEX group_message_read_count ON GroupMessage(read_count)"),
      QStringLiteral("CREATE INDEX DeletedMessage_server_time_idx ON DeletedMessage(server_time)"),
      QStringLiteral("CREATE INDEX DeletedMessage_is_deleted_idx ON DeletedMessage(is_deleted)"),
      QStringLiteral("CREATE INDEX DeletedChatroom_is_deleted_idx ON DeletedChatroom(is_deleted)"),
      QStringLiteral("CREATE INDEX contact_friend_idx ON Contact(friend)"),
      QStringLiteral("CREATE INDEX contact_favorite_idx ON Contact(favorite)"),
      QStringLiteral("CREATE INDEX group_favorite_idx ON GroupInfo(favorite)"),
      QStringLiteral("CREATE INDEX group_message_tridtime_idx ON GroupMessage(tr_id, tr_time)"),
      QStringLiteral("CREATE INDEX message_tridtime_idx ON Message(tr_id, tr_time)"),
      QStringLiteral("CREATE INDEX contact_key_contact_id_idx ON ContactKey(hash_id)"),
      QStringLiteral("CREATE INDEX contact_key_hash_id_idx ON ContactKey(contact_id)"),
      QStringLiteral("CREATE INDEX note_file_note_id_idx ON NoteFile(local_note_id)"),
  };
  // Column order inside an index decides which queries can seek in it. message_message_load_idx
  // starts with chat_room_id, then from_device, owner and show: a query fixing the room and
  // from_device narrows by both, one fixing the room and show narrows by the room and can only
  // filter on show, and one fixing show alone has no leading column to seek by. For the same
  // reason a look-up through album_room_id_idx has to give is_group as well as chatroom_id. That
  // first column also keeps apart a single chat and a group with the same number, for example (0,
  // 7) and (1, 7).
  return indexes;
}

// Because these run again on files that already have them, each statement must be repeatable. IF
// NOT EXISTS does that for the indexes, but it compares names only: adding a column to the text of
// message_pins_idx would change new files and leave the four-column index in existing ones. A
// changed definition therefore needs a new name, or a DROP INDEX ahead of it. Each statement also
// needs its table and columns in place, so a tail entry on a new column has to run after whatever
// adds that column. An index new to a file is built from all rows of its table, which makes that
// one open slower on a long history.
const QStringList& DatabaseSchema::indexTail() {
  // A partial index serves only queries whose WHERE implies its own. Its entries come and go with
  // the row: a read_count going from 0 to 1 drops the row from message_unread_idx, and
  // read_to_delete_second = 30 with a null burn_time stays in group_message_burn_pending_idx until
  // burn_time is set. The expression indexes need the query to spell IFNULL(server_time, time) the
  // same way. A row with server_time null and time 500 sorts at 500; with server_time 480 it sorts
  // at 480. In the first-unread indexes time runs downwards: of two rows at 900 with times 880 and
  // 895, the 895 one comes first.
  static const QStringList tail = {
      QStringLiteral("CREATE INDEX IF NOT EXISTS message_msg_unique_id_idx ON Message(unique_id)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS group_message_msg_unique_id_idx ON GroupMessage(unique_id)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS group_message_group_id ON GroupMessage(group_id)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS message_chatroom_id ON Message(chat_room_id)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS notification_message_global_id ON NotificationMessage(global_id)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS group_message_status_idx ON GroupMessage(status)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS message_status_idx ON Message(status)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS group_message_duedate_idx ON GroupMessage(duedate)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS message_duedate_idx ON Message(duedate)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS message_type_idx ON Message(msg_type)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS message_from_device_idx ON Message(from_device)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS groupmessage_type_idx ON GroupMessage(msg_type)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS groupmessage_from_device_idx ON GroupMessage(from_device)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS contact_confirm_date_idx ON Contact(confirm_date)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS group_confirm_date_idx ON GroupInfo(confirm_date)"),
      // Unread rows only, holding every column the unread counts read, so that a count touches no
      // message row. read_count leads although it is always 0 here: the planner takes a partial
      // index only through a column the statement compares.
      QStringLiteral("CREATE INDEX IF NOT EXISTS message_unread_idx ON Message(read_count, chat_room_id, show, "
                     "status, owner) WHERE read_count = 0"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS group_message_unread_idx ON GroupMessage(read_count, group_id, "
                     "show, status, owner) WHERE read_count = 0"),
      // Own rows the service has not taken yet (no global id): the in-progress and expired checks
      // of the chat list and the conversations. Its columns extend message_message_load_idx's, so
      // the planner prefers it for those checks.
      QStringLiteral("CREATE INDEX IF NOT EXISTS message_unsent_idx ON Message(from_device, show, owner, "
                     "chat_room_id, time) WHERE global_id IS NULL"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS group_message_unsent_idx ON GroupMessage(from_device, show, owner, "
                     "group_id, time) WHERE global_id IS NULL"),
      // The chat list's first screen: the rooms with the newest last message, read in that order
      // without visiting every room.
      QStringLiteral("CREATE INDEX IF NOT EXISTS chatroom_last_update_time_idx ON ChatRoom(last_update_time)"),
      // A conversation's pages: one room's rows in the pages' order (server time, else local time,
      // then local time), with the columns the pages filter on, so that a page reads only its own
      // rows of its own room and needs no sort.
      QStringLiteral("CREATE INDEX IF NOT EXISTS message_page_idx ON Message(chat_room_id, IFNULL(server_time, time), "
                     "time, show, msg_type, status)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS group_message_page_idx ON GroupMessage(group_id, "
                     "IFNULL(server_time, time), time, show, msg_type, status)"),
      // A conversation's or a group's first unread message, which opening it looks for before its
      // first page: one room's unread rows in the look-up's order. Without it the page index, which
      // gives the order but not the unread rows, walks every row of a room that has none.
      QStringLiteral("CREATE INDEX IF NOT EXISTS message_first_unread_idx ON Message(chat_room_id, show, read_count, "
                     "IFNULL(server_time, time), time DESC)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS group_message_first_unread_idx ON GroupMessage(group_id, show, "
                     "read_count, IFNULL(server_time, time), time DESC)"),
      // A conversation's or a group's pins, read as it opens: the room's rows of the pin kind,
      // newest first. The room and kind indexes alone leave the planner walking every row of a
      // long history for the few pins.
      QStringLiteral("CREATE INDEX IF NOT EXISTS message_pins_idx ON Message(chat_room_id, msg_type, show, "
                     "server_time)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS group_message_pins_idx ON GroupMessage(group_id, msg_type, show, "
                     "server_time)"),
      // A group's read-to-delete rows whose countdown has not started: what a member's burn
      // receipt and a read on another device look for, without walking the group's history. A
      // row without a read-to-delete time (nearly every received one) gets no entry.
      QStringLiteral("CREATE INDEX IF NOT EXISTS group_message_burn_pending_idx ON GroupMessage(group_id, owner) "
                     "WHERE read_to_delete_second <> 0 AND burn_time IS NULL"),
      // The only way AskKey.cold_down enters a file; fails harmlessly once it is there.
      QStringLiteral("ALTER TABLE AskKey ADD cold_down INTEGER DEFAULT 0"),
  };
  // The ALTER TABLE stands last because it is the one entry expected to fail: SQLite has no IF NOT
  // EXISTS for adding a column. On a new file AskKey starts with four columns and the first run
  // adds cold_down as the fifth, with rows already there reading 0; the next run ends in
  // "duplicate column name". That error undoes only its own statement, so the caller must carry on
  // and not roll back the step's transaction. Each index has its price: with both lists a Message
  // row is kept in up to 17 indexes, 15 full ones and two partial ones, and an insert writes to
  // every one that applies.
  return tail;
}
