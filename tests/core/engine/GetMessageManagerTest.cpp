// The topic-state fetch against the emulator: the state reply sets each topic's target, the
// topic phase pages every topic that is behind to the receiver and moves its row, topics the
// server drops are removed, and the state time is kept per account.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/engine/GetMessageManager.h"
#include "core/engine/MessageState.h"

namespace {

using enginetest::EngineTest;

class GetMessageManagerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    signIn(QStringLiteral("bob"));
    useRecordingReceiver();
    DNMRIMSystem::defaultIMSystem().start();
    // Bob's registry entry holds the receiver; the web servicer itself fetches by the older check
    // (kept quiet here), so only the manager under test asks for topics.
    DNMRIMWebServicer::setNewGetMessageForTesting(false);
    emulator->respond(
        {{"prefix", "/message/have_new_message/"},
         {"times", -1},
         {"json", QJsonObject{{"status", 1}, {"new_messages", QJsonArray()}, {"current_sequence_id", 0}}}});
    DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("bob"));
    GetMessageManager::setConsoleWriter([journal = journal](const QString& line) { journal->add(line); });
  }
  void TearDown() override {
    GetMessageManager::setConsoleWriter({});
    EngineTest::TearDown();
  }
  void deliver(int count, const QString& topic) {
    for (int i = 0; i < count; ++i) {
      emulator->control("message.deliver",
                        {{"account", "bob"}, {"topic", topic}, {"sender", "alice"}, {"payload", "{\"id\":1}"}});
    }
  }
  static MessageState row(const QString& topic) {
    MessageState state;
    state.getMessageStateWithTopic(topic);
    return state;
  }
  bool fetchAndWait() {
    const int before = journal->count("[G] no more unProcessMessageState");
    GetMessageManager::instance().getMessageStateIfNeeded();
    return testsupport::spinUntil(
        [&] {
          return !GetMessageManager::instance().isGetMessageStateProcessing() &&
                 !GetMessageManager::instance().isGetTopicMessageProcessing() &&
                 journal->count("[G] no more unProcessMessageState") > before;
        },
        30000);
  }
};

TEST_F(GetMessageManagerTest, EveryTopicBehindIsPagedToItsTargetAndCaughtUp) {
  emulator->control("message.topicPageSize", {{"size", 100}});
  deliver(250, QStringLiteral("user/bob/MessageBox"));
  deliver(3, QStringLiteral("chatroom/4/MessageBox"));
  deliver(2, QStringLiteral("weird/topic"));
  ASSERT_TRUE(fetchAndWait());

  const auto box = row(QStringLiteral("user/bob/MessageBox"));
  EXPECT_EQ(box.sequenceId, 250);
  EXPECT_EQ(box.targetSequenceId, 250);
  EXPECT_EQ(box.priority, MessageState::kPriorityCaughtUp);
  EXPECT_EQ(row(QStringLiteral("chatroom/4/MessageBox")).sequenceId, 3);
  // A topic of no known form reaches no receiver, yet its row moves on.
  EXPECT_EQ(row(QStringLiteral("weird/topic")).sequenceId, 2);
  EXPECT_EQ(journal->count("page messageBox user/bob/MessageBox 100"), 2);
  EXPECT_EQ(journal->count("page messageBox user/bob/MessageBox 50"), 1);
  EXPECT_EQ(journal->count("page chatRoom chatroom/4/MessageBox 3"), 1);
  EXPECT_EQ(enginetest::RecordingReceiver::stored("bob").size(), 253);

  // The first topic request of a new topic asks from 0; the state request sends 0 the first time.
  const QJsonArray states = emulator->requests(QStringLiteral("/api/v4/message/state"));
  ASSERT_GE(states.size(), 1);
  EXPECT_EQ(states[0].toObject().value("query").toObject().value("serverTime").toString(), "0");
  EXPECT_GT(GetMessageManager::latestModifyTime("bob"), 0);
  EXPECT_EQ(GetMessageManager::latestModifyTime("alice"), 0);  // another account's time is its own

  // Later messages: the next state request carries the remembered time and fetches only the new.
  const qint64 remembered = GetMessageManager::latestModifyTime("bob");
  deliver(4, QStringLiteral("chatroom/4/MessageBox"));
  ASSERT_TRUE(fetchAndWait());
  const QJsonArray later = emulator->requests(QStringLiteral("/api/v4/message/state"));
  EXPECT_EQ(later.last().toObject().value("query").toObject().value("serverTime").toString(),
            QString::number(remembered));
  EXPECT_EQ(row(QStringLiteral("chatroom/4/MessageBox")).sequenceId, 7);
  EXPECT_EQ(enginetest::RecordingReceiver::stored("bob").size(), 257);
}

TEST_F(GetMessageManagerTest, ATopicTheServerNoLongerKnowsIsRemoved) {
  MessageState gone;
  gone.topic = QStringLiteral("user/bob/Announcement");
  gone.sequenceId = 5;
  gone.targetSequenceId = 9;
  ASSERT_TRUE(gone.insertMessageState());
  deliver(1, QStringLiteral("user/bob/MessageBox"));
  ASSERT_TRUE(fetchAndWait());
  EXPECT_TRUE(row(QStringLiteral("user/bob/Announcement")).topic.isEmpty());
  EXPECT_EQ(row(QStringLiteral("user/bob/MessageBox")).sequenceId, 1);
}

TEST_F(GetMessageManagerTest, APageTheReceiverRefusesLeavesTheRowBehind) {
  deliver(3, QStringLiteral("user/bob/MessageBox"));
  receiver()->refuse = true;
  GetMessageManager::instance().getMessageStateIfNeeded();
  // The phase tries again later, then rests; the row never moves.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return journal->count("refused messageBox user/bob/MessageBox") >= GetMessageManager::kTopicFailLimit &&
               !GetMessageManager::instance().isGetTopicMessageProcessing();
      },
      60000));
  const auto box = row(QStringLiteral("user/bob/MessageBox"));
  EXPECT_EQ(box.sequenceId, 0);
  EXPECT_EQ(box.priority, MessageState::kPriorityToFetch);
  EXPECT_TRUE(enginetest::RecordingReceiver::stored("bob").isEmpty());

  receiver()->refuse = false;
  ASSERT_TRUE(fetchAndWait());
  EXPECT_EQ(row(QStringLiteral("user/bob/MessageBox")).sequenceId, 3);
}

// A pass that never finished (the program stopped or was killed inside a page) leaves its topic
// behind its target; the service reports no change for it later, yet the next check fetches it.
TEST_F(GetMessageManagerTest, ATopicLeftBehindByAnUnfinishedPassIsFetchedAtTheNextCheck) {
  deliver(3, QStringLiteral("user/bob/MessageBox"));
  MessageState left;
  left.topic = QStringLiteral("user/bob/MessageBox");
  left.sequenceId = 0;
  left.targetSequenceId = 3;
  left.priority = MessageState::kPriorityToFetch;
  ASSERT_TRUE(left.insertMessageState());
  // The state time moved past the delivery before the pass was cut off.
  AccountPreferenceManager::instance().setAccountPreference(
      QVariant::fromValue(QDateTime::currentMSecsSinceEpoch() + 60000),
      QString::fromLatin1(GetMessageManager::kLatestModifyTimeKey), QStringLiteral("bob"));

  ASSERT_TRUE(fetchAndWait());
  EXPECT_EQ(row(QStringLiteral("user/bob/MessageBox")).sequenceId, 3);
  EXPECT_EQ(enginetest::RecordingReceiver::stored("bob").size(), 3);
}

TEST_F(GetMessageManagerTest, CallsWhileAStateRequestIsOutLeadToExactlyOneMore) {
  emulator->respond({{"path", "/api/v4/message/state"},
                     {"delayMs", 800},
                     {"json", QJsonObject{{"status", 1}, {"topics", QJsonArray()}}}});
  for (int i = 0; i < 3; ++i) GetMessageManager::instance().getMessageStateIfNeeded();
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return emulator->requests(QStringLiteral("/api/v4/message/state")).size() == 2; }, 10000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !GetMessageManager::instance().isGetMessageStateProcessing(); }));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(QStringLiteral("/api/v4/message/state")).size(), 2);
}

}  // namespace
