/*
 * Seeds and inspects the database of the account "alice" so that a chat-list action can be run
 * against known rows and its effect counted afterwards. The seeding helpers go through insert, the
 * counting helpers through value, and both run their SQL in inDB on that account's database queue.
 * A test typically adds rows, turns one into a ChatListRow, starts the action through runToEnd,
 * then checks the counts or clearJobs. SetUp replaces the process-wide message-update hub, and
 * TearDown drains the action queue before it restores the hub and clears the handlers.
 */
#pragma once
// Fixture of the chat-list action tests: the engine fixture's signed-in account "alice" on the
// emulator, with helpers that write contacts, rooms, groups, broadcast lists, messages and album
// photos as plain rows, read rows back and list the stored delete-sync jobs.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include "ChatTestSupport.h"
#include "EngineTestSupport.h"
#include "core/chatlist/ChatListRow.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Tag.h"

namespace chatlisttest {

// One stored delete-sync job of control type 73.
struct ClearJob {
  // Filled from the payload's "chatroomNames" in array order; an entry that is not a string
  // becomes an empty name.
  QStringList names;
  // Stays 0 when the payload has no whole number under "clientTimeMs".
  qint64 clientTimeMs = 0;
};

class ChatListActionsTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the code below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    hub = std::make_shared<chattest::FakeHub>();
    // The current hub has to be fetched before the next line replaces it, or TearDown would have
    // nothing to put back.
    previousHub_ = MessageHooks::messageUpdateHub();
    MessageHooks::setMessageUpdateHub(hub);
  }
  void TearDown() override {
    // Work still queued must end before the account's database goes.
    chatlist::ChatRoomActions::queue()->sync([] {});
    testsupport::spinFor(0);
    // The process's hub as it was: the real one registers itself only once per process.
    MessageHooks::setMessageUpdateHub(previousHub_);
    // Both handlers are static state that outlives the fixture; empty ones keep a test's lambda,
    // with whatever it captured, from being called in a later test.
    chatlist::ChatRoomActions::setLeaveGroupHandler({});
    chatlist::ChatRoomActions::setReadTimeSenders({});
    EngineTest::TearDown();
  }

  // ASSERT_TRUE needs a function that returns void, so callers get results out through captured
  // variables. A failed assertion leaves only inDB: the caller continues with the initial value of
  // its result.
  void inDB(const std::function<void(database::Connection&)>& block) {
    auto queue = DataBaseManager::instance().getDBQueueWithAccountName(QStringLiteral("alice"));
    ASSERT_TRUE(queue);
    ASSERT_TRUE(queue->inDatabase(block));
  }
  // Gives the first column of the first row. With no row the QVariant stays invalid, which toInt()
  // turns into 0.
  QVariant value(const QString& sql, const QVariantList& args = {}) {
    QVariant result;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(sql, args);
      if (rs.next()) result = rs.objectForColumn(0);
      rs.close();
    });
    return result;
  }
  // The id is read in the same queue block as the INSERT, so no other block can insert in between.
  // A failed statement is a non-fatal failure and the test goes on.
  qint64 insert(const QString& sql, const QVariantList& args) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(sql, args)) << sql.toStdString();
      id = db.lastInsertRowId();
    });
    return id;
  }

  // A contact (a friend unless told otherwise); its row id.
  qint64 addContact(const QString& name, const QString& displayName, const QString& editName = QString(),
                    qint64 userId = -1, bool isFriend = true, bool blocked = false) {
    // A null editName is stored as SQL NULL, but an empty, non-null string is stored as text, so a
    // test can set up either case.
    return insert(QStringLiteral("INSERT INTO Contact (account_name, display_name, edit_display_name, user_id, friend, "
                                 "favorite, block, mute) VALUES (?, ?, ?, ?, ?, 0, ?, 0)"),
                  {name, displayName, editName.isNull() ? QVariant() : QVariant(editName), userId, isFriend ? 1 : 0,
                   blocked ? 1 : 0});
  }
  // A shown person room of the contact; its id.
  qint64 addRoom(qint64 contactId, qint64 type = ChatRoom::kTypePerson) {
    // The update time 1600000000 lies before the 1700000000 of the seeded messages. addMessage
    // does not write last_msg_id, so a test that depends on it has to set it itself.
    return insert(QStringLiteral("INSERT INTO ChatRoom (contact_id, type, last_msg_id, show, last_update_time) VALUES "
                                 "(?, ?, -1, 1, 1600000000)"),
                  {contactId, type});
  }
  // A shown message of a room; unread when readCount is 0.
  qint64 addMessage(qint64 roomId, const QString& owner, int readCount) {
    // Every message gets the same time and server_time, so rows of one room differ in order only
    // by their id.
    return insert(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, time, server_time, read_count, "
                                 "status, owner, msg) VALUES (?, 0, 1, 1700000000, 1700000000, ?, 2, ?, '{}')"),
                  {roomId, readCount, owner});
  }
  // A group row. Members: JSON objects {"userName", "position", "userId"}.
  void addGroup(qint64 id, const QString& name, const QJsonArray& members, int relation = 1, int type = 0,
                const QString& anonymousName = QString()) {
    // member_count is taken from the array, so it agrees with the stored list: two member objects
    // give 2. The caller picks the group id, which is why no row id is returned.
    insert(
        QStringLiteral("INSERT INTO GroupInfo (id, group_name, member_list, member_count, relation, type, "
                       "anonymous_name, show, favorite, mute, last_msg_id) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 0, 0, -1)"),
        {id, name, QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact)), members.size(), relation,
         type, anonymousName.isNull() ? QVariant() : QVariant(anonymousName)});
  }
  // Builds one entry for addGroup; the name "bob" also yields the display name "bob-display".
  static QJsonObject member(const QString& name, int position, qint64 userId) {
    return {{"userName", name}, {"position", position}, {"userId", userId}, {"displayName", name + "-display"}};
  }
  qint64 addGroupMessage(qint64 groupId, const QString& owner, int readCount) {
    return insert(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, time, server_time, read_count, "
                                 "status, owner, msg) VALUES (?, 0, 1, 1700000000, 1700000000, ?, 2, ?, '{}')"),
                  {groupId, readCount, owner});
  }
  // chatroom_id holds a room id or a group id, and only is_group tells which, so room 5 and group
  // 5 stay apart. Repeated calls add rows with the same album id and index.
  qint64 addAlbumPhoto(bool isGroup, qint64 chatroomId, int readCount) {
    return insert(QStringLiteral("INSERT INTO AlbumMedia (album_id, album_index, msg_type, show, owner, read_count, "
                                 "chatroom_id, is_group, status, tr_time, server_time, album_msg) VALUES ('al', 0, 2, "
                                 "1, 'bob', ?, ?, ?, 3, 1700000000, 1700000000, '{}')"),
                  {readCount, chatroomId, isGroup ? 1 : 0});
  }
  void addTag(qint64 id, const QString& name) {
    insert(QStringLiteral("INSERT INTO Tag (tag_id, tag_name, member_count, status) VALUES (?, ?, 2, 1)"), {id, name});
  }
  // The tag's id goes into group_id. read_count is fixed at 1, so unreadMessages does not count
  // these rows.
  qint64 addBroadcastMessage(qint64 tagId) {
    return insert(QStringLiteral("INSERT INTO BroadcastMessage (group_id, msg_type, show, time, read_count, status, "
                                 "owner, msg) VALUES (?, 0, 1, 1700000000, 1, 2, 'alice', '{}')"),
                  {tagId});
  }

  static chatlist::ChatListRow roomRow(qint64 id) { return ChatRoom::readByID(id); }
  static chatlist::ChatListRow groupRow(qint64 id) { return GroupInfo::readByGroupID(id); }
  // Tag ids are narrowed to int here, so tests must use ids that fit in 32 bits.
  static chatlist::ChatListRow tagRow(qint64 id) { return Tag::readByGroupID(static_cast<int>(id)); }

  // Table and column names cannot be bound in SQL, so they are pasted into the text and only the
  // id is bound. With "Message" and "chat_room_id" the condition becomes chat_room_id = ? AND show
  // = 1.
  int shownMessages(const char* table, const char* idColumn, qint64 id) {
    return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND show = 1")
                     .arg(QLatin1String(table), QLatin1String(idColumn)),
                 {id})
        .toInt();
  }
  // There is no condition on show, so a hidden message with read_count 0 still counts.
  int unreadMessages(const char* table, const char* idColumn, qint64 id) {
    return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND read_count = 0")
                     .arg(QLatin1String(table), QLatin1String(idColumn)),
                 {id})
        .toInt();
  }

  QList<ClearJob> clearJobs() {
    QList<ClearJob> jobs;
    inDB([&](database::Connection& db) {
      for (const UnFinishedControlPtr& row :
           UnFinishedControl::listWithControlType(UnFinishedControl::kDeleteRooms, db)) {
        // A payload that is not a JSON object parses to an empty one, so its job is still listed,
        // with no names and time 0.
        const QJsonObject payload = QJsonDocument::fromJson(row->payload.toUtf8()).object();
        ClearJob job;
        for (const QJsonValue& name : payload.value("chatroomNames").toArray()) job.names.append(name.toString());
        job.clientTimeMs = payload.value("clientTimeMs").toInteger();
        jobs.append(job);
      }
    });
    return jobs;
  }

  // Runs an action that reports through a completion and waits until it did.
  static bool runToEnd(const std::function<void(std::function<void()> done)>& action) {
    // The flag is shared with the completion, so a completion that arrives after the 15-second
    // wait still writes to live memory.
    auto finished = std::make_shared<bool>(false);
    action([finished] { *finished = true; });
    return testsupport::spinUntil([finished] { return *finished; }, 15000);
  }

  std::shared_ptr<chattest::FakeHub> hub;

 private:
  std::shared_ptr<MessageUpdateHub> previousHub_;
};

}  // namespace chatlisttest
