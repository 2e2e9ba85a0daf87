// Message search with its full-text index on rows that come another way: ids reused after the
// newest rows went or brought by an import, group rows and their edits, interface texts, and a
// wiped history.
#include <gtest/gtest.h>

#include "MessageSearchIndexFixture.h"
#include "core/foundation/BundleEx.h"

using namespace searchindextest;

namespace {

// New rows are found by their ids above the indexed ones. Ids at or below them come from a row
// taking the id of deleted newest rows, and from imports with ids of their own.
TEST_F(MessageSearchIndexTest, RowsOnReusedOrImportedIdsAreFoundBeforeAndAfterIndexing) {
  const ChatPtr first = add(0, text("harbour one"));
  const ChatPtr second = add(0, text("harbour two"));
  const ChatPtr third = add(0, text("harbour three"));
  const GroupChatPtr groupFirst = addToGroup(0, text("harbour in a group"));
  const GroupChatPtr groupNewest = addToGroup(0, text("harbour, the group's newest"));
  // Everything has to be indexed before rows are deleted. Otherwise the rows written below would
  // not land on ids the index already covers.
  searchtest::drain();
  auto db = bare();
  ASSERT_TRUE(db);
  const QString keyword = QStringLiteral("harbour");
  // Compares each indexed search with a plain scan of the same table, ids and order alike, so the
  // expected rows are never listed by hand. The five values of kKinds fill the five msg_type
  // placeholders of the group statement.
  auto expectScan = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(ids(Chat::searchTextMessage(keyword)),
              searchtest::scanned<Chat>(messagetable::kChatStatements.searchAll, messagetable::searchArguments(keyword),
                                        keyword));
    EXPECT_EQ(
        ids(GroupChat::searchTextMessage(keyword)),
        searchtest::scanned<GroupChat>(kGroupScanAll, messagetable::searchArguments(keyword, kKinds, false), keyword));
  };

  // The reuse below depends on this order. With ids 1, 2 and 3, deleting from id 2 up leaves 1 as
  // the newest, so the next insert gets 2, which is below the highest indexed id.
  ASSERT_GT(id(third), id(second));
  qint64 reused = 0, groupReused = 0;
  {
    // With the queue held the indexer cannot run, so the search at the end of this block meets
    // rows that have no entry yet. The writes go through the bare connection and do not need the
    // queue.
    searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("DELETE FROM Message WHERE id >= ?"), {id(second)}));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("DELETE FROM GroupMessage WHERE id = ?"),
                                  {groupNewest->chatId().value_or(-1)}));
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, status, time, "
                                                 "owner, msg) VALUES (7, 0, 1, 2, 1800000001, ?, ?)"),
                                  {accountName, text("harbour on a reused id")}));
    // Read before the next insert, because the same connection then writes the group row and the
    // value would become that row's id.
    reused = db->lastInsertRowId();
    ASSERT_TRUE(db->executeUpdate(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, status, time, "
                                                 "owner, msg) VALUES (3, 0, 1, 2, 1800000001, 'peer', ?)"),
                                  {text("harbour on a reused group id")}));
    groupReused = db->lastInsertRowId();
    ASSERT_EQ(reused, id(second)) << "SQLite gives the next row the id after the newest one left";
    ASSERT_EQ(groupReused, groupNewest->chatId().value_or(-1));
    expectScan("reused, before the indexer");
  }
  searchtest::drain();
  expectScan("reused, after the indexer");
  // The reused id once stood for "harbour two". Finding it by its new words shows that its entry
  // was made from the new text.
  EXPECT_EQ(ids(Chat::searchTextMessage(QStringLiteral("reused id"))), QList<qint64>{reused});

  // An import with the id of a deleted older row, below every indexed one.
  ASSERT_TRUE(db->executeUpdate(QStringLiteral("DELETE FROM Message WHERE id = ?"), {id(first)}));
  ASSERT_TRUE(
      db->executeUpdate(QStringLiteral("DELETE FROM GroupMessage WHERE id = ?"), {groupFirst->chatId().value_or(-1)}));
  const ChatPtr imported = messagerows::chat(7)
                               .sender(accountName)
                               .kind(0)
                               .show(1)
                               .status(2)
                               .time(1700000500)
                               .text(text("harbour imported"))
                               .build();
  // The id is set before createModels writes the row, which puts it on the id freed by the delete
  // above instead of the next one after the newest.
  imported->setID(id(first));
  Chat::createModels({imported});
  const GroupChatPtr groupImported =
      messagerows::group(3).sender("peer").kind(0).time(1700000500).text(text("harbour imported")).build();
  groupImported->setID(groupFirst->chatId());
  GroupChat::createModels({groupImported});
  ASSERT_EQ(id(imported), id(first));
  // The queue is not held during the import, so the indexer may already have run. Only the state
  // after a drain is certain enough to check.
  searchtest::drain();
  expectScan("imported, after the indexer");
  EXPECT_EQ(ids(Chat::searchTextMessage(QStringLiteral("imported"))), QList<qint64>{id(first)});
  EXPECT_EQ(ids(GroupChat::searchTextMessage(QStringLiteral("imported"))), QList<qint64>{*groupFirst->chatId()});
  // waiting() counts pending ids without looking whether their rows still exist, so zero also
  // means that no id of a deleted row was left behind.
  EXPECT_EQ(waiting(kMessageTable), 0);
  EXPECT_EQ(waiting(kGroupMessageTable), 0);
}

TEST_F(MessageSearchIndexTest, GroupRowsAreFoundBeforeAndAfterIndexingAndAfterAnEdit) {
  const GroupChatPtr first = addToGroup(0, text("Group harbour"));
  const GroupChatPtr file = addToGroup(8, payload({{"file_name", "harbour.zip"}}), 3, "other");
  // The only row outside group 3 contains none of the keywords. That is why check() can expect the
  // same list from the search of all groups and from the search in group 3.
  addToGroup(0, text("elsewhere"), 4);
  const GroupChatPtr edited = addToGroup(0, text("plain words"));
  // Lists are newest first. The file row belongs to "other", so it appears in `all` but drops out
  // of `byPeer`.
  auto check = [&](const QString& keyword, const QList<qint64>& all, const QList<qint64>& byPeer) {
    SCOPED_TRACE(keyword.toStdString());
    EXPECT_EQ(ids(GroupChat::searchTextMessage(keyword)), all);
    EXPECT_EQ(ids(GroupChat::searchTextMessageInChat(keyword, 3)), all);
    EXPECT_EQ(ids(GroupChat::searchTextMessageInChat(keyword, 3, QStringLiteral("peer"))), byPeer);
  };
  const qint64 firstId = first->chatId().value_or(-1), fileId = file->chatId().value_or(-1),
               editedId = edited->chatId().value_or(-1);
  {
    // The hold comes before the entries are dropped. In the other order the indexer could build
    // them again before the check of pending rows.
    searchtest::QueueHold hold(DataBaseManager::instance().getDBQueue());
    forgetEntries(kGroupMessageTable);
    check(QStringLiteral("HARBOUR"), {fileId, firstId}, {firstId});
  }
  searchtest::drain();
  check(QStringLiteral("HARBOUR"), {fileId, firstId}, {firstId});

  edited->setText(text("harbour now"));
  // A failed ASSERT leaves only the lambda, not the test, so the checks below would still run.
  inDB([&](database::Connection& db) { ASSERT_TRUE(edited->updateWithDB(db)); });
  // The indexer may or may not have reached the edit by now, and the result must be the same
  // either way. The row is found by its new text and no longer by "plain", even if its entry still
  // holds the old words.
  check(QStringLiteral("harbour"), {editedId, fileId, firstId}, {editedId, firstId});
  check(QStringLiteral("plain"), {}, {});
  searchtest::drain();
  check(QStringLiteral("harbour"), {editedId, fileId, firstId}, {editedId, firstId});
  check(QStringLiteral("plain"), {}, {});
}

// Rows whose seen text is an interface text are indexed in one language and searched in another.
TEST_F(MessageSearchIndexTest, InterfaceTextRowsAreFoundInTheLanguageOfTheSearch) {
  // The destructor also runs when a failed ASSERT returns early, so the language set here does not
  // carry over into later tests.
  struct Detach {
    ~Detach() { BundleEx::setResourceRootForTesting(QString()); }  // no language, as at start
  } detach;
  BundleEx::setLanguage(QStringLiteral("en"));
  const QString failedEn = foundation::localized(QStringLiteral("msg_message_decode_fail"));
  const QString fileEn = foundation::localized(QStringLiteral("file_message"));
  BundleEx::setLanguage(QStringLiteral("ja"));
  const QString failedJa = foundation::localized(QStringLiteral("msg_message_decode_fail"));
  const QString fileJa = foundation::localized(QStringLiteral("file_message"));
  // If a text were the same in both languages, the searches below could not tell which language
  // was used.
  ASSERT_NE(failedEn, failedJa);
  ASSERT_NE(fileEn, fileJa);
  // Each payload holds both languages' texts outside its seen text, so the patterns let it through.
  const QJsonObject texts{{"a", failedEn}, {"b", failedJa}, {"c", fileEn}, {"d", fileJa}};
  QJsonObject undecodedBody = texts;
  undecodedBody.insert("msg", "secret");
  // Status -2 marks a row that was not decrypted. Its seen text is the interface text for that
  // state, and "secret" must stay unfindable.
  const ChatPtr undecoded = add(0, payload(undecodedBody), 7, 1, -2);
  const ChatPtr nameless = add(8, payload(texts));
  QJsonObject namedBody = texts;
  namedBody.insert("file_name", "report.pdf");
  // The counterpart of the nameless file: its payload holds the same interface texts, but its seen
  // text is "report.pdf", so no search below may return it.
  add(8, payload(namedBody));

  // Rows still waiting are indexed under English and then searched under Japanese, so a match
  // cannot depend on the language that was set during indexing.
  BundleEx::setLanguage(QStringLiteral("en"));
  searchtest::drain();
  BundleEx::setLanguage(QStringLiteral("ja"));
  EXPECT_EQ(ids(Chat::searchTextMessage(failedJa)), (QList<qint64>{id(undecoded)}));
  EXPECT_EQ(ids(Chat::searchTextMessage(fileJa)), (QList<qint64>{id(nameless)}));
  // The English text is in the payload, but the row is now seen in Japanese, so it must not match.
  EXPECT_TRUE(Chat::searchTextMessage(failedEn).isEmpty());
  BundleEx::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(ids(Chat::searchTextMessage(fileEn)), (QList<qint64>{id(nameless)}));
  EXPECT_TRUE(Chat::searchTextMessage(QStringLiteral("secret")).isEmpty());
}

// A wipe leaves no fragment of the wiped texts in the index and an index that works right away.
TEST_F(MessageSearchIndexTest, WipedHistoryLeavesAnEmptyWorkingIndex) {
  // The second pass starts with the "later private words" row of the first still stored, so
  // deleteDB has that row to clear as well.
  for (bool everything : {false, true}) {
    SCOPED_TRACE(everything ? "deleteDB" : "deleteChatHistory");
    add(0, text("private harbour words"));
    addToGroup(0, text("private group words"));
    // Without this drain the index could still be empty at the wipe, and the zero counts below
    // would prove nothing.
    searchtest::drain();
    ASSERT_TRUE(everything ? DataBaseManager::instance().deleteDB() : DataBaseManager::instance().deleteChatHistory());
    auto db = bare();
    ASSERT_TRUE(db);
    for (const searchindex::IndexedTable& table : {kMessageTable, kGroupMessageTable}) {
      // FTS4 keeps its index blocks and its stored column values in these two side tables.
      // Counting them directly shows leftovers that a search would not return.
      EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2_segments", table), 0);
      EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2_content", table), 0);
      EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %3", table), 0);
      // Ready, not Backfilling: the wipe must not leave a rebuild to wait for.
      EXPECT_EQ(state(table), searchindex::State::Ready);
    }
    EXPECT_TRUE(Chat::searchTextMessage(QStringLiteral("private")).isEmpty());
    const ChatPtr later = add(0, text("later private words"));
    searchtest::drain();
    EXPECT_EQ(ids(Chat::searchTextMessage(QStringLiteral("private"))), (QList<qint64>{id(later)}));
    // Exactly one entry, in both passes: the one for the row just added.
    EXPECT_EQ(searchtest::number(*db, "SELECT count(*) FROM %2", kMessageTable), 1);
  }
}

}  // namespace
