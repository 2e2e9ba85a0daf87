// Every step of the ladder belongs to the file format: older files in use must still open.
#include "core/database/DatabaseMigration.h"

#include <functional>
#include <utility>
#include <vector>

#include "core/database/DatabaseSchema.h"
#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"

using database::Connection;
using database::ResultSet;

namespace {

using Step = std::function<void(Connection&, int storedDate)>;

// Runs one statement and drops its result, which the ladder relies on. SQLite refuses to add a
// column or create a table or index that already exists, and a file may meet the same change
// twice. Such a refusal must not stop the statements after it. A mistyped statement is passed over
// just as quietly, so try a new step on a file that really lacks the change.
void run(Connection& db, const char* sql, const QVariantList& arguments = {}) {
  db.executeUpdate(QString::fromLatin1(sql), arguments);
}

// Like run(), a failure does not stop the step, but it leaves a debug line. The text goes in as an
// argument, not as the format, so a percent sign in it is not interpreted.
void runLogged(Connection& db, const char* sql, const char* failLog) {
  if (!db.executeUpdate(QString::fromLatin1(sql))) DLogDebug("%@", failLog);
}

// A table as a new file has it.
void create(Connection& db, const char* table) {
  // The statement comes from DatabaseSchema, so the table gets the columns of a new file at once.
  // If a later step adds a column that this form already has, that ADD is refused and ignored.
  DatabaseSchema::createTable(db, QString::fromLatin1(table));
}

// An older form of a table's statement; a failure logs the table's creation line.
void createOlder(Connection& db, const char* table, const char* sql) {
  // The older form is kept because later steps build on it. SequenceId is made with two columns
  // here, and step 200507 adds server_time. On success nothing more happens; on failure the
  // first-install list is searched only for the log text, and a table not listed there, or listed
  // without a text, logs nothing.
  if (db.executeUpdate(QString::fromLatin1(sql))) return;
  for (const auto& statement : DatabaseSchema::firstInstallTables()) {
    if (statement.table == QLatin1String(table) && !statement.failLog.isEmpty()) DLogDebug("%@", statement.failLog);
  }
}

// Shared by steps 190813 and 200616. The number in the log text is fixed, so a line with 190813
// may come from either step. A file that runs both gets the column from the first and a logged
// refusal from the second.
void safeBoxKeepKey(Connection& db) {
  runLogged(db, "ALTER TABLE SafeBoxMessage ADD keep_key TEXT", "ALTER TABLE SafeBoxMessage Fail(190813)");
}
// Also called by 190813's neighbour 190814 and again by 200616, under the same conditions as
// keep_key.
void safeBoxCreateTime(Connection& db) {
  runLogged(db, "ALTER TABLE SafeBoxMessage ADD create_time NUMERIC", "ALTER TABLE SafeBoxMessage Fail(190814)");
}
// Called by steps 191204 and 200616. The keep_key index needs the column that safeBoxKeepKey()
// adds, so that helper has to have run before this one; both callers come after it. The keep_id
// index likewise follows its own ALTER.
void safeBoxKeepId(Connection& db) {
  runLogged(db, "ALTER TABLE SafeBoxMessage ADD keep_id NUMERIC",
            "ALTER TABLE SafeBoxMessage ADD keep_id Fail(191205)");
  runLogged(db, "CREATE INDEX SafeBoxMessage_keep_key_idx ON SafeBoxMessage(keep_key)",
            "CREATE INDEX SafeBoxMessage_keep_key_idx Fail(191205)");
  runLogged(db, "CREATE INDEX SafeBoxMessage_keep_id_idx ON SafeBoxMessage(keep_id)",
            "CREATE INDEX SafeBoxMessage_keep_id_idx Fail(191205)");
}

// The ladder, oldest step first: the version each step belongs to, and its work. Keys are compared
// as plain integers and steps run in list order, so the list must stay ascending. After 230921 the
// keys have seven digits; 2401120 is still the larger number, but a new six-digit key would be
// skipped by files already stored at a seven-digit version. New steps belong at the end, because
// later steps alter and index tables that earlier ones create.
const std::vector<std::pair<int, Step>>& ladder() {
  // Built on the first call and shared afterwards. C++ makes the initialisation of a local static
  // thread-safe, and the steps capture nothing, so no state passes from one file's migration to
  // the next.
  static const std::vector<std::pair<int, Step>> steps = {
      {151121,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupInfo ADD status INTEGER");
         // ADD without a default leaves existing rows NULL, so they are filled here. Step 151211
         // adds the same column again: for a file that ran this step the second ADD is refused and
         // the 1s stay, while a file stored at, say, 151150 gets the column only there, with NULL
         // in its rows.
         run(db, "Update GroupInfo SET status =?", {1});
       }},
      {151211, [](Connection& db, int) { run(db, "ALTER TABLE GroupInfo ADD status INTEGER"); }},
      {151215, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD key_serial TEXT"); }},
      {160119,
       [](Connection& db, int) {
         // None of these columns has a default, so rows already in the file read as NULL in them.
         run(db, "ALTER TABLE Contact ADD photo_key TEXT");
         run(db, "ALTER TABLE Contact ADD edit_display_name TEXT");
         run(db, "ALTER TABLE GroupInfo ADD photo_key TEXT");
         run(db, "ALTER TABLE GroupMessage ADD read_member TEXT");
       }},
      {160308,
       [](Connection& db, int) {
         run(db, "ALTER TABLE Contact ADD encode_hash_id INTEGER");
         run(db, "ALTER TABLE Message ADD hash_id INTEGER");
         run(db, "ALTER TABLE Message ADD hash_content_key TEXT");
         run(db, "ALTER TABLE GroupInfo ADD hash_id INTEGER");
         run(db, "ALTER TABLE GroupMessage ADD hash_content_key TEXT");
         run(db, "ALTER TABLE GroupKey ADD send_count INTEGER");
         // This creation logs nothing when it fails.
         run(db,
             "CREATE TABLE ContactKey (id INTEGER PRIMARY KEY  NOT NULL, hash_type INTEGER, hash_id INTEGER, key TEXT, "
             "contact_id INTEGER, send_count INTEGER)");
       }},
      {160325, [](Connection& db, int) { run(db, "ALTER TABLE Message ADD from_device INTEGER"); }},
      {160511, [](Connection& db, int) { run(db, "ALTER TABLE GroupMessage ADD from_device INTEGER"); }},
      {160518,
       [](Connection& db, int) {
         // These indexes are temporary on the way up: step 181107 drops them all by name. They
         // still matter to the ladder only through those names; chatroom_idx is made again by step
         // 191112.
         run(db, "CREATE INDEX message_owner_idx ON Message(owner)");
         run(db, "CREATE INDEX message_chatroomid_idx ON Message(chat_room_id)");
         run(db, "CREATE INDEX chatroom_idx ON ChatRoom(contact_id)");
         run(db, "CREATE INDEX groupmessage_owner_idx ON GroupMessage(owner)");
         run(db, "CREATE INDEX groupmessage_groupid_idx ON GroupMessage(group_id)");
         run(db, "CREATE INDEX announce_owner_idx ON Announce(owner)");
         run(db, "CREATE INDEX announce_chatroomid_idx ON Announce(chat_room_id)");
         run(db, "CREATE INDEX groupkey_hashkey_idx ON GroupKey(hash_id, group_id)");
         run(db, "CREATE INDEX contactkey_hashkey_idx ON ContactKey(hash_id, contact_id)");
       }},
      {160701,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupMessage ADD send_time NUMERIC");
         run(db, "ALTER TABLE Message ADD send_time NUMERIC");
         run(db, "ALTER TABLE Contact ADD no_read BOOL");
         run(db, "ALTER TABLE GroupInfo ADD no_read BOOL");
         run(db, "ALTER TABLE GroupInfo ADD receive_invite_time NUMERIC");
       }},
      {170213,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupInfo ADD sub_topic_time NUMERIC");
         run(db, "ALTER TABLE GroupInfo ADD new_invite INTEGER");
       }},
      {170214, [](Connection& db, int) { run(db, "ALTER TABLE GroupInfo ADD check_instant_message BOOL"); }},
      {170216,
       [](Connection& db, int) {
         // Dropped again by step 181107 and not made again further up.
         run(db, "CREATE INDEX message_type_idx ON Message(msg_type)");
         run(db, "CREATE INDEX message_from_device_idx ON Message(from_device)");
         run(db, "CREATE INDEX groupmessage_type_idx ON GroupMessage(msg_type)");
         run(db, "CREATE INDEX groupmessage_from_device_idx ON GroupMessage(from_device)");
       }},
      {170421, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD new_friend BOOL DEFAULT false"); }},
      {170602,
       [](Connection& db, int) {
         run(db, "ALTER TABLE Contact ADD confirm_date NUMERIC");
         run(db, "ALTER TABLE GroupInfo ADD confirm_date NUMERIC");
       }},
      {170905, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD have_key BOOL DEFAULT false"); }},
      {170913, [](Connection& db, int) { run(db, "ALTER TABLE Announce ADD msg_type INTEGER DEFAULT 0"); }},
      {180208,
       [](Connection& db, int) {
         run(db, "ALTER TABLE Contact ADD msg_delete_time INTEGER");
         run(db, "ALTER TABLE GroupInfo ADD msg_delete_time INTEGER");
       }},
      {180212,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupMessage ADD edited INTEGER");
         run(db, "ALTER TABLE Message ADD edited INTEGER");
       }},
      {180305,
       [](Connection& db, int) {
         // Created in its older form here; step 190909 later indexes it on (Target, Type), which
         // matches target and type because SQLite compares column names without regard to case.
         createOlder(db, "NoDisturb",
                     "CREATE TABLE NoDisturb (id INTEGER PRIMARY KEY  NOT NULL, type INTEGER, target TEXT, time_from "
                     "NUMERIC, time_to NUMERIC, repeat INTEGER, auto_reply TEXT)");
       }},
      {180319,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupKey ADD create_date NUMERIC");
         run(db, "ALTER TABLE ContactKey ADD create_date NUMERIC");
       }},
      {180511, [](Connection& db, int) { create(db, "RTCCallKey"); }},
      {180528,
       [](Connection& db, int) {
         // A file that starts at or below this step has these columns empty when step 180815
         // clears server_time; a file stored at 180700 may already hold values there, and loses
         // them.
         run(db, "ALTER TABLE Message ADD global_id NUMERIC");
         run(db, "ALTER TABLE Message ADD server_time NUMERIC");
         run(db, "ALTER TABLE GroupMessage ADD global_id NUMERIC");
         run(db, "ALTER TABLE GroupMessage ADD server_time NUMERIC");
         // The topic is the primary key, so there is at most one row per topic. The server_time
         // column is left out here because step 200507 adds it.
         createOlder(db, "SequenceId",
                     "CREATE TABLE SequenceId (topic TEXT PRIMARY KEY NOT NULL, sequence_id NUMERIC)");
       }},
      {180606, [](Connection& db, int) { create(db, "UpdateMessageTask"); }},
      {180615,
       [](Connection& db, int) {
         run(db, "ALTER TABLE ChatRoom ADD last_read_time NUMERIC");
         create(db, "GroupRead");
       }},
      {180620, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD server_business_account_id INTEGER"); }},
      {180710, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD default_key_create_date INTEGER"); }},
      {180815,
       [](Connection& db, int) {
         // The empty QVariant clears server_time in all rows of both message tables; there is no
         // WHERE. The rows themselves and their other times are kept.
         run(db, "UPDATE Message SET server_time =?", {QVariant()});
         run(db, "UPDATE GroupMessage SET server_time =?", {QVariant()});
       }},
      {180822,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupInfo ADD background_file_name TEXT");
         run(db, "ALTER TABLE ChatRoom ADD background_file_name TEXT");
       }},
      {180910,
       [](Connection& db, int) {
         // With DEFAULT 0 existing rows read as 0 without being rewritten. from_uuid and burn_time
         // have no default, so for old rows they are NULL, not 0.
         run(db, "ALTER TABLE GroupInfo ADD read_to_delete_second INTEGER DEFAULT 0");
         run(db, "ALTER TABLE Contact ADD read_to_delete_second INTEGER DEFAULT 0");
         run(db, "ALTER TABLE GroupMessage ADD read_to_delete_second INTEGER DEFAULT 0");
         run(db, "ALTER TABLE GroupMessage ADD from_uuid TEXT");
         run(db, "ALTER TABLE GroupMessage ADD burn_time NUMERIC");
         run(db, "ALTER TABLE Message ADD read_to_delete_second INTEGER DEFAULT 0");
         run(db, "ALTER TABLE Message ADD from_uuid TEXT");
         run(db, "ALTER TABLE Message ADD burn_time NUMERIC");
       }},
      {181101,
       [](Connection& db, int) {
         // Dropped by the next-but-one step, 181107, and created again under the same names by
         // step 191014.
         run(db, "CREATE INDEX message_global_id_idx ON Message(global_id)");
         run(db, "CREATE INDEX groupmessage_global_id_idx ON GroupMessage(global_id)");
       }},
      {181105,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupMessage ADD play_status INTEGER DEFAULT 0");
         run(db, "ALTER TABLE Message ADD play_status INTEGER DEFAULT 0");
         // The default and the update differ on purpose of effect: rows already in the file become
         // 1, while rows inserted later without a value start at 0. The updates must follow both
         // ALTERs, since they name the new column.
         run(db, "UPDATE Message SET play_status = ?", {1});
         run(db, "UPDATE GroupMessage SET play_status = ?", {1});
       }},
      {181107,
       [](Connection& db, int) {
         // Clears the older indexes before step 181117 builds its own set. The two show indexes
         // are not created by any step of this ladder, so on a file without them the DROP fails
         // and is ignored, as for any other name that is absent.
         for (const char* index :
              {"message_show_idx", "groupmessage_show_idx", "message_type_idx", "message_from_device_idx",
               "groupmessage_type_idx", "groupmessage_from_device_idx", "message_global_id_idx",
               "groupmessage_global_id_idx", "message_owner_idx", "message_chatroomid_idx", "chatroom_idx",
               "groupmessage_owner_idx", "groupmessage_groupid_idx", "announce_owner_idx", "announce_chatroomid_idx",
               "groupkey_hashkey_idx", "contactkey_hashkey_idx"}) {
           // SQLite takes no bound parameter for an index name, so it is joined into the text; the
           // names come only from the fixed list above.
           db.executeUpdate(QStringLiteral("DROP INDEX ") + QString::fromLatin1(index));
         }
       }},
      {181112,
       [](Connection& db, int) {
         run(db, "ALTER TABLE Contact ADD burn_msg_switch BOOL DEFAULT false");
         run(db, "ALTER TABLE GroupInfo ADD burn_msg_switch BOOL DEFAULT false");
       }},
      {181117,
       [](Connection& db, int) {
         // The name differs from the dropped announce_chatroomid_idx by one underscore. Index
         // names are unique within a database file, so a new index needs a name not in use there.
         run(db, "CREATE INDEX announce_chatroom_id_idx ON Announce(chat_room_id)");
         run(db, "CREATE INDEX announce_time_idx ON Announce(start_date)");
         // An index serves lookups on its leading columns, so this one also covers a search by
         // chat_room_id alone, but not one by show alone.
         run(db, "CREATE INDEX message_chatroom_id_show_from_idx ON Message(chat_room_id, show)");
         // Column order matters: a query giving chat_room_id, from_device and owner can use the
         // whole prefix and then narrow by show. One that leaves out from_device can seek only on
         // chat_room_id.
         run(db, "CREATE INDEX message_message_load_idx ON Message(chat_room_id, from_device, owner, show)");
         run(db, "CREATE INDEX message_time_idx ON Message(time)");
         run(db, "CREATE INDEX group_message_chatroom_id_show_from_idx ON GroupMessage(group_id, show)");
         run(db, "CREATE INDEX group_message_message_load_idx ON GroupMessage(group_id, from_device, owner, show)");
         run(db, "CREATE INDEX group_message_time_idx ON GroupMessage(time)");
       }},
      {181119, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD block BOOL DEFAULT false"); }},
      {181120,
       [](Connection& db, int) {
         run(db, "ALTER TABLE Contact ADD status INTEGER DEFAULT -1");
         // Must come after the ALTER, which gives existing rows -1. A contact with friend = 1 ends
         // with status 1; one with friend = 0 or NULL keeps -1.
         run(db, "UPDATE Contact SET status = 1 WHERE friend = 1");
       }},
      {190103, [](Connection& db, int) { create(db, "ProcessedSequenceId"); }},
      {190221,
       [](Connection& db, int) {
         // The two ALTERs are logged when refused, but the tables and indexes below are still
         // created then.
         runLogged(db, "ALTER TABLE Message ADD feedback_record TEXT",
                   "ALTER TABLE Message ADD feedback_record TEXT Fail");
         runLogged(db, "ALTER TABLE GroupMessage ADD feedback_record TEXT",
                   "ALTER TABLE GroupMessage ADD feedback_record TEXT Fail");
         // FeedbackMessge and FeedbackGroupMessge are the names in the files themselves. Spelling
         // them differently here would create other tables and leave these behind.
         create(db, "FeedbackMessge");
         create(db, "FeedbackGroupMessge");
         run(db, "CREATE INDEX feedbackMessge_chatroom_id_idx ON FeedbackMessge(chatroom_id)");
         run(db, "CREATE INDEX feedbackMessge_feedback_global_id_idx ON FeedbackMessge(feedback_global_id)");
         // Despite chatroom in the index name, the indexed column is group_id, which takes that
         // place in the group table.
         run(db, "CREATE INDEX feedbackGroupMessge_chatroom_id_idx ON FeedbackGroupMessge(group_id)");
         run(db, "CREATE INDEX feedbackGroupMessge_feedback_global_id_idx ON FeedbackGroupMessge(feedback_global_id)");
       }},
      {190227, [](Connection& db, int) { run(db, "ALTER TABLE GroupInfo ADD send_due_date INTEGER DEFAULT 0"); }},
      {190312,
       [](Connection& db, int) {
         // Both tables must exist before their indexes below; CREATE INDEX on a missing table
         // fails.
         create(db, "ScheduleMessage");
         create(db, "ScheduleGroupMessage");
         run(db, "CREATE INDEX scheduleMessage_chatroom_id_idx ON ScheduleMessage(chatroom_id)");
         run(db, "CREATE INDEX scheduleGroupMessage_group_id_idx ON ScheduleGroupMessage(group_id)");
       }},
      {190320,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupMessage ADD note_type INTEGER DEFAULT 0");
         run(db, "ALTER TABLE Message ADD note_type INTEGER DEFAULT 0");
       }},
      {190322, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD status_message TEXT"); }},
      {190329,
       [](Connection& db, int) {
         // The older form has neither unread nor update_time, which step 190528 adds, nor any
         // index; a file coming from below gets all of these in turn.
         createOlder(db, "ReminderMessage",
                     "CREATE TABLE ReminderMessage   (id INTEGER PRIMARY KEY NOT NULL,chatroom_id INTEGER,global_id "
                     "INTEGER,message_type INTEGER,msg TEXT,owner TEXT,create_time NUMERIC,trigger_time "
                     "NUMERIC,is_group INTEGER)");
         run(db, "CREATE INDEX reminderMessage_chatroom_id_idx ON ReminderMessage(chatroom_id)");
       }},
      {190528,
       [](Connection& db, int) {
         run(db, "ALTER TABLE ReminderMessage ADD unread BOOL");
         // No constant default would do here, as the starting value differs from row to row; the
         // code below copies each row's create_time into it.
         run(db, "ALTER TABLE ReminderMessage ADD update_time NUMERIC");
         // Read every row first: updating while the query is still stepping would revisit rows.
         QList<QPair<QVariant, QVariant>> rows;
         {
           // The result set lives only in this block, so it is destroyed before the first update
           // runs.
           ResultSet rs = db.executeQuery(QStringLiteral("SELECT id, create_time FROM ReminderMessage"));
           while (rs.next())
             rows.append({rs.objectForColumn(QStringLiteral("create_time")), rs.objectForColumn(QStringLiteral("id"))});
         }
         // Pairs are (create_time, id), in the order of the placeholders. A row with id 7 and
         // create_time 1000 gets update_time 1000; a NULL create_time is copied as it is. With an
         // empty table the loop does nothing. The unread column stays NULL for old rows.
         for (const auto& row : rows)
           run(db, "UPDATE ReminderMessage SET update_time = ? WHERE id = ?", {row.first, row.second});
       }},
      {190704,
       [](Connection& db, int) {
         // The older form lacks keep_key, create_time, keep_id and upload_key. Steps 190813,
         // 190814, 191204 and 2701030 add them in that order.
         createOlder(db, "SafeBoxMessage",
                     "CREATE TABLE SafeBoxMessage(id INTEGER PRIMARY KEY NOT NULL,global_id NUMERIC,server_time "
                     "NUMERIC,msg_type INTEGER,msg TEXT,chatroom_id INTEGER,time NUMERIC,sender TEXT,downloadStatus "
                     "INTEGER,is_group INTEGER)");
         run(db, "CREATE INDEX SafeBoxMessage_msg_type_idx ON SafeBoxMessage(msg_type)");
       }},
      {190807, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD user_id INTEGER DEFAULT -1"); }},
      {190813, [](Connection& db, int) { safeBoxKeepKey(db); }},
      {190814, [](Connection& db, int) { safeBoxCreateTime(db); }},
      {190908,
       [](Connection& db, int) {
         // Forgets the keep_key values stored so far but keeps the rows. The column exists by now,
         // since step 190813 comes before; the WHERE leaves rows without a value untouched.
         runLogged(db, "UPDATE SafeBoxMessage SET keep_key = NULL WHERE keep_key IS NOT NULL ",
                   "delete all keep_key fail");
       }},
      {190909,
       [](Connection& db, int) { run(db, "CREATE INDEX NoDisturb_Target_type_idx ON NoDisturb(Target, Type)"); }},
      {190915,
       [](Connection& db, int) {
         // The old contents of both tables are discarded, not carried over. The drops have to come
         // first, or the creations below would be refused and the old columns would stay. If a
         // table is missing, its drop is logged and the creation goes ahead.
         runLogged(db, "DROP TABLE Tag", "DROP TABLE Tag Fail");
         runLogged(db, "DROP TABLE TagContact", "DROP TABLE TagContact Fail");
         create(db, "Tag");
         create(db, "TagContact");
       }},
      {190923,
       [](Connection& db, int) {
         // Step 191102 later empties PostCache, while PostRead keeps its rows.
         create(db, "PostCache");
         create(db, "PostRead");
       }},
      {191014,
       [](Connection& db, int) {
         // Brings back the two indexes that step 181107 dropped. A file that still has them
         // refuses the statements, with no effect.
         run(db, "CREATE INDEX message_global_id_idx ON Message(global_id)");
         run(db, "CREATE INDEX groupmessage_global_id_idx ON GroupMessage(global_id)");
       }},
      {191015,
       [](Connection& db, int) {
         // Created as a new file has it, then given the same kind of indexes as GroupMessage got
         // in step 181117, with group_id leading.
         create(db, "BroadcastMessage");
         run(db, "CREATE INDEX broadcast_message_chatroom_id_show_from_idx ON BroadcastMessage(group_id, show)");
         run(db,
             "CREATE INDEX broadcast_message_message_load_idx ON BroadcastMessage(group_id, from_device, owner, show)");
         run(db, "CREATE INDEX broadcast_message_time_idx ON BroadcastMessage(time)");
       }},
      {191030, [](Connection& db, int) { run(db, "CREATE INDEX contact_user_id_idx ON contact(user_id)"); }},
      {191102, [](Connection& db, int) { run(db, "DELETE FROM PostCache"); }},
      {191112,
       [](Connection& db, int) {
         // Table names are matched without regard to case in SQLite, so contact is the Contact
         // table.
         run(db, "CREATE INDEX contact_account_name_idx ON contact(account_name)");
         // The name is free again because step 181107 dropped the earlier index of that name.
         run(db, "CREATE INDEX chatroom_idx ON ChatRoom(contact_id)");
       }},
      {191204, [](Connection& db, int) { safeBoxKeepId(db); }},
      {200217,
       [](Connection& db, int) {
         // message_read_count is the name of the index, not of a column; the column is read_count.
         // To remove it later, that full name is needed.
         run(db, "CREATE INDEX message_read_count ON Message(read_count)");
         run(db, "CREATE INDEX group_message_read_count ON GroupMessage(read_count)");
       }},
      {200226,
       [](Connection& db, int) {
         create(db, "UnFinishedControl");
         create(db, "DeletedMessage");
         create(db, "DeletedChatroom");
         create(db, "Setting");
         // These need the tables created just above, so they must stay below them.
         run(db, "CREATE INDEX DeletedMessage_server_time_idx ON DeletedMessage(server_time)");
         run(db, "CREATE INDEX DeletedMessage_is_deleted_idx ON DeletedMessage(is_deleted)");
         run(db, "CREATE INDEX DeletedChatroom_is_deleted_idx ON DeletedChatroom(is_deleted)");
       }},
      {200423,
       [](Connection& db, int) {
         run(db, "CREATE INDEX contact_friend_idx ON Contact(friend)");
         run(db, "CREATE INDEX contact_favorite_idx ON Contact(favorite)");
         run(db, "CREATE INDEX group_favorite_idx ON GroupInfo(favorite)");
         // Serves searches by tr_id, or by tr_id and tr_time together, but not by tr_time alone.
         run(db, "CREATE INDEX group_message_tridtime_idx ON GroupMessage(tr_id, tr_time)");
         run(db, "CREATE INDEX message_tridtime_idx ON Message(tr_id, tr_time)");
       }},
      {200424,
       [](Connection& db, int) {
         run(db, "ALTER TABLE Contact ADD website TEXT");
         run(db, "ALTER TABLE Contact ADD website_default_height NUMERIC default 180");
         run(db, "ALTER TABLE Contact ADD show_website BOOL default true");
         // Sets the value in existing rows outright instead of leaving it to the column default,
         // so they hold it even if the column was there before and the ALTER was refused. The next
         // statement does the same with the height of 180.
         run(db, "UPDATE Contact SET show_website = ?", {true});
         run(db, "UPDATE Contact SET website_default_height = ?", {180});
         run(db, "ALTER TABLE GroupInfo ADD qr_code_token TEXT");
         create(db, "AskKey");
         run(db, "ALTER TABLE GroupInfo ADD keep_mute_millisecond INTEGER default 0");
         run(db, "ALTER TABLE Contact ADD keep_mute_millisecond INTEGER default 0");
         run(db, "CREATE INDEX contact_key_contact_id_idx ON ContactKey(hash_id)");
         run(db, "CREATE INDEX contact_key_hash_id_idx ON ContactKey(contact_id)");
       }},
      {200427, [](Connection& db, int) { run(db, "ALTER TABLE GroupInfo ADD bot_ids TEXT"); }},
      {200430,
       [](Connection& db, int) {
         // Made without content, which step 210721 adds.
         createOlder(db, "NotificationMessage",
                     "CREATE TABLE NotificationMessage (id INTEGER PRIMARY KEY NOT NULL,type INTEGER,sender "
                     "TEXT,group_id INTEGER,global_id INTEGER,time NUMERIC,unread BOOL)");
       }},
      {200507, [](Connection& db, int) { run(db, "ALTER TABLE SequenceId ADD server_time NUMERIC"); }},
      {200512, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD text_bubble_color INTEGER DEFAULT 0"); }},
      {200515,
       [](Connection& db, int) {
         // The same statement as in step 200430. A file that ran that step refuses it and keeps
         // its table and rows; a file stored at 200505 that lacks the table gets it here.
         createOlder(db, "NotificationMessage",
                     "CREATE TABLE NotificationMessage (id INTEGER PRIMARY KEY NOT NULL,type INTEGER,sender "
                     "TEXT,group_id INTEGER,global_id INTEGER,time NUMERIC,unread BOOL)");
       }},
      {200518, [](Connection& db, int) { run(db, "ALTER TABLE GroupInfo ADD private_message_permission BOOL"); }},
      {200521,
       [](Connection& db, int) {
         run(db, "ALTER TABLE Contact ADD illegalAlert INTEGER DEFAULT 0");
         run(db, "ALTER TABLE GroupInfo ADD illegalAlert INTEGER DEFAULT 0");
       }},
      {200616,
       [](Connection& db, int) {
         // Makes up for files that reached this version without the table. Where it exists, the
         // creation is refused and its rows stay, and the calls below add only what is lacking.
         // Where it is new, it already has the current columns, so ALTERs for those are refused.
         // Refusals in the helpers are logged and expected here.
         create(db, "SafeBoxMessage");
         run(db, "CREATE INDEX SafeBoxMessage_msg_type_idx ON SafeBoxMessage(msg_type)");
         safeBoxKeepKey(db);
         safeBoxCreateTime(db);
         safeBoxKeepId(db);
       }},
      {200622, [](Connection& db, int) { run(db, "ALTER TABLE GroupInfo ADD member_admin_level INTEGER DEFAULT 0"); }},
      {201022,
       [](Connection& db, int) {
         run(db, "ALTER TABLE Contact ADD bg_key TEXT");
         run(db, "ALTER TABLE Contact ADD dark_bg_key TEXT");
         run(db, "ALTER TABLE Contact ADD isDelete BOOL");
       }},
      {210303,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupInfo ADD background_key TEXT");
         run(db, "ALTER TABLE GroupInfo ADD chatroom_function_control TEXT");
       }},
      {210325,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupInfo ADD member_count TEXT");
         run(db, "ALTER TABLE GroupInfo ADD relation INTEGER DEFAULT 0");
         // Rows present at the upgrade get relation 1, while the default of 0 applies to rows
         // inserted later without a value.
         run(db, "UPDATE GroupInfo SET relation = ?", {1});
       }},
      {210413,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupInfo ADD type INTEGER DEFAULT 0");
         run(db, "ALTER TABLE GroupInfo ADD anonymous_name TEXT");
         run(db, "ALTER TABLE GroupInfo ADD classification INTEGER DEFAULT 0");
         run(db, "ALTER TABLE GroupInfo ADD introduction TEXT");
       }},
      {210422, [](Connection& db, int) { run(db, "ALTER TABLE GroupInfo ADD member_modify_time INTEGER DEFAULT -1"); }},
      {210426,
       [](Connection& db, int) {
         // Removes whole rows, only for types 1 and 2. Rows with another type, or with NULL, stay,
         // because NULL = 1 is not true in SQL.
         run(db, "DELETE FROM ChatRoom WHERE type =? ", {1});
         run(db, "DELETE FROM ChatRoom WHERE type =? ", {2});
       }},
      {210604, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD remark TEXT"); }},
      {210721, [](Connection& db, int) { run(db, "ALTER TABLE NotificationMessage ADD content TEXT"); }},
      {210809,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupInfo ADD draft_server_time NUMERIC");
         run(db, "ALTER TABLE ChatRoom ADD draft_server_time NUMERIC");
       }},
      {211022, [](Connection& db, int) { run(db, "ALTER TABLE GroupInfo ADD official_group INTEGER DEFAULT 0"); }},
      {211104, [](Connection& db, int) { run(db, "DELETE FROM AskKey"); }},
      {211105, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD official INTEGER DEFAULT 0"); }},
      {220903,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupInfo ADD speaking_frequency INTEGER DEFAULT 0");
         run(db, "ALTER TABLE GroupInfo ADD ban_expired_time INTEGER DEFAULT 0");
         run(db, "ALTER TABLE GroupInfo ADD last_send_msg_time INTEGER DEFAULT 0");
       }},
      {230221,
       [](Connection& db, int storedDate) {
         run(db, "ALTER TABLE GroupMessage ADD unique_id TEXT");
         run(db, "ALTER TABLE Message ADD unique_id TEXT");
         // The older form lacks topic_sequence_id, which step 2507080 adds to this table and to
         // both message tables.
         createOlder(db, "AlbumMedia",
                     "CREATE TABLE AlbumMedia (id INTEGER PRIMARY KEY NOT NULL, album_id TEXT, album_index INTEGER, "
                     "album_msg TEXT, tr_time NUMERIC, server_time NUMERIC, status INTEGER, global_id INTEGER, "
                     "feedback_record TEXT, msg_type INTEGER, show INTEGER, owner TEXT, read_count INTEGER, "
                     "chatroom_id INTEGER, is_group INTEGER, unique_id TEXT)");
         // IF NOT EXISTS makes a repeat succeed without effect, where a plain CREATE INDEX would
         // fail and be ignored. The outcome for the file is the same.
         run(db, "CREATE INDEX IF NOT EXISTS album_id_idx ON AlbumMedia(album_id)");
         run(db, "CREATE INDEX IF NOT EXISTS album_status_idx ON AlbumMedia(status)");
         run(db, "CREATE INDEX IF NOT EXISTS album_global_id_idx ON AlbumMedia(global_id)");
         // is_group leads, so a search by chatroom_id alone cannot seek in this index; queries
         // need to give both.
         run(db, "CREATE INDEX IF NOT EXISTS album_room_id_idx ON AlbumMedia(is_group,chatroom_id)");
         // The one place in the ladder where a step looks at the stored version. A file stored at
         // 230130 gets the column; one stored at 230131 to 230221 runs the rest of this step
         // without it.
         if (storedDate <= 230130) run(db, "ALTER TABLE ChatRoom ADD show BOOL");
         run(db, "ALTER TABLE GroupInfo ADD switch_chat BOOL DEFAULT true");
       }},
      {230307,
       [](Connection& db, int) {
         create(db, "Note");
         create(db, "NoteFile");
         // local_note_id belongs to NoteFile, so the second creation has to precede this.
         run(db, "CREATE INDEX note_file_note_id_idx ON NoteFile(local_note_id)");
       }},
      {230921, [](Connection& db, int) { run(db, "ALTER TABLE GroupInfo ADD disband_timestamp INTEGER DEFAULT 0"); }},
      {2401120, [](Connection& db, int) { create(db, "Draft"); }},
      {2403150, [](Connection& db, int) { run(db, "ALTER TABLE GroupInfo ADD encrypt_mode TEXT"); }},
      {2503200, [](Connection& db, int) { run(db, "ALTER TABLE Contact ADD customId TEXT"); }},
      {2503290,
       [](Connection& db, int) {
         create(db, "ContactPQKey");
         // Despite its general name, this index is on ContactPQKey, not on Contact.
         run(db, "CREATE INDEX contact_name_idx ON ContactPQKey(contact_name)");
         run(db, "ALTER TABLE Contact ADD pq_version INTEGER DEFAULT 0");
         run(db, "ALTER TABLE Contact ADD pq_key_version INTEGER DEFAULT 0");
       }},
      {2505290,
       [](Connection& db, int) { run(db, "UPDATE GroupMessage SET read_count = 0 WHERE read_count IS NULL"); }},
      {2506290,
       [](Connection& db, int) {
         run(db, "ALTER TABLE GroupInfo ADD main_chatroom_id INTEGER DEFAULT 0");
         run(db, "ALTER TABLE GroupInfo ADD is_private INTEGER DEFAULT 0");
         // Right after a successful ADD the rows read 0 already; this matters when the column
         // existed before and the ALTER was refused, as it then resets other values to 0.
         run(db, "UPDATE GroupInfo SET main_chatroom_id = 0;");
         run(db, "UPDATE GroupInfo SET is_private = 0;");
       }},
      {2507080,
       [](Connection& db, int) {
         create(db, "MessageState");
         create(db, "Processed");
         run(db, "ALTER TABLE Message ADD topic_sequence_id INTEGER DEFAULT 0");
         run(db, "ALTER TABLE GroupMessage ADD topic_sequence_id INTEGER DEFAULT 0");
         // AlbumMedia exists by now even in old files, since step 230221 creates it. The default
         // makes rows from before this step read 0.
         run(db, "ALTER TABLE AlbumMedia ADD topic_sequence_id INTEGER DEFAULT 0");
       }},
      {2701030, [](Connection& db, int) { run(db, "ALTER TABLE SafeBoxMessage ADD upload_key TEXT"); }},
  };
  // Returned by reference, so callers walk the one shared list without copying it.
  return steps;
}

}  // namespace

// The versions in ladder order, from 151121 up to 2701030, read from the same list migrate()
// walks, so the two cannot drift apart.
QList<int> DatabaseMigration::stepKeys() {
  QList<int> keys;
  for (const auto& step : ladder()) keys.append(step.first);
  return keys;
}

// Brings a file stored at version storedDate up through the remaining steps. It returns nothing
// and does not record a new version; failed statements show at most as debug lines, so the caller
// cannot tell from here whether a step took effect.
void DatabaseMigration::migrate(Connection& db, int storedDate) {
  for (const auto& [key, step] : ladder()) {
    // The comparison includes equality: a file stored at 190813 skips 190807 and starts with
    // 190813 itself, running it again. Its ALTERs are then refused, but updates and deletes in
    // such a step are applied once more, so bear that in mind when writing one. A file stored
    // above 2701030 runs nothing.
    if (storedDate <= key) step(db, storedDate);
  }
}
