// Group calls against the service emulator as their completions receive them: the fields callers
// read, the service's refusals (status other than 1), another account's token, the main-queue
// and (status, reply) completions, HTTP errors, time-outs and the key updates' request ids; and
// what the log keeps of the calls.
#include <QDir>
#include <QFile>
#include <functional>
#include <ostream>

#include "GroupCallsTestSupport.h"
#include "NetworkDrain.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"
#include "platform/DispatchQueue.h"

namespace {

using namespace groupcallstest;

TEST_F(GroupCallsTest, RepliesCarryTheFieldsTheCallersRead) {
  emulator->control("groups.block", {{"account", "alice"}, {"id", kBobsGroup}});
  apitest::CallResult result =
      run([&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", kToken, false, c); });
  QJsonObject reply = result.data.object();
  ASSERT_EQ(reply.value("chatrooms").toArray().size(), 1);
  EXPECT_EQ(reply.value("chatrooms").toArray().at(0).toObject().value("chatroomId"), kGroup);
  EXPECT_EQ(reply.value("anonymousRooms").toArray().at(0).toObject().value("chatroomId"), kAnonGroup);

  result = run([&](auto c) { api_.chatroom_getChatroomMembers(QList<qint64>{kGroup}, "alice", kToken, c); });
  const QJsonObject room = result.data.object().value("rooms").toArray().at(0).toObject();
  EXPECT_EQ(room.value("roomId"), kGroup);
  EXPECT_EQ(room.value("members").toArray().size(), 3);
  EXPECT_TRUE(room.value("bots").isArray());

  result = run([&](auto c) { api_.getBlockGroupList("alice", kToken, c); });
  EXPECT_EQ(result.data.object().value("chatrooms"),
            parse(R"([{"chatroomId":300,"title":"group 300","memberCount":2,"photoKey":""}])"));

  run([&](auto c) { api_.setMemberSpeakWithUserName("alice", kToken, kGroup, {"bob"}, true, false, c); });
  apitest::Capture info;
  api::AccountSysAPI::instance().chatroom_getGroupInfoWithUserName("bob", kBobToken, {kGroup, kAnonGroup},
                                                                   info.completion());
  ASSERT_TRUE(info.wait());
  EXPECT_EQ(info.result().data.object().value("chatrooms"), parse(R"([{"chatroomId":100,"banExpiredTime":9999}])"));

  run([&](auto c) { api_.setMemberAdminLevelWithUserId(kAlice, kGroup, 0x210, kToken, false, c); });
  result = run([&](auto c) { api_.getMemberAdminLevelWithUserId(kAlice, kGroup, kToken, false, c); });
  EXPECT_EQ(result.data.object().value("adminLevel"), 0x210);

  result = run([&](auto c) { api_.chatroom_getGroupPublicKeyWithUserName("alice", kToken, c); });
  EXPECT_TRUE(result.data.object().value("publicKey").toString().startsWith("MII"));
  EXPECT_FALSE(result.data.object().value("requestId").toString().isEmpty());
}

// The service's refusals reach the completions as replies, not errors.
TEST_F(GroupCallsTest, ServiceRefusalsArriveAsTheirStatus) {
  emulator->control("groups.setAdminLimit", {{"limit", 0}});
  run([&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("alice", kToken, kGroup, false, c); });
  struct Row {
    const char* name;
    DataCall call;
    int status;
  };
  const std::vector<Row> rows = {
      {"position by a plain member",
       [&](auto c) { api_.changeUser(QVariantList{kCarol}, 9, kGroup, kBob, kBobToken, false, c); }, 31},
      {"too many admins", [&](auto c) { api_.changeUser(QVariantList{kCarol}, 9, kGroup, kAlice, kToken, false, c); },
       57},
      // Not refused: answered with empty lists, the service's way of saying it no longer gives
      // the account that group.
      {"data of a group alice is not in",
       [&](auto c) { api_.chatroom_getChatroomDatas(kBobsGroup, "alice", kToken, false, c); }, 1},
      {"an ordinary group marked anonymous",
       [&](auto c) { api_.chatroom_getChatroomDatas(kGroup, "alice", kToken, true, c); }, 4},
      {"ban all of an anonymous group on the ordinary path",
       [&](auto c) { api_.chatroom_setGroupBanAllMembersWithUserName("alice", kToken, kAnonGroup, true, false, c); },
       4},
      {"lock held by another member",
       [&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("bob", kBobToken, kGroup, false, c); }, 43},
      {"key update with an unknown request id",
       [&](auto c) { api_.chatroom_updateChatKeyWithUserName("alice", kToken, kGroup, "nope", 2, "AAAA", false, c); },
       41},
      {"owner change by a member",
       [&](auto c) { api_.chatroom_setGroupRootWithUserName("bob", kBobToken, kGroup, kCarol, false, c); }, 31},
      {"speaking ban by a member",
       [&](auto c) { api_.setMemberSpeakWithUserName("bob", kBobToken, kGroup, {"carol"}, true, false, c); }, 31},
      {"lifetime by a member",
       [&](auto c) { api_.setMessageSurvivalTimeWithUserId(kBob, kGroup, 1000, kBobToken, false, c); }, 31},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), row.status);
  }
  const std::vector<std::pair<const char*, StatusCall>> statusRows = {
      {"removal by a plain member",
       [&](auto c) { api_.kickUser({contactNamed("carol")}, kGroup, "bob", kBobToken, c); }},
      {"rename of a group alice is not in",
       [&](auto c) { api_.changeChatRoomTitle("T", kBobsGroup, "alice", kToken, false, c); }},
      {"invitation of nobody known",
       [&](auto c) { api_.inviteUser({QString("zed")}, kGroup, "alice", kToken, std::nullopt, QString(), {}, c); }},
  };
  const std::vector<int> expected = {31, 4, 5};
  for (size_t i = 0; i < statusRows.size(); ++i) {
    SCOPED_TRACE(statusRows[i].first);
    const apitest::CallResult result = runStatus(statusRows[i].second);
    EXPECT_EQ(result.status, expected[i]);
    EXPECT_EQ(result.reply.toObject().value("status").toInt(), expected[i]);
  }
  EXPECT_TRUE(group(kGroup).value("members").toObject().contains("carol"));
}

// Calls naming another account than the token's are refused with 401; the form calls deliver it
// as their status.
TEST_F(GroupCallsTest, AnotherAccountsTokenIsRefused) {
  apitest::CallResult result =
      run([&](auto c) { api_.chatroom_getChatroomDatas(std::nullopt, "alice", kBobToken, false, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  result = run([&](auto c) { api_.getMemberAdminLevelWithUserId(kAlice, kGroup, kBobToken, false, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  result = runStatus([&](auto c) { api_.kickUser({QString("carol")}, kGroup, "alice", kBobToken, c); });
  EXPECT_EQ(result.status, 401);
}

TEST_F(GroupCallsTest, FiveSettingCallsDeliverOnTheMainQueueEvenOnFailure) {
  const QString mainLabel = platform::DispatchQueue::main()->label();
  const std::vector<std::pair<const char*, std::function<void(const QString&, api::DataCompletion)>>> mainRows = {
      {"admin level",
       [&](const QString& t, auto c) { api_.getMemberAdminLevelWithUserId(kAlice, kGroup, t, false, c); }},
      {"set admin level",
       [&](const QString& t, auto c) { api_.setMemberAdminLevelWithUserId(kAlice, kGroup, 1, t, false, c); }},
      {"lifetime",
       [&](const QString& t, auto c) { api_.setMessageSurvivalTimeWithUserId(kAlice, kGroup, 5000, t, false, c); }},
      {"speak", [&](const QString& t,
                    auto c) { api_.setMemberSpeakWithUserName("alice", t, kGroup, {"bob"}, false, false, c); }},
      {"frequency",
       [&](const QString& t, auto c) { api_.setGroupSpeakFrequencyWithUserName("alice", t, kGroup, 3, false, c); }},
  };
  for (const auto& row : mainRows) {
    SCOPED_TRACE(row.first);
    const auto& call = row.second;
    apitest::CallResult ok = run([&](auto c) { call(kToken, c); });
    EXPECT_FALSE(ok.error);
    EXPECT_EQ(ok.threadLabel, mainLabel);
    apitest::CallResult refused = run([&](auto c) { call("wrong-token", c); });
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.threadLabel, mainLabel);
  }
  // Without a completion nothing is posted (and nothing breaks).
  emulator->clearRequests();
  api_.getMemberAdminLevelWithUserId(kAlice, kGroup, kToken, false, {});
  api_.setGroupSpeakFrequencyWithUserName("alice", kToken, kGroup, 3, false, {});
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/chatroom/", 2));
  ASSERT_TRUE(testsupport::drainWithNetwork());

  // The other calls stay on the background queue.
  for (const auto& [name, call] : everyDataCall()) {
    const std::string label = name;
    if (label == "admin level" || label == "set admin level" || label == "lifetime" || label == "speak" ||
        label == "frequency")
      continue;
    SCOPED_TRACE(name);
    EXPECT_NE(run(call).threadLabel, mainLabel);
  }
}

// HTTP errors reach every completion as "HttpResponseStatusCodeError" with the status (and the
// decoded error body); the form calls deliver the status as theirs.
TEST_F(GroupCallsTest, HttpErrorsReachEveryCompletion) {
  expectEveryCallFailsWithStatus(everyDataCall(), "/", 503);
  emulator->respond({{"prefix", "/"}, {"times", -1}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  for (const auto& [name, call] : everyStatusCall()) {
    SCOPED_TRACE(name);
    const apitest::CallResult result = runStatus(call);
    EXPECT_EQ(result.status, 503);
    EXPECT_EQ(result.reply, parse(R"({"status":0})"));
  }
}

// A service that does not answer within the transport's 10 s: every call's completion gets the
// time-out. The calls run side by side, so the test waits the time-out only once.
TEST_F(GroupCallsTest, TimeOutsReachEveryCompletion) {
  emulator->respond(
      {{"prefix", "/"}, {"times", -1}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}, {"delayMs", 12500}});
  std::vector<std::pair<const char*, apitest::Capture>> data;
  for (const auto& [name, call] : everyDataCall()) {
    data.emplace_back(name, apitest::Capture());
    call(data.back().second.completion());
  }
  std::vector<std::pair<const char*, apitest::Capture>> status;
  for (const auto& [name, call] : everyStatusCall()) {
    status.emplace_back(name, apitest::Capture());
    call(status.back().second.statusCompletion());
  }
  for (auto& [name, capture] : data) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(capture.wait(20000));
    const apitest::CallResult result = capture.result();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, platform::urlerror::kTimedOut);
    EXPECT_TRUE(result.data.isNone());
  }
  for (auto& [name, capture] : status) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(capture.wait(20000));
    EXPECT_EQ(capture.result().status, platform::urlerror::kTimedOut);
  }
}

// The key calls as a member combines them: the public key's request id with an update, and a
// replacement under the lock with a newer version.
TEST_F(GroupCallsTest, KeyUpdatesNeedTheRequestIdTheServiceHandedOut) {
  const QString key1 = QString(64, QLatin1Char('a'));
  const QString requestId = publicKeyRequestId();
  apitest::CallResult result = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("alice", kToken, kGroup, requestId, 1000,
                                            emulator->control("groups.wrap", {{"text", key1}}).toString(), false, c);
  });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status"), 1);
  const QJsonObject sent = emulator->lastRequest("/api/v4/chatroom/chat-key");
  EXPECT_EQ(sent.value("method"), "PUT");
  EXPECT_EQ(sent.value("json").toObject().value("requestId"), requestId);
  EXPECT_EQ(sent.value("json").toObject().value("keyVer"), 1000);
  EXPECT_EQ(group(kGroup).value("chatKey"), key1);
  // A request id is good for one update.
  result = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("alice", kToken, kGroup, requestId, 1000,
                                            emulator->control("groups.wrap", {{"text", key1}}).toString(), false, c);
  });
  EXPECT_EQ(result.data.object().value("status"), 41);

  // Replacement: lock, then a new key with a newer version under the lock's request id.
  result = run([&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("bob", kBobToken, kGroup, false, c); });
  const QString lockId = result.data.object().value("requestId").toString();
  ASSERT_FALSE(lockId.isEmpty());
  const QString key2 = QString(64, QLatin1Char('b'));
  const QString wrapped2 = emulator->control("groups.wrap", {{"text", key2}}).toString();
  result = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("bob", kBobToken, kGroup, lockId, 999, wrapped2, false, c);
  });
  EXPECT_EQ(result.data.object().value("status"), 6);
  result = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("bob", kBobToken, kGroup, lockId, 2000, wrapped2, false, c);
  });
  EXPECT_EQ(result.data.object().value("status"), 1);
  EXPECT_EQ(group(kGroup).value("chatKey"), key2);
  EXPECT_EQ(group(kGroup).value("keyVer"), 2000);
  EXPECT_TRUE(group(kGroup).value("lock").isNull());
  // A key that is not wrapped for the service's key is refused.
  result = run([&](auto c) { api_.chatroom_lockUpdateChatKeyWithUserName("alice", kToken, kGroup, false, c); });
  const QString lock2 = result.data.object().value("requestId").toString();
  result = run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("alice", kToken, kGroup, lock2, 3000, QString(344, QLatin1Char('A')), false,
                                            c);
  });
  EXPECT_EQ(result.data.object().value("status"), 42);
}

class GroupCallsLogTest : public GroupCallsTest {
 protected:
  void SetUp() override {
    GroupCallsTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = testsupport::freshDir(QStringLiteral("group-logs"));
    manager_ = DNMRLogManager::create(folder_);
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    manager_.reset();
    GroupCallsTest::TearDown();
  }
  QByteArray writtenLog() {
    EXPECT_TRUE(manager_->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
    QByteArray bytes;
    for (const QString& name : QDir(folder_).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
      QFile file(folder_ + QLatin1Char('/') + name);
      if (file.open(QIODevice::ReadOnly)) bytes += file.readAll();
    }
    return bytes;
  }
  QString folder_;
  std::shared_ptr<DNMRLogManager> manager_;
};

// The form calls carry the login token in plain and the key calls wrapped keys: the calls are
// logged, those values never.
TEST_F(GroupCallsLogTest, TokensAndWrappedKeysNeverReachTheLog) {
  const QString requestId = publicKeyRequestId();
  const QString wrapped = emulator->control("groups.wrap", {{"text", QString(64, QLatin1Char('c'))}}).toString();
  runStatus([&](auto c) { api_.inviteUser({QString("dave")}, kGroup, "alice", kToken, 9, wrapped, requestId, c); });
  runStatus([&](auto c) { api_.kickUser({QString("dave")}, kGroup, "alice", kToken, c); });
  run([&](auto c) {
    api_.chatroom_updateChatKeyWithUserName("alice", kToken, kGroup, "unknown", 10, wrapped, false, c);
  });
  const QByteArray log = writtenLog();
  for (const char* seen : {"/chatroom_service/invite", "/chatroom_service/kick", "/api/v4/chatroom/chat-key"})
    EXPECT_TRUE(log.contains(seen)) << seen;
  EXPECT_FALSE(log.contains(kToken.toUtf8()));
  EXPECT_FALSE(log.contains(kToken.toUtf8().toBase64()));
  EXPECT_FALSE(log.contains(wrapped.left(40).toUtf8()));
  EXPECT_FALSE(log.contains(QUrl::toPercentEncoding(wrapped).left(40)));
}

}  // namespace
