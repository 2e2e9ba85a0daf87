// Fetching through the new-message check: the first check only learns where the account stands,
// later cycles page every topic to the receive servicer and store the positions with the page,
// an interrupted cycle resumes where it stood, and pages nobody takes are fetched again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <atomic>
#include <cstdlib>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/database/records/SequenceId.h"
#include "core/engine/UpdateMessageTask.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace {

using enginetest::EngineTest;

class MessageFetchTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    fetchByNewMessageCheckAs(QStringLiteral("bob"));
  }
  // Puts `count` messages from alice into bob's box under the topic.
  void deliver(int count, const QString& topic = QStringLiteral("user/bob/MessageBox")) {
    for (int i = 0; i < count; ++i) {
      emulator->control("message.deliver", {{"account", "bob"},
                                            {"topic", topic},
                                            {"sender", "alice"},
                                            {"payload", QStringLiteral("{\"id\":%1}").arg(i)}});
    }
  }
  // Starts bob's engine and waits until its first cycle is over.
  static std::shared_ptr<DNMRIMWebServicer> startBob() { return startEngineUntilIdle(QStringLiteral("bob")); }
  static bool waitIdle(DNMRIMWebServicer& web, int timeoutMs = 30000) { return waitFetchIdle(web, timeoutMs); }
  // The topic's stored fetch position; -1 when it has none.
  static qint64 position(const char* topic) {
    const auto stored = SequenceId::readTopic(QString::fromLatin1(topic));
    return stored ? stored->sequence_id.value_or(0) : -1;
  }
  static std::set<qint64> storedIds() {
    std::set<qint64> ids;
    for (const auto& [topic, id] : enginetest::RecordingReceiver::stored(QStringLiteral("bob"))) ids.insert(id);
    return ids;
  }
};

TEST_F(MessageFetchTest, TheFirstCheckOfADeviceFetchesNothingAndRemembersWhereTheAccountStands) {
  deliver(3);
  const auto web = startBob();
  ASSERT_TRUE(web);
  EXPECT_TRUE(enginetest::RecordingReceiver::stored("bob").isEmpty());
  EXPECT_EQ(AccountPreferenceManager::instance().getEarliestSequenceIDByAccountName("bob"), 3);
  const auto finished = UpdateMessageTask::readType(UpdateMessageTask::kTypeFinished);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->current_sequence_id, 3);
  EXPECT_FALSE(UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished));
  EXPECT_EQ(LoginManager::instance().loginStatus(), 2u);
}

TEST_F(MessageFetchTest, NewMessagesArePagedToTheReceiverOnceWithTheirPositions) {
  const auto web = startBob();
  ASSERT_TRUE(web);
  // 2,000 in bob's box: two full pages and an empty one; a second topic with 3.
  deliver(2000);
  deliver(3, QStringLiteral("chatroom/9/MessageBox"));
  web->checkAndUpdateMessage();
  ASSERT_TRUE(waitIdle(*web));
  const auto stored = storedIds();
  EXPECT_EQ(stored.size(), 2003u);
  EXPECT_EQ(enginetest::RecordingReceiver::stored("bob").size(), 2003);  // none twice
  EXPECT_EQ(*stored.begin(), 1);
  EXPECT_EQ(*stored.rbegin(), 2003);
  EXPECT_EQ(journal->count("page messageBox user/bob/MessageBox 1000"), 2);
  EXPECT_EQ(journal->count("page chatRoom chatroom/9/MessageBox 3"), 1);
  // Positions: the box's last sequence id per topic.
  EXPECT_EQ(position("user/bob/MessageBox"), 2000);
  EXPECT_EQ(position("chatroom/9/MessageBox"), 2003);
  const auto finished = UpdateMessageTask::readType(UpdateMessageTask::kTypeFinished);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->current_sequence_id, 2003);

  // Nothing new: another cycle hands nothing over.
  journal->clear();
  web->checkAndUpdateMessage();
  ASSERT_TRUE(waitIdle(*web));
  EXPECT_TRUE(journal->entries().filter("page").isEmpty());
}

TEST_F(MessageFetchTest, APageNobodyTakesLeavesThePositionsAndIsFetchedAgain) {
  const auto web = startBob();
  ASSERT_TRUE(web);
  deliver(5);
  receiver()->refuse = true;
  web->checkAndUpdateMessage();
  ASSERT_TRUE(waitIdle(*web));
  EXPECT_EQ(journal->count("refused messageBox user/bob/MessageBox"), DNMRIMWebServicer::kGetMessageFailLimit);
  EXPECT_FALSE(SequenceId::readTopic("user/bob/MessageBox"));
  EXPECT_TRUE(storedIds().empty());

  receiver()->refuse = false;
  web->checkAndUpdateMessage();
  ASSERT_TRUE(waitIdle(*web));
  EXPECT_EQ(storedIds().size(), 5u);
  EXPECT_EQ(position("user/bob/MessageBox"), 5);
}

// The query's task row is written by the first page's unit of work, before the page: a unit
// that rolls back keeps it for the next unit, so the page merges into it and the cycle ends at the
// queried sequence id.
TEST_F(MessageFetchTest, TheCycleTaskIsWrittenWithTheFirstPageAndOutlivesAUnitRolledBack) {
  const auto web = startBob();
  ASSERT_TRUE(web);
  deliver(5);
  QList<qint64> seen;  // the unfinished row's current sequence id in each unit, -1 for none
  receiver()->inUnit = [&seen](const engine::FetchedPage&, database::Connection& db) {
    const auto task = UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished, db);
    seen << (task ? task->current_sequence_id : -1);
    return seen.size() > 1;  // the first unit rolls back
  };
  web->checkAndUpdateMessage();
  ASSERT_TRUE(waitIdle(*web));
  EXPECT_EQ(seen, (QList<qint64>{5, 5}));
  EXPECT_EQ(storedIds().size(), 5u);
  EXPECT_EQ(position("user/bob/MessageBox"), 5);
  EXPECT_FALSE(UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished));
  const auto finished = UpdateMessageTask::readType(UpdateMessageTask::kTypeFinished);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->current_sequence_id, 5);
}

// A rejected topic leaves the cycle's stored task, which was written first: the page asked again
// finds the row without the topic.
TEST_F(MessageFetchTest, ARejectedTopicIsTakenOutOfTheCycleTask) {
  const auto web = startBob();
  ASSERT_TRUE(web);
  deliver(2);
  emulator->respond({{"prefix", "/message/get_message/bob/"},
                     {"json", QJsonObject{{"status", 0}, {"message", "the topic is rejected."}}}});
  QList<int> listed;  // the topics of the unfinished row in each unit, -1 for no row
  receiver()->inUnit = [&listed](const engine::FetchedPage&, database::Connection& db) {
    const auto task = UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished, db);
    listed << (task ? static_cast<int>(task->messages().value_or(QVariantList()).size()) : -1);
    return true;
  };
  web->checkAndUpdateMessage();
  ASSERT_TRUE(waitIdle(*web));
  EXPECT_EQ(listed, (QList<int>{0}));
  EXPECT_EQ(storedIds().size(), 2u);
  const auto finished = UpdateMessageTask::readType(UpdateMessageTask::kTypeFinished);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->current_sequence_id, 2);
}

TEST_F(MessageFetchTest, MalformedEntriesOfAPageAreSkippedAndTheRestIsStored) {
  const auto web = startBob();
  ASSERT_TRUE(web);
  deliver(1);
  const QJsonObject good{
      {"topic", "user/bob/MessageBox"}, {"sender", "alice"},      {"sequence_id", 7}, {"global_id", 70},
      {"server_time", 1700000000000.0}, {"payload", "{\"id\":1}"}};
  const QJsonArray page{good,
                        QJsonObject{{"topic", "user/bob/MessageBox"}, {"sequence_id", 8}},  // no sender, no payload
                        QJsonValue(42), QJsonValue("text"),
                        QJsonObject{{"topic", "user/bob/MessageBox"},
                                    {"sender", "alice"},
                                    {"sequence_id", 1e300},
                                    {"payload", QJsonArray{1, 2}}}};
  emulator->respond(
      {{"prefix", "/message/get_message/bob/"}, {"json", QJsonObject{{"status", 1}, {"new_messages", page}}}});
  web->checkAndUpdateMessage();
  ASSERT_TRUE(waitIdle(*web));
  const auto stored = enginetest::RecordingReceiver::stored("bob");
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].second, 7);
}

TEST_F(MessageFetchTest, AnInterruptedCycleResumesFromItsStoredTask) {
  const auto web = startBob();
  ASSERT_TRUE(web);
  web->terminateSchedule();
  DNMRIMSystem::defaultIMSystem().clear();
  deliver(2500);
  // A stored unfinished cycle: the topic is to be fetched up to 2500, the first 1000 are done.
  const auto task = UpdateMessageTask::initWithType(UpdateMessageTask::kTypeUnfinished, 1, 2500,
                                                    QVariantList{QVariantMap{{"topic", "user/bob/MessageBox"},
                                                                             {"sequence_id", 2500},
                                                                             {"finished_sequence_id", 1000},
                                                                             {"totalFailCount", 0}}});
  ASSERT_TRUE(task->create());
  const auto again = startBob();
  ASSERT_TRUE(again);
  const auto stored = storedIds();
  EXPECT_EQ(stored.size(), 1500u);
  EXPECT_EQ(*stored.begin(), 1001);
  EXPECT_EQ(*stored.rbegin(), 2500);
  EXPECT_FALSE(UpdateMessageTask::readType(UpdateMessageTask::kTypeUnfinished));
}

TEST_F(MessageFetchTest, NoServerStatusOfAPageRetriesLaterNotAtOnce) {
  const auto web = startBob();
  ASSERT_TRUE(web);
  deliver(3);
  // The page request never gets a reply; the chain waits between tries and gives up the topic.
  emulator->respond({{"prefix", "/message/get_message/bob/"}, {"times", -1}, {"drop", true}});
  web->checkAndUpdateMessage();
  ASSERT_TRUE(waitIdle(*web, 60000));
  const QJsonArray tries = emulator->requests(QStringLiteral("/message/get_message/bob/"));
  // Two cycles ran (the launch's and the test's), each giving the topic up after its tries; the
  // network layer may resend a dropped request once. The waits between tries add up to seconds.
  ASSERT_GE(tries.size(), 2);
  EXPECT_LE(tries.size(), 2 * 2 * 5);
  const double first = tries[0].toObject().value("time").toDouble();
  const double last = tries[tries.size() - 1].toObject().value("time").toDouble();
  EXPECT_GE(last - first, 3000);
  EXPECT_TRUE(storedIds().empty());
}

// A call the service refuses for the token (the reply's status, or HTTP 401 for a token it does
// not know) is the token failure the session ends on; a 503 is the service being away and is asked
// again.
TEST_F(MessageFetchTest, RefusedTokensEndTheFetchAndPassingFailuresRetry) {
  auto& center = platform::NotificationCenter::defaultCenter();
  auto failures = std::make_shared<std::atomic<int>>(0);
  const auto observer = center.addObserver(foundation::kApiReceiveTokenFailNotification, QVariant(), nullptr,
                                           [failures](const platform::Notification& note) {
                                             if (note.userInfo.value("accountName").toString() == "bob") ++*failures;
                                           });
  auto web = startBob();
  ASSERT_TRUE(web);
  const QString poll = QStringLiteral("/message/have_new_message/bob/");

  emulator->clearRequests();
  emulator->respond({{"prefix", poll}, {"times", 2}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  web->checkAndUpdateMessage();
  EXPECT_TRUE(emulator->waitForRequests(poll, 3)) << "asked again after the 503s";
  ASSERT_TRUE(waitIdle(*web));
  EXPECT_EQ(failures->load(), 0);

  struct Case {
    const char* name;
    const char* prefix;
    int status;
    int replyStatus;
  };
  const Case cases[] = {
      {"poll, 401", "/message/have_new_message/bob/", 401, 0},
      {"poll, token status", "/message/have_new_message/bob/", 200, 3},
      {"page, 401", "/message/get_message/bob/", 401, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = failures->load();
    deliver(1);
    emulator->respond({{"prefix", QString::fromLatin1(c.prefix)},
                       {"times", 1},
                       {"status", c.status},
                       {"json", QJsonObject{{"status", c.replyStatus}, {"message", "unknown token"}}}});
    web->checkAndUpdateMessage();
    EXPECT_TRUE(testsupport::spinUntil([&] { return failures->load() > before; }, 15000));
    // The refused fetch waits for the session to end it; the next case starts a fresh engine.
    DNMRIMSystem::defaultIMSystem().clear();
    web = startBob();
    ASSERT_TRUE(web);
  }
  center.removeObserver(observer);
}

}  // namespace
