#include <gtest/gtest.h>

#include "RecordTestSupport.h"
#include "core/engine/MessageState.h"

using database::Connection;
using recordtest::LogCapture;

namespace {

MessageState state(const QString& topic, qint64 sequenceId, qint64 targetSequenceId, qint64 priority) {
  MessageState record;
  record.topic = topic;
  record.sequenceId = sequenceId;
  record.targetSequenceId = targetSequenceId;
  record.priority = priority;
  return record;
}

// The topic that the next pass of the topic phase would fetch; empty when none.
QString nextTopic(Connection& db) {
  MessageState next;
  next.getUnProcessMessageStateWithDb(db);
  return next.topic;
}

const QString kRefusedSync = QStringLiteral("DispatchQueue: sync onto");

}  // namespace

class MessageStateTest : public recordtest::RecordTest {};

TEST_F(MessageStateTest, NextTopicIsTheOneBehindWithTheGreatestPosition) {
  inDB([](Connection& db) {
    EXPECT_EQ(nextTopic(db), QStringLiteral(""));
    for (MessageState row :
         {state("A", 40, 90, 0), state("B", 75, 80, 0), state("C", 200, 300, 1), state("D", 10, 10, 0)}) {
      EXPECT_TRUE(row.insertMessageStateWithDb(db));
    }
    MessageState next;
    next.getUnProcessMessageStateWithDb(db);
    EXPECT_EQ(next.topic, QStringLiteral("B"));
    EXPECT_EQ(next.sequenceId, 75);
    EXPECT_EQ(next.targetSequenceId, 80);
    EXPECT_EQ(next.priority, 0);

    EXPECT_TRUE(state("B", 80, 80, 1).updateMessageStateWithDb(db));
    EXPECT_EQ(nextTopic(db), QStringLiteral("A"));
    EXPECT_TRUE(state("A", 90, 90, 1).updateMessageStateWithDb(db));
    EXPECT_EQ(nextTopic(db), QStringLiteral(""));
  });
}

TEST_F(MessageStateTest, LookupCopiesTheRowOrLeavesTheRecordAsItWas) {
  inDB([](Connection& db) {
    EXPECT_TRUE(state("user/ann/MessageBox", 9007199254740993LL, 9007199254740999LL, 0).insertMessageStateWithDb(db));

    MessageState found;
    found.getMessageStateWithTopic(QStringLiteral("user/ann/MessageBox"), db);
    EXPECT_EQ(found.topic, QStringLiteral("user/ann/MessageBox"));
    EXPECT_EQ(found.sequenceId, 9007199254740993LL);
    EXPECT_EQ(found.targetSequenceId, 9007199254740999LL);

    MessageState missing = state("", 5, 6, 1);
    missing.getMessageStateWithTopic(QStringLiteral("user/bob/MessageBox"), db);
    EXPECT_EQ(missing.topic, QStringLiteral(""));
    EXPECT_EQ(missing.sequenceId, 5);
    EXPECT_EQ(missing.targetSequenceId, 6);
    EXPECT_EQ(missing.priority, 1);

    // A query that cannot run loads nothing either.
    ASSERT_TRUE(db.executeUpdate(QStringLiteral("DROP TABLE MessageState")));
    MessageState afterDrop = state("", 1, 2, 0);
    afterDrop.getMessageStateWithTopic(QStringLiteral("user/ann/MessageBox"), db);
    afterDrop.getUnProcessMessageStateWithDb(db);
    EXPECT_EQ(afterDrop.topic, QStringLiteral(""));
    EXPECT_EQ(afterDrop.sequenceId, 1);
  });
}

TEST_F(MessageStateTest, WritesKeepOneRowPerTopicAndSkipAnEmptyTopic) {
  inDB([](Connection& db) {
    EXPECT_TRUE(state("T", 1, 5, 0).insertMessageStateWithDb(db));
    // A second insert of the topic fails on the primary key and changes nothing.
    EXPECT_FALSE(state("T", 3, 9, 1).insertMessageStateWithDb(db));
    MessageState row;
    row.getMessageStateWithTopic(QStringLiteral("T"), db);
    EXPECT_EQ(row.sequenceId, 1);
    EXPECT_EQ(row.targetSequenceId, 5);

    EXPECT_TRUE(state("T", 5, 5, 1).updateMessageStateWithDb(db));
    row.getMessageStateWithTopic(QStringLiteral("T"), db);
    EXPECT_EQ(row.sequenceId, 5);
    EXPECT_EQ(row.priority, 1);

    EXPECT_FALSE(state("", 1, 2, 0).insertMessageStateWithDb(db));
    state("", 0, 0, 0).deleteMessageStateWithDb(db);
  });
  EXPECT_EQ(count(QStringLiteral("MessageState")), 1);
  inDB([](Connection& db) { state("T", 0, 0, 0).deleteMessageStateWithDb(db); });
  EXPECT_EQ(count(QStringLiteral("MessageState")), 0);
}

TEST_F(MessageStateTest, APairIsProcessedOnce) {
  inDB([](Connection& db) {
    MessageState pair = state("chatroom/5/MessageBox", 12, 0, 0);
    EXPECT_TRUE(pair.checkIsProcessedWithCreateTime(1709290800123LL, db));
    EXPECT_FALSE(pair.checkIsProcessedWithCreateTime(1709290900000LL, db));
    pair.sequenceId = 13;
    EXPECT_TRUE(pair.checkIsProcessedWithCreateTime(1709290900000LL, db));
    pair.topic = QStringLiteral("user/ann/MessageBox");
    EXPECT_TRUE(pair.checkIsProcessedWithCreateTime(1709290900000LL, db));

    database::ResultSet rs =
        db.executeQuery(QStringLiteral("SELECT create_time FROM Processed WHERE topic = ? AND sequence_id = ?"),
                        {QStringLiteral("chatroom/5/MessageBox"), 12});
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.longLongIntForColumn(QStringLiteral("create_time")), 1709290800123LL);
  });
  EXPECT_EQ(count(QStringLiteral("Processed")), 3);
}

class MessageStateQueueTest : public recordtest::SignedInTest {};

TEST_F(MessageStateQueueTest, QueueFormsWorkOnTheSignedInAccount) {
  MessageState row = state("user/ann/MessageBox", 3, 8, 0);
  EXPECT_TRUE(row.insertMessageState());

  MessageState next;
  next.getUnProcessMessageState();
  EXPECT_EQ(next.topic, QStringLiteral("user/ann/MessageBox"));

  row.sequenceId = 8;
  row.priority = 1;
  EXPECT_TRUE(row.updateMessageState());
  MessageState read;
  read.getMessageStateWithTopic(QStringLiteral("user/ann/MessageBox"));
  EXPECT_EQ(read.sequenceId, 8);
  EXPECT_EQ(read.priority, 1);

  row.deleteMessageState();
  MessageState gone;
  gone.getMessageStateWithTopic(QStringLiteral("user/ann/MessageBox"));
  EXPECT_EQ(gone.topic, QStringLiteral(""));
}

TEST_F(MessageStateQueueTest, EmptyTopicNeverOpensTheQueue) {
  LogCapture log;
  // From inside the account's queue a form that opened the queue would be refused and logged.
  inDB([](Connection&) {
    MessageState empty;
    EXPECT_FALSE(empty.insertMessageState());
    empty.deleteMessageState();
  });
  EXPECT_TRUE(log.lines(kRefusedSync).isEmpty()) << log.lines().join('\n').toStdString();

  // The same call with a topic does open it, which the check above would have seen.
  // Refused from inside the queue: nothing is written.
  inDB([](Connection&) { EXPECT_FALSE(state("T", 0, 1, 0).insertMessageState()); });
  EXPECT_FALSE(log.lines(kRefusedSync).isEmpty());
}
