/*
 * Exercises the stored markers for deleted messages and deleted conversations: creating, loading,
 * listing, updating and deleting them through a database connection, then converting them to and
 * from dictionaries. The fixture tests do their work inside inDB, and two of them check the
 * captured log once it returns. The plain tests at the end use records in memory without a
 * connection, which is also how they reach the failing results of the calls that take none.
 */
#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/database/records/DeletedMessage.h"

using database::Connection;
using recordtest::LogCapture;

namespace {
// Builds the marker in memory only; nothing is stored until createWithDB is called on it.
DeletedMessagePtr messageMarker(std::optional<qint64> globalId, std::optional<qint64> serverTime, bool deleted) {
  auto marker = std::make_shared<DeletedMessage>();
  marker->global_id = globalId;
  marker->server_time = serverTime;
  marker->is_deleted = deleted;
  return marker;
}

DeletedChatroomPtr roomMarker(const QString& name, std::optional<qint64> deleteTime, bool deleted) {
  auto marker = std::make_shared<DeletedChatroom>();
  marker->chatroom_name = name;
  marker->delete_time = deleteTime;
  marker->is_deleted = deleted;
  return marker;
}
}  // namespace

class DeletionMarkerTest : public recordtest::RecordTest {};

TEST_F(DeletionMarkerTest, MessageMarkersAreWrittenOnceAndFoundByIdAndFlag) {
  // Must exist before inDB runs, since the log lines compared at the end are written during those
  // calls.
  LogCapture log;
  inDB([](Connection& db) {
    // Ids go in as 30, 10, 20 so that the expected list 10, 20, 30 proves sorting by id and not by
    // insertion. A failed ASSERT leaves only this lambda, so the log check after inDB still runs.
    ASSERT_TRUE(messageMarker(30, 1700000000300LL, true)->createWithDB(db));
    ASSERT_TRUE(messageMarker(10, 1700000000100LL, true)->createWithDB(db));
    ASSERT_TRUE(messageMarker(20, std::nullopt, false)->createWithDB(db));
    // A repeated marker fails and the stored one stays.
    EXPECT_FALSE(messageMarker(10, 5, false)->createWithDB(db));
    // The repeated create carried server time 5 and a false flag; reading back the first values
    // shows that it overwrote nothing.
    DeletedMessagePtr found = DeletedMessage::loadByGlobalID(10, db);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->server_time, 1700000000100LL);
    EXPECT_TRUE(found->is_deleted);
    EXPECT_EQ(DeletedMessage::loadByGlobalID(11, db), nullptr);

    QList<qint64> ids;
    for (const auto& m : DeletedMessage::listAllWithDB(db)) ids.append(*m->global_id);
    EXPECT_EQ(ids, (QList<qint64>{10, 20, 30}));
    ids.clear();
    for (const auto& m : DeletedMessage::loadByIsDeleted(true, db)) ids.append(*m->global_id);
    EXPECT_EQ(ids, (QList<qint64>{10, 30}));

    // Changing the loaded object does not touch the table until updateWithDB, so the marker is
    // loaded again to check the stored flag.
    found->is_deleted = false;
    EXPECT_TRUE(found->updateWithDB(db));
    EXPECT_FALSE(DeletedMessage::loadByGlobalID(10, db)->is_deleted);
    // Removes only id 10. Markers 20 and 30 remain, which gives deleteAllWithDB something to
    // clear.
    EXPECT_TRUE(found->deleteWithDB(db));
    DeletedMessage::deleteAllWithDB(db);
    EXPECT_TRUE(DeletedMessage::listAllWithDB(db).isEmpty());
  });
  // One line is expected per write, in call order: three creates, the refused duplicate, the
  // update, the delete and the delete of all. Loads and lists add none. The text is compared
  // exactly, including the spelling "sccess".
  EXPECT_EQ(
      log.lines(QStringLiteral("#DB")),
      (QStringList{
          QStringLiteral("#DB create DeletedMessage - sccess"), QStringLiteral("#DB create DeletedMessage - sccess"),
          QStringLiteral("#DB create DeletedMessage - sccess"), QStringLiteral("#DB create DeletedMessage - fail"),
          QStringLiteral("#DB update DeletedMessage - sccess"), QStringLiteral("#DB delete DeletedMessage - sccess"),
          QStringLiteral("#DB delete All DeletedMessage - sccess")}));
}

// Plain SQL is used because the bool field of a record could not store 2. The values follow the
// column order: key, time, flag.
TEST_F(DeletionMarkerTest, OnlyTheValueOneReadsAsDeleted) {
  inDB([](Connection& db) {
    ASSERT_TRUE(
        db.executeUpdate(QStringLiteral("INSERT INTO DeletedMessage VALUES (1, 0, 2), (2, 0, 1), (3, 0, NULL)")));
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO DeletedChatroom VALUES ('p-ann', 0, 2)")));
    EXPECT_FALSE(DeletedMessage::loadByGlobalID(1, db)->is_deleted);
    EXPECT_TRUE(DeletedMessage::loadByGlobalID(2, db)->is_deleted);
    EXPECT_FALSE(DeletedMessage::loadByGlobalID(3, db)->is_deleted);
    EXPECT_FALSE(DeletedChatroom::loadByChatroomName(QStringLiteral("p-ann"), db)->is_deleted);
    // Ids 1 and 3 load as not deleted, yet their stored flags are 2 and NULL. Neither equals 0 in
    // SQL, so the query for false finds no rows.
    EXPECT_EQ(DeletedMessage::loadByIsDeleted(false, db).size(), 0);  // the statement compares with 0
  });
}

TEST_F(DeletionMarkerTest, ConversationMarkersMoveTheirDeleteTime) {
  LogCapture log;
  inDB([](Connection& db) {
    // With no such marker stored the result is a null pointer, so callers have to test it before
    // use.
    EXPECT_EQ(DeletedChatroom::loadClearHistoryWithDB(db), nullptr);
    // The server's entry carries "time_after" in place of "delete_time".
    DeletedChatroom fromServer;
    // The name "a-clear-history" matters: it is the row that loadClearHistoryWithDB finds below.
    fromServer.initWithDictionary({{QStringLiteral("chatroom_name"), QStringLiteral("a-clear-history")},
                                   {QStringLiteral("time_after"), 1700000000000LL},
                                   {QStringLiteral("is_deleted"), true}});
    EXPECT_EQ(fromServer.delete_time, 1700000000000LL);
    ASSERT_TRUE(fromServer.createWithDB(db));
    ASSERT_TRUE(roomMarker(QStringLiteral("g-42"), 5, false)->createWithDB(db));
    // The name is the key, so a second "g-42" is refused even though its time differs. The list
    // further down therefore has two entries, not three.
    EXPECT_FALSE(roomMarker(QStringLiteral("g-42"), 6, false)->createWithDB(db));

    DeletedChatroomPtr all = DeletedChatroom::loadClearHistoryWithDB(db);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->is_deleted);
    all->delete_time = 1700000005000LL;
    EXPECT_TRUE(all->updateWithDB(db));
    EXPECT_EQ(DeletedChatroom::loadClearHistoryWithDB(db)->delete_time, 1700000005000LL);

    const QList<DeletedChatroomPtr> list = DeletedChatroom::listAllWithDB(db);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]->chatroom_name, QStringLiteral("a-clear-history"));
    EXPECT_EQ(DeletedChatroom::loadByIsDeleted(false, db).size(), 1);
    // Deletes the clear-history marker alone; "g-42" is still there for deleteAllWithDB to remove.
    EXPECT_TRUE(all->deleteWithDB(db));
    EXPECT_EQ(DeletedChatroom::loadClearHistoryWithDB(db), nullptr);
    DeletedChatroom::deleteAllWithDB(db);
    EXPECT_TRUE(DeletedChatroom::listAllWithDB(db).isEmpty());
  });
  EXPECT_TRUE(log.contains(QStringLiteral("#DB create DeletedChatroom - fail")));
  EXPECT_TRUE(log.contains(QStringLiteral("#DB update DeletedChatroom - sccess")));
  EXPECT_TRUE(log.contains(QStringLiteral("#DB delete All DeletedChatroom - sccess")));
}

TEST(DeletionMarkerRecord, DictionaryForms) {
  DeletedMessage fromDict;
  // Set to true first, so the check below proves that initWithDictionary resets the flag and does
  // not merely leave a default in place.
  fromDict.is_deleted = true;
  fromDict.initWithDictionary({{QStringLiteral("global_id"), 77}});
  EXPECT_FALSE(fromDict.is_deleted);  // absent reads as false
  EXPECT_FALSE(fromDict.server_time.has_value());
  // A field without a value is left out of the dictionary, so server_time has no entry, while the
  // flag is written even when false.
  EXPECT_EQ(fromDict.toDictionary(),
            (QVariantMap{{QStringLiteral("global_id"), 77}, {QStringLiteral("is_deleted"), false}}));
  // The record's flag is false here, yet the result is true: the entry given in the template is
  // the one that stays.
  EXPECT_EQ(fromDict.toDictionaryWithTemplate({{QStringLiteral("is_deleted"), true}})[QStringLiteral("is_deleted")],
            true);

  // "delete_time" wins over "time_after" when both are there.
  DeletedChatroom room;
  room.initWithDictionary({{QStringLiteral("chatroom_name"), QStringLiteral("p-ann")},
                           {QStringLiteral("delete_time"), 1},
                           {QStringLiteral("time_after"), 2}});
  EXPECT_EQ(room.delete_time, 1);
  // The time is written back under "delete_time" only, whichever key it was read from.
  EXPECT_EQ(room.toDictionary(), (QVariantMap{{QStringLiteral("chatroom_name"), QStringLiteral("p-ann")},
                                              {QStringLiteral("delete_time"), qint64(1)},
                                              {QStringLiteral("is_deleted"), false}}));
}

// Two markers are equal when their keys match, whatever their times and flags. A missing key
// equals nothing, not even another missing key, and markers of different types differ even when
// the keys look alike, as with 5 and "5".
TEST(DeletionMarkerRecord, EqualityByKeyAndNoFormsWithoutAHandle) {
  EXPECT_TRUE(roomMarker(QStringLiteral("p-ann"), 1, true)->isEqual(*roomMarker(QStringLiteral("p-ann"), 2, false)));
  EXPECT_FALSE(roomMarker(QStringLiteral("p-ann"), 1, true)->isEqual(*roomMarker(QStringLiteral("p-bob"), 1, true)));
  EXPECT_FALSE(roomMarker(QString(), 1, true)->isEqual(*roomMarker(QString(), 1, true)));
  EXPECT_TRUE(messageMarker(5, 1, true)->isEqual(*messageMarker(5, 2, false)));
  EXPECT_FALSE(messageMarker(std::nullopt, 1, true)->isEqual(*messageMarker(std::nullopt, 1, true)));
  EXPECT_FALSE(messageMarker(5, 1, true)->isEqual(*roomMarker(QStringLiteral("5"), 1, true)));

  DeletedMessagePtr copy = messageMarker(5, 1, true)->copy();
  EXPECT_EQ(copy->server_time, 1);
  // Without a connection argument and with no database set up by this test, the writes return
  // false.
  EXPECT_FALSE(copy->create());
  EXPECT_FALSE(copy->deleteRecord());
  // The result is an empty optional, which callers can tell apart from an empty list of markers.
  EXPECT_FALSE(DeletedChatroom::allConvertToDictionary().has_value());
  EXPECT_FALSE(DeletedMessage::allConvertToDictionaryWithTemplate({}).has_value());
}
