/*
 * Runs the group history functions against rows inserted by each test: text search, reaction
 * summaries, export by period, deletion by server time and the list of pins. Expected results are
 * mostly lists of row ids, so they fix the order as well as the selection. Rows that must not be
 * found stand beside the wanted ones, such as hidden rows or rows of another group. To reach the
 * failure paths, some tests install a trigger that aborts the statement, look for the logged
 * message and drop the trigger again.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "GroupChatQueriesSupport.h"

using database::Connection;
using groupqtest::networkNow;

class GroupChatHistoryTest : public groupqtest::QueriesTest {
 protected:
  // Stores a visible row with the given payload. Searches return the newest server time first, so
  // the rows of one test get different times to make the expected order certain.
  GroupChatPtr text(const QString& payload, double serverTime, const QString& sender = QStringLiteral("peer"),
                    int kind = GroupChat::kTypeText) {
    return peerRow([&](GroupChat& c) {
      c.sender = sender;
      c.messageType = kind;
      c.server_time = serverTime;
      c.setText(payload);
    });
  }
};

// The term is matched against the message text as a reader sees it, not against the stored JSON.
// That is why quotes match without their backslashes and a file name does not count.
TEST_F(GroupChatHistoryTest, SearchFindsTheSeenTextLiterallyInAnyLetterCaseNewestFirst) {
  GroupChatPtr quoted = text(QStringLiteral("{\"msg\":\"say \\\"hi\\\" now\"}"), 100);
  GroupChatPtr capitals = text(QStringLiteral("{\"msg\":\"BIG APPLE\"}"), 200);
  GroupChatPtr caption = text(QStringLiteral("{\"msg\":\"an apple a day\",\"image_path\":\"x.jpg\"}"), 300,
                              QStringLiteral("peer"), GroupChat::kTypeImage);
  text(QStringLiteral("{\"msg\":\"\",\"image_path\":\"apple.jpg\"}"), 400, QStringLiteral("peer"),
       GroupChat::kTypeImage);  // only its file name holds the word
  GroupChatPtr percent = text(QStringLiteral("{\"msg\":\"100% sure\"}"), 500);
  text(QStringLiteral("{\"msg\":\"100x sure\"}"), 600);  // "%" would match it as a wildcard
  peerRow([](GroupChat& c) {
    c.show = 0;
    c.setText(QStringLiteral("{\"msg\":\"apple hidden\"}"));
  });
  GroupChatPtr elsewhere = peerRow([](GroupChat& c) {
    c.setGroupID(kOtherGroup);
    c.server_time = 700;
    c.setText(QStringLiteral("{\"msg\":\"apple pie\"}"));
  });

  EXPECT_EQ(idListOf(GroupChat::searchTextMessage(QStringLiteral("\"hi\""))), QList<qint64>{idOf(quoted)});
  // Server times 700, 300 and 200 give this order. The search within one group below drops the
  // first of them.
  EXPECT_EQ(idListOf(GroupChat::searchTextMessage(QStringLiteral("apple"))),
            (QList<qint64>{idOf(elsewhere), idOf(caption), idOf(capitals)}));
  EXPECT_EQ(idListOf(GroupChat::searchTextMessageInChat(QStringLiteral("apple"), kGroup)),
            (QList<qint64>{idOf(caption), idOf(capitals)}));
  // As a wildcard pattern, "0% s" would also fit "100x sure", with the percent sign standing for
  // "x". Taken literally it leaves one row.
  EXPECT_EQ(idListOf(GroupChat::searchTextMessageInChat(QStringLiteral("0% s"), kGroup)), QList<qint64>{idOf(percent)});
  EXPECT_EQ(idListOf(GroupChat::searchTextMessageInChat(QStringLiteral("\"HI\""), kGroup)),
            QList<qint64>{idOf(quoted)});
}

// Adding a sender changes what an empty term means. Without a sender it finds nothing; with one it
// lists that sender's messages of the searchable kinds, so the file row appears and the call row
// does not.
TEST_F(GroupChatHistoryTest, SearchScopesEmptyTextAndHostileText) {
  GroupChatPtr mine = text(QStringLiteral("{\"msg\":\"apple mine\"}"), 100, accountName);
  GroupChatPtr mineFile = text(QStringLiteral("{\"msg\":\"nothing\"}"), 150, accountName, GroupChat::kTypeFile);
  text(QStringLiteral("{\"msg\":\"apple theirs\"}"), 200);
  text(QStringLiteral("{\"msg\":\"call\"}"), 250, accountName, GroupChat::kTypeCall);  // not a searchable kind

  EXPECT_EQ(idListOf(GroupChat::searchTextMessageInChat(QStringLiteral("apple"), kGroup, accountName)),
            QList<qint64>{idOf(mine)});
  EXPECT_TRUE(GroupChat::searchTextMessageInChat(QStringLiteral("apple"), kOtherGroup, accountName).isEmpty());
  EXPECT_TRUE(GroupChat::searchTextMessage(QString("")).isEmpty());
  EXPECT_TRUE(GroupChat::searchTextMessageInChat(QString(""), kGroup).isEmpty());
  EXPECT_EQ(idListOf(GroupChat::searchTextMessageInChat(QString(""), kGroup, accountName)),
            (QList<qint64>{idOf(mineFile), idOf(mine)}));
  EXPECT_EQ(idListOf(GroupChat::searchTextMessageInChatRoomID(kGroup, accountName)),
            (QList<qint64>{idOf(mineFile), idOf(mine)}));

  // The text is a bound value: it cannot widen the statement or change the table.
  const qint64 rows = scalar(QStringLiteral("SELECT count(*) FROM GroupMessage"));
  // The term tries to close the quoted pattern and add a condition that is true for each row. It
  // finds nothing because it is compared as plain text.
  EXPECT_TRUE(GroupChat::searchTextMessage(QStringLiteral("x') OR 1=1 OR (msg LIKE '")).isEmpty());
  EXPECT_TRUE(GroupChat::searchTextMessageInChat(QStringLiteral("'; DELETE FROM GroupMessage; --"), kGroup).isEmpty());
  EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM GroupMessage")), rows);
}

// The counts come either as a comma-separated string or as an object, and one count above zero is
// enough. "0,0,2" has a value through its third entry, while {"1":0,"5":0} has none. Malformed or
// missing records count as no value, and so does a hidden message whatever its counts are.
TEST_F(GroupChatHistoryTest, ReactionSummaryHasAValueOnlyForCountsAboveZeroOfTypeOne) {
  struct Case {
    QString record;
    int kind;
    bool expected;
  };
  const QList<Case> cases = {
      {QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"0,0\"}"), 0, false},
      {QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"0,0,2\"}"), 0, true},
      {QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"1\"}"), 0, true},
      {QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"1\":0,\"5\":0}}"), 0, false},
      {QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"5\":3}}"), 0, true},
      {QStringLiteral("{\"feedback_type\":2,\"feedback_value\":{\"1\":3}}"), 0, false},
      {QStringLiteral("{\"feedback_type\":1}"), 0, false},
      {QStringLiteral("[1,2]"), 0, false},
      {QStringLiteral("not json"), 0, false},
      {QString(), 0, false},
      {QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"1\":3}}"), GroupChat::kTypeHidden, false},
  };
  for (const Case& c : cases) {
    GroupChat chat;
    chat.messageType = c.kind;
    chat.setFeedback_record(c.record);
    EXPECT_EQ(chat.feedbackHaveValue(), c.expected) << c.record.toStdString() << " kind " << c.kind;
  }
}

TEST_F(GroupChatHistoryTest, ReactionSummaryIsWrittenByGlobalId) {
  GroupChatPtr stored = peerRow([](GroupChat& c) { c.global_id = 55; });
  GroupChatPtr other = peerRow([](GroupChat& c) { c.global_id = 56; });
  // This record was not stored and has no row id, so the update can find its row through global id
  // 55 alone.
  auto holder = std::make_shared<GroupChat>();
  holder->global_id = 55;
  holder->messageType = GroupChat::kTypeText;
  holder->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":{\"2\":1}}"));
  inDB([&](Connection& db) { EXPECT_TRUE(holder->updateFeedbackRecordWithDB(db)); });
  EXPECT_TRUE(reread(*stored)->feedbackHaveValue());
  EXPECT_TRUE(reread(*other)->feedback_record().isNull());

  recordtest::LogCapture log;
  inDB([&](Connection& db) {
    // The trigger makes the update of the matching row abort, which is how the false result and
    // the log line are reached. It is dropped within the same block so that later updates work
    // again.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON GroupMessage BEGIN SELECT "
                                                "RAISE(ABORT, 'kept'); END"),
                                 {}));
    EXPECT_FALSE(holder->updateFeedbackRecordWithDB(db));
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TRIGGER keep"), {}));
  });
  EXPECT_TRUE(log.contains(QStringLiteral(
      "GroupChat updateFeedbackRecordWithDB fail - 55 - {\"feedback_type\":1,\"feedback_value\":{\"2\":1}}")));
}

// The period selects by time with both ends included, but the result is ordered by server time.
// The third row therefore comes first, with 500 against the 1000 of the first row.
TEST_F(GroupChatHistoryTest, HistoryExportTakesThePeriodFromAFirstDateOnOrEverything) {
  GroupChatPtr first = peerRow([](GroupChat& c) { c.time = 1000; });
  GroupChatPtr second = peerRow([](GroupChat& c) { c.time = 2000; });
  GroupChatPtr third = peerRow([](GroupChat& c) {
    c.time = 3000;
    c.server_time = 500;  // ordered by its server time
  });
  peerRow([](GroupChat& c) {
    c.time = 2000;
    c.show = 0;
  });
  peerRow([](GroupChat& c) {
    c.time = 2000;
    c.setGroupID(kOtherGroup);
  });

  EXPECT_EQ(idListOf(GroupChat::fetchAllChatHistoryWithRoomID(kGroup, 1000.0, 3000.0)),
            (QList<qint64>{idOf(third), idOf(first), idOf(second)}));
  EXPECT_EQ(idListOf(GroupChat::fetchAllChatHistoryWithRoomID(kGroup, 1000.5, 2999.0)), QList<qint64>{idOf(second)});
  // Without a last date the period stays open at its end.
  EXPECT_EQ(idListOf(GroupChat::fetchAllChatHistoryWithRoomID(kGroup, 2000.0, std::nullopt)),
            (QList<qint64>{idOf(third), idOf(second)}));
  // Without a first date the last one is ignored too: rows at 2000 and 3000 are returned although
  // 1500 is given.
  EXPECT_EQ(idListOf(GroupChat::fetchAllChatHistoryWithRoomID(kGroup, std::nullopt, 1500.0)),
            (QList<qint64>{idOf(third), idOf(first), idOf(second)}));
}

// The limit is strict, so a row at 200 survives a deletion before 200 and goes with one before
// 201. A row without a server time stays, even though its own time of 50 is earlier.
TEST_F(GroupChatHistoryTest, DeletingBeforeAServerTimeRemovesOlderRowsAndTheirFiles) {
  const QString thumb = mediaFile("gone-thumb.jpg");
  const QString image = mediaFile("gone.jpg");
  GroupChatPtr older = peerRow([](GroupChat& c) {
    c.server_time = 100;
    c.messageType = GroupChat::kTypeImage;
    c.setText(QStringLiteral("{\"thumb_path\":\"gone-thumb.jpg\",\"image_path\":\"gone.jpg\"}"));
  });
  GroupChatPtr atDate = peerRow([](GroupChat& c) { c.server_time = 200; });
  GroupChatPtr withoutServerTime = peerRow([](GroupChat& c) { c.time = 50; });
  GroupChatPtr otherGroup = peerRow([](GroupChat& c) {
    c.server_time = 100;
    c.setGroupID(kOtherGroup);
  });

  GroupChat::deleteGroupMessageBeforeServerTime(200.0, kGroup);
  EXPECT_EQ(reread(*older), nullptr);
  EXPECT_NE(reread(*atDate), nullptr);
  EXPECT_NE(reread(*withoutServerTime), nullptr);
  EXPECT_NE(reread(*otherGroup), nullptr);
  // Waited for because the files are removed in the background, after the rows.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !QFileInfo::exists(thumb) && !QFileInfo::exists(image); }));

  inDB([&](Connection& db) { GroupChat::deleteGroupMessageBeforeServerTime(201.0, kGroup, db); });
  EXPECT_EQ(reread(*atDate), nullptr);
  EXPECT_NE(reread(*withoutServerTime), nullptr);

  recordtest::LogCapture log;
  inDB([&](Connection& db) {
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON GroupMessage BEGIN SELECT "
                                                "RAISE(ABORT, 'kept'); END"),
                                 {}));
    // The other group's row at server time 100 is needed here. SQLite fires the trigger per
    // deleted row, so with no match the deletion would succeed and log nothing.
    GroupChat::deleteGroupMessageBeforeServerTime(1000.0, kOtherGroup, db);
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TRIGGER keep"), {}));
  });
  // The log shows the limit as a date: 1000 seconds after the epoch is 00:16:40. The 12 is the
  // other group's id.
  EXPECT_TRUE(log.contains(
      QStringLiteral("DELETE FROM GroupMessage WHERE groupId 12 server_time < 1970-01-01 00:16:40 +0000  fail")));
}

TEST_F(GroupChatHistoryTest, PinsTransferKeyAndTheEmptyPinList) {
  GroupChatPtr oldPin = text(QStringLiteral("{}"), 10, QStringLiteral("peer"), GroupChat::kTypePin);
  GroupChatPtr newPin = text(QStringLiteral("{}"), 20, QStringLiteral("peer"), GroupChat::kTypePin);
  peerRow([](GroupChat& c) {
    c.messageType = GroupChat::kTypePin;
    c.show = 0;
  });
  text(QStringLiteral("{}"), 30);
  EXPECT_EQ(idListOf(GroupChat::listPinMessageWithGroupID(kGroup)), (QList<qint64>{idOf(newPin), idOf(oldPin)}));
  // The result is an absent value, not an empty list, so callers must check it before use.
  EXPECT_FALSE(GroupChat::listPinMessag().has_value());

  // The key needs both a row id and a group and is empty if one is missing. A stored row 9 in
  // group 11 gets "9-chatroom#11".
  EXPECT_EQ(grouptest::message(0, QStringLiteral("{}"))->uploadFileReuseKey(), QStringLiteral(""));  // not stored
  EXPECT_EQ(newPin->uploadFileReuseKey(), QStringLiteral("%1-chatroom#11").arg(idOf(newPin)));
  GroupChat noGroup;
  noGroup.setID(5);
  EXPECT_EQ(noGroup.uploadFileReuseKey(), QStringLiteral(""));
}
