// Message, read-state and schedule calls against the service emulator: what each call sends
// (method, path, query, headers, body), the replies as the engine receives them, the way
// through the user web socket and back to HTTPS, time-outs and failures.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "ForwardingTunnel.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/HttpHelper.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"
#include "platform/DispatchQueue.h"

using api::AccountSysAPI;

namespace {

// Runs the message, read-state and schedule calls of the account API against the service emulator
// and compares what the service received with what the caller passed in. A test starts a call
// through run, which hands back data, response and error, and then reads the recorded request with
// lastRequest. Most tests go over HTTPS; two install a forwarding tunnel with useTunnel, which
// records a call and passes it on to the same emulator, so both routes can be compared by the
// request that arrives. The last test reads the log files the calls leave behind.
const QString kToken = QStringLiteral("alice-login-token");
// In the schedule calls this id is a path segment, as in /message/v2/schedule/7.
constexpr qint64 kUserId = 7;

using apitest::bearer;

// Gives each test a registered account alice, whose token the service accepts for her name alone.
class MessageCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    // The base SetUp may have stopped at a fatal assertion, which does not stop this function by
    // itself.
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kUserId);
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

// Malformed text gives an empty object rather than an error. QJsonObject compares by key, so the
// order of the fields in the text does not matter.
QJsonObject parse(const char* json) {
  return QJsonDocument::fromJson(json).object();
}

// Every call of the area: what the service sees, and a reply the service accepted.
TEST_F(MessageCallsTest, EveryCallSendsWhatTheServiceExpects) {
  // Puts a message into alice's topic before the rows that poll for and fetch messages run.
  emulator->control("message.deliver", {{"account", "alice"}, {"topic", "alice_bob"}, {"payload", "p1"}});
  const QVariantList envelopes{QVariantMap{{"topic", "alice_bob"},
                                           {"type", 1},
                                           {"duedate", 0},
                                           {"echo", "e-1"},
                                           {"payload", "cipher"},
                                           {"mention", QVariantList{}}}};
  // Shared by the two "set read" rows, so their expected bodies differ by the "disable" field
  // alone.
  const QVariantList readRecords{QVariantMap{{"topic", "alice_bob"}, {"sequence_id", 3}}};
  struct Row {
    const char* name;
    // The lambdas hold references to the locals above and to the fixture, so the rows must not
    // outlive this test.
    std::function<void(api::DataCompletion)> call;
    QString method;
    // Path and query as sent, before percent-decoding, so a change in escaping shows up here.
    QString rawPath;
    QString rawQuery;
    // Headers expected in addition to those checked for all rows. Only the ones listed are
    // compared; an unexpected extra header does not fail the row.
    QJsonObject extraHeaders;
    QJsonValue json;     // the exact body, or null for none
    QString replyField;  // a field the reply carries
  };
  // Some expectations are not visible in the arguments. The fetch adds count=1000 to the query by
  // itself and sends the topic as a header. The draft call leaves its first argument and the user
  // id 99 out of everything checked here. "set read" without a value has no "disable" field at
  // all, while 2 puts "disable":2 into the body. The time 1700000000123 does not fit into 32 bits,
  // so it also covers the width of the path value.
  const std::vector<Row> rows = {
      {"send",
       [&](auto c) { api_.message_sendMessage("alice", kToken, kUserId, envelopes, c); },
       "POST",
       "/message/send_message/alice",
       "",
       {},
       parse(
           R"({"messages":[{"duedate":0,"echo":"e-1","mention":[],"payload":"cipher","topic":"alice_bob","type":1}]})"),
       "results"},
      {"have new",
       [&](auto c) { api_.message_haveNewMessage("alice", kToken, kUserId, 0, std::nullopt, c); },
       "GET",
       "/message/have_new_message/alice/sequence_id/0",
       "",
       {},
       QJsonValue::Null,
       "current_sequence_id"},
      {"get",
       [&](auto c) { api_.message_getMessage("alice", kToken, kUserId, "alice_bob", 17, "0", c); },
       "GET",
       "/message/get_message/alice/sequence_id/17",
       "count=1000&server_time=0",
       {{"topic", "alice_bob"}},
       QJsonValue::Null,
       "new_messages"},
      {"save draft",
       [&](auto c) { api_.message_saveDraft("ignored", "alice", kToken, 99, "u-1", "alice_bob", "draft text", c); },
       "POST",
       "/message/draft",
       "",
       {{"user_name", "alice"}},
       parse(R"({"messages":[{"payload":"draft text","topic":"alice_bob","uuid":"u-1"}]})"),
       "status"},
      {"draft list",
       [&](auto c) { api_.message_getDraftList("alice", kToken, kUserId, c); },
       "GET",
       "/message/draft",
       "",
       {{"user_name", "alice"}},
       QJsonValue::Null,
       "messages"},
      {"ttl",
       [&](auto c) {
         // This call takes no user id, and the ttl list goes into the body as it was passed.
         api_.message_setMessageTTLWithUserName("alice", kToken, "alice_bob", QVariantList{QVariantMap{{"ttl", 60}}},
                                                c);
       },
       "PUT",
       "/message/ttl",
       "",
       {{"user_name", "alice"}},
       parse(R"({"topic":"alice_bob","ttlList":[{"ttl":60}]})"),
       "status"},
      {"set read",
       [&](auto c) { api_.read_setRead("alice", kToken, kUserId, readRecords, std::nullopt, c); },
       "PUT",
       "/message/set_read/alice",
       "",
       {},
       parse(R"({"topics":[{"sequence_id":3,"topic":"alice_bob"}]})"),
       "server_time"},
      {"set read silently",
       [&](auto c) { api_.read_setRead("alice", kToken, kUserId, readRecords, 2, c); },
       "PUT",
       "/message/set_read/alice",
       "",
       {},
       parse(R"({"disable":2,"topics":[{"sequence_id":3,"topic":"alice_bob"}]})"),
       "server_time"},
      {"sync read",
       [&](auto c) { api_.read_syncOtherDeviceRead("alice", kToken, kUserId, 1700000000123LL, c); },
       "GET",
       "/message/sync_read/alice/server_time/1700000000123",
       "",
       {},
       QJsonValue::Null,
       "topics"},
      {"personal read",
       [&](auto c) { api_.read_getPersonalRead("alice", kToken, kUserId, "bob", "alice_bob", c); },
       "GET",
       "/message/get_personal_read/alice/reader/bob",
       "",
       {{"topic", "alice_bob"}},
       QJsonValue::Null,
       "topic"},
      {"chatroom read",
       [&](auto c) { api_.read_getChatroomRead("alice", kToken, kUserId, "group_9", c); },
       "GET",
       "/message/get_chatroom_read/alice",
       "",
       {{"topic", "group_9"}},
       QJsonValue::Null,
       "reads"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Several rows share a path, such as the two "set read" rows and the two draft rows. Without
    // clearing, a call that sent nothing could be matched with the previous row's request.
    emulator->clearRequests();
    const apitest::CallResult result = run(row.call);
    // Fatal: a failing call ends the whole test, and the rows after it are not run.
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.response.statusCode, 200);
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    EXPECT_TRUE(result.data.object().contains(row.replyField));
    const QJsonObject seen = emulator->lastRequest(row.rawPath);
    EXPECT_EQ(seen.value("method").toString(), row.method);
    // lastRequest also finds longer paths that begin with the given one, so the exact path needs
    // its own check.
    EXPECT_EQ(seen.value("rawPath").toString(), row.rawPath);
    EXPECT_EQ(seen.value("rawQuery").toString(), row.rawQuery);
    const QJsonObject headers = seen.value("headers").toObject();
    EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
    EXPECT_EQ(headers.value("device").toString(), "desktop");
    EXPECT_TRUE(headers.contains("language"));
    for (auto it = row.extraHeaders.begin(); it != row.extraHeaders.end(); ++it)
      EXPECT_EQ(headers.value(it.key()), it.value()) << it.key().toStdString();
    // A row without a body must send really nothing, not an empty JSON object.
    if (row.json.isNull())
      EXPECT_EQ(seen.value("body").toString(), "");
    else
      EXPECT_EQ(seen.value("json"), row.json);
  }
  // The engine's reply shapes: the send result by echo, the fetched message.
  const QJsonObject state = emulator->control("message.state").toObject();
  // Clearing the requests does not clear the service's message state, so what the "send" row left
  // is still there after the last row.
  EXPECT_EQ(state.value("sent").toArray().at(0).toObject().value("envelope").toObject().value("echo"), "e-1");
  // The draft is filed under alice, the second argument of the draft call, not under "ignored".
  EXPECT_EQ(state.value("drafts").toObject().value("alice").toArray().at(0).toObject().value("payload"), "draft text");
}

// The caller gives seconds and the service gets milliseconds. Creating rounds up to a whole
// number, so 1.0005 s is 1000.5 ms and goes out as 1001; updating sends 1000.5 as it is. The task
// id from the first reply carries the update and both deletions, so the steps depend on their
// order.
TEST_F(MessageCallsTest, ScheduledMessagesRoundTheCreateTimeUpAndKeepTheUpdateTime) {
  const apitest::CallResult created =
      run([&](auto c) { api_.createSchedulerMessage("payload-1", "alice_bob", 1, 1.0005, kUserId, kToken, c); });
  ASSERT_FALSE(created.error);
  const QString taskId = created.data.object().value("taskId").toString();
  // An empty id would make the paths of the later calls end in "/task/" and their checks
  // meaningless.
  ASSERT_FALSE(taskId.isEmpty());
  QJsonObject seen = emulator->lastRequest("/message/v2/schedule");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/schedule/7");
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), bearer(kToken));
  EXPECT_EQ(seen.value("json").toObject(),
            parse(R"({"payload":"payload-1","taskTime":1001,"topic":"alice_bob","type":1})"));

  // Up, not to the nearest.
  run([&](auto c) { api_.createSchedulerMessage("payload-0", "alice_bob", 1, 1.0001, kUserId, kToken, c); });
  // 1.0001 s is 1000.1 ms: rounding to the nearest would give 1000. The 1000.5 above cannot show
  // this, since both ways lead to 1001.
  EXPECT_EQ(emulator->lastRequest("/message/v2/schedule").value("json").toObject().value("taskTime").toInteger(), 1001);

  const apitest::CallResult updated = run(
      [&](auto c) { api_.updateSchedulerMessage("payload-2", "alice_bob", 2, 1.0005, taskId, kUserId, kToken, c); });
  ASSERT_FALSE(updated.error);
  seen = emulator->lastRequest("/message/v2/schedule");
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/schedule/7/task/" + taskId);
  // Compared as text rather than parsed, which also fixes how the fraction is written and that the
  // body is compact.
  EXPECT_EQ(seen.value("body").toString(), R"({"payload":"payload-2","taskTime":1000.5,"topic":"alice_bob","type":2})");

  const apitest::CallResult deleted = run([&](auto c) { api_.deleteSchedulerMessage(taskId, kUserId, kToken, c); });
  ASSERT_FALSE(deleted.error);
  seen = emulator->lastRequest("/message/v2/schedule");
  EXPECT_EQ(seen.value("method").toString(), "DELETE");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/schedule/7/task/" + taskId);
  // Checks the service's own list, so the deletion is known to have taken effect and not merely
  // been answered.
  EXPECT_FALSE(emulator->control("message.state").toObject().value("schedules").toObject().contains(taskId));

  // Deleting it again: the service's 404 reaches the completion as a status error with its body.
  const apitest::CallResult again = run([&](auto c) { api_.deleteSchedulerMessage(taskId, kUserId, kToken, c); });
  ASSERT_TRUE(again.error);
  EXPECT_EQ(again.error->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(again.error->code, 404);
  // Error and data are both filled in for a failed HTTP status, so a caller can still read the
  // service's reply.
  EXPECT_EQ(again.data.object().value("status").toInt(), 0);
}

// Names with "/", "?", "#", "&" and spaces stay one path segment and reach the service intact.
TEST_F(MessageCallsTest, OutsideValuesInPathsArriveIntact) {
  // Unescaped, "/" would split the segment, "?" would start the query and "#" would cut off the
  // rest.
  const QString odd = QStringLiteral("a/b?c#d&e f..");
  emulator->addAccount(odd, "odd-token", 8);
  emulator->control("message.deliver", {{"account", odd}, {"topic", "t"}, {"payload", "p"}});

  const apitest::CallResult fetched =
      run([&](auto c) { api_.message_getMessage(odd, "odd-token", 8, "t", 0, "0&x=1", c); });
  ASSERT_FALSE(fetched.error) << fetched.error->description().toStdString();
  // The one message delivered to the odd name comes back, so the service decoded the path to
  // exactly that account.
  EXPECT_EQ(fetched.data.object().value("new_messages").toArray().size(), 1);
  QJsonObject seen = emulator->lastRequest("/message/");
  // "path" is the decoded form, unlike the "rawPath" compared in other tests.
  EXPECT_EQ(seen.value("path").toString(), "/message/get_message/" + odd + "/sequence_id/0");
  EXPECT_EQ(seen.value("query").toObject().value("server_time").toString(), "0&x=1");
  // An unescaped "&" would have turned the value into server_time=0 and a separate parameter x=1.
  EXPECT_FALSE(seen.value("query").toObject().contains("x"));

  const apitest::CallResult personal =
      run([&](auto c) { api_.read_getPersonalRead(odd, "odd-token", 8, "x/../y z", "t", c); });
  ASSERT_FALSE(personal.error);
  // If the path were normalised on the way, "x/../y z" would shrink to "y z" and name another
  // reader.
  EXPECT_EQ(personal.data.object().value("reader").toString(), "x/../y z");

  const apitest::CallResult scheduled =
      run([&](auto c) { api_.deleteSchedulerMessage("../../8?x#y", 8, "odd-token", c); });
  seen = emulator->lastRequest("/message/");
  // Taken as a relative path, this id would climb out of "task" and end at /message/v2/schedule/8,
  // with "x" as the query: a DELETE on a different resource.
  EXPECT_EQ(seen.value("path").toString(), "/message/v2/schedule/8/task/../../8?x#y");
  EXPECT_EQ(scheduled.error->code, 404);  // no such task, rather than another call
}

// Follows calls as the socket becomes usable, unusable and usable again. The tunnel's call count
// tells the route: it grows by one for a call through the socket and stays as it is for one over
// HTTPS. Later checks index into that list, so a call added in the middle shifts the numbers after
// it.
TEST_F(MessageCallsTest, TunnelCallsTravelThroughTheSocketWhileItIsUsable) {
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);
  emulator->control("message.deliver", {{"account", "alice"}, {"topic", "alice_bob"}, {"payload", "p1"}});
  // Kept in a variable so that the very same call can be sent by both routes and compared with one
  // expected path.
  const auto fetch = [&](auto c) { api_.message_getMessage("alice", kToken, kUserId, "alice_bob", 0, "0", c); };
  const QString expectedPath = "/message/get_message/alice/sequence_id/0?count=1000&server_time=0";

  // Through the socket: the path with its query unchanged, the topic header, no parameter map.
  apitest::CallResult result = run(fetch);
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("new_messages").toArray().at(0).toObject().value("payload"), "p1");
  // Fatal, because the next line takes the first recorded call.
  ASSERT_EQ(tunnel->calls().size(), 1u);
  const apitest::ForwardingTunnel::Call call = tunnel->calls().at(0);
  EXPECT_EQ(call.path, expectedPath);
  EXPECT_EQ(call.method, api::kHttpGet);
  // A GET has no parameters apart from its path, so the body handed to the tunnel is an invalid
  // QVariant rather than an empty map.
  EXPECT_FALSE(call.body.isValid());
  EXPECT_EQ(call.header.value("topic"), "alice_bob");
  EXPECT_EQ(call.header.value("Authorization"), bearer(kToken));
  QJsonObject seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("rawPath").toString() + "?" + seen.value("rawQuery").toString(), expectedPath);
  // This header arrives with the tunnelled request and is missing from the HTTPS one below, so it
  // tells at the service which way a call came.
  EXPECT_EQ(seen.value("headers").toObject().value("user_name").toString(), "alice");

  // A send on the socket failed 2 s ago: HTTPS, with the same path and query.
  tunnel->setLastFailure(QDateTime::currentDateTimeUtc().addMSecs(-2000));
  result = run(fetch);
  ASSERT_FALSE(result.error);
  // Still one call: the socket was passed over without being tried.
  EXPECT_EQ(tunnel->calls().size(), 1u);
  seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("rawPath").toString() + "?" + seen.value("rawQuery").toString(), expectedPath);
  EXPECT_FALSE(seen.value("headers").toObject().contains("user_name"));
  EXPECT_EQ(seen.value("headers").toObject().value("topic").toString(), "alice_bob");

  // 3 s after the failure the socket carries calls again; bodies travel as the parameter map.
  tunnel->setLastFailure(QDateTime::currentDateTimeUtc().addMSecs(-3000));
  // The failure time was set before this call, so at least 3 s have passed when the socket's state
  // is looked at. The earlier 2 s leave a margin of one second on the other side.
  result = run([&](auto c) {
    api_.read_setRead("alice", kToken, kUserId, QVariantList{QVariantMap{{"topic", "alice_bob"}}}, 1, c);
  });
  ASSERT_FALSE(result.error);
  ASSERT_EQ(tunnel->calls().size(), 2u);
  EXPECT_EQ(tunnel->calls().at(1).path, "/message/set_read/alice");
  EXPECT_EQ(tunnel->calls().at(1).method, api::kHttpPut);
  // The tunnel receives the parameters as a map and not as JSON text, so the number is read from
  // the map directly.
  EXPECT_EQ(tunnel->calls().at(1).body.toMap().value("disable").toInt(), 1);

  // Every other tunnel call of the area, and one that never tunnels.
  run([&](auto c) { api_.message_sendMessage("alice", kToken, kUserId, QVariantList{}, c); });
  // Giving a time-out does not keep the poll off the socket.
  run([&](auto c) { api_.message_haveNewMessage("alice", kToken, kUserId, 0, 30.0, c); });
  run([&](auto c) { api_.read_syncOtherDeviceRead("alice", kToken, kUserId, 5, c); });
  run([&](auto c) { api_.read_getPersonalRead("alice", kToken, kUserId, "bob", "alice_bob", c); });
  run([&](auto c) { api_.read_getChatroomRead("alice", kToken, kUserId, "g", c); });
  run([&](auto c) { api_.message_getDraftList("alice", kToken, kUserId, c); });
  const std::vector<apitest::ForwardingTunnel::Call> calls = tunnel->calls();
  // Two calls from before plus five of the six just made; the draft list is the one missing. The
  // size is checked first because the lines below index up to 6.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[2].path, "/message/send_message/alice");
  EXPECT_EQ(calls[3].path, "/message/have_new_message/alice/sequence_id/0");
  EXPECT_EQ(calls[4].path, "/message/sync_read/alice/server_time/5");
  EXPECT_EQ(calls[5].path, "/message/get_personal_read/alice/reader/bob");
  EXPECT_EQ(calls[6].path, "/message/get_chatroom_read/alice");
  // The draft list may not tunnel: it went over HTTPS.
  EXPECT_EQ(emulator->lastRequest("/message/").value("rawPath").toString(), "/message/draft");

  // The socket's refusal reaches the completion as its error; the call is not repeated over HTTPS.
  emulator->clearRequests();
  result = run([&](auto c) { api_.read_getChatroomRead("alice", "wrong-token", kUserId, "g", c); });
  ASSERT_TRUE(result.error);
  // The domain tells a refusal through the socket from one over HTTPS, which carries
  // kHttpResponseStatusCodeError with the same code 401.
  EXPECT_EQ(result.error->domain, "ws.http.proxy");
  EXPECT_EQ(result.error->code, 401);
  // One request, the forwarded one. A repetition over HTTPS would have made it two.
  EXPECT_EQ(emulator->requests("/message/").size(), 1);
}

// Both calls pass a time-out of 1 s and meet a reply held back for 2.5 s, so the route is what
// differs between them. The reply is prepared for two requests because the direct call uses up one
// even though it gives up early.
TEST_F(MessageCallsTest, NewMessagePollTakesItsTimeOutOnlyOverHttps) {
  emulator->respond({{"prefix", "/message/have_new_message/"},
                     {"delayMs", 2500},
                     {"times", 2},
                     {"json", QJsonObject{{"status", 1}, {"new_messages", false}, {"current_sequence_id", 0}}}});
  QElapsedTimer timer;
  timer.start();
  const apitest::CallResult direct =
      run([&](auto c) { api_.message_haveNewMessage("alice", kToken, kUserId, 4, 1.0, c); });
  ASSERT_TRUE(direct.error);
  EXPECT_EQ(direct.error->code, platform::urlerror::kTimedOut);
  // Just below the 2.5 s delay, so the call ended before the reply could have arrived.
  EXPECT_LT(timer.elapsed(), 2400);

  // Through the socket the custom time-out does not apply: the slow reply still arrives.
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);
  const apitest::CallResult tunnelled =
      run([&](auto c) { api_.message_haveNewMessage("alice", kToken, kUserId, 4, 1.0, c); });
  ASSERT_FALSE(tunnelled.error) << tunnelled.error->description().toStdString();
  EXPECT_EQ(tunnelled.data.object().value("current_sequence_id").toInt(), 0);
  // Confirms that the slow reply came through the socket; over HTTPS the call would have timed out
  // again.
  EXPECT_EQ(tunnel->calls().size(), 1u);
}

TEST_F(MessageCallsTest, FailuresReachTheCompletionUnchanged) {
  // A service error is a reply like any other: the engine reads its status.
  emulator->respond(
      {{"path", "/message/send_message/alice"}, {"json", QJsonObject{{"status", 5}, {"message", "busy"}}}});
  apitest::CallResult result = run([&](auto c) { api_.message_sendMessage("alice", kToken, kUserId, {}, c); });
  // The HTTP status was 200, and that alone decides whether there is an error. Callers have to
  // look at the reply's "status" themselves.
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 5);

  // Another account's token: the service refuses it.
  result = run([&](auto c) { api_.message_sendMessage("bob", kToken, kUserId, {}, c); });
  // Fatal, because the following lines read from the error.
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(result.error->code, 401);

  // A server failure.
  emulator->respond({{"prefix", "/message/sync_read/"}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  result = run([&](auto c) { api_.read_syncOtherDeviceRead("alice", kToken, kUserId, 0, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 503);
  // The body of the 503 is still handed over along with the error.
  EXPECT_EQ(result.data.object().value("status").toInt(), 0);

  // Replies delivered on a background queue, never the main thread; the draft call hands back its task.
  apitest::Capture capture;
  // Called directly instead of through run, because the returned task is what is being looked at.
  const std::shared_ptr<api::DataTask> task =
      api_.message_saveDraft({}, "alice", kToken, kUserId, "u-2", "t", "p", capture.completion());
  ASSERT_TRUE(task);
  // Only the end is compared, as the host in front depends on the emulator.
  EXPECT_TRUE(task->url().path().endsWith("/message/draft"));
  // The capture receives the completion, so it has to be waited for before the result is read and
  // the capture goes out of scope.
  ASSERT_TRUE(capture.wait());
  EXPECT_NE(capture.result().threadLabel, platform::DispatchQueue::main()->label());
}

// Read-state queries are never logged; polls and fetches log only their replies.
TEST_F(MessageCallsTest, LogConditionsOfTheRows) {
  // A fresh folder, so that lines from other tests cannot satisfy or break the searches below.
  const QString folder = testsupport::freshDir(QStringLiteral("message-logs"));
  // Has to exist before the calls are made, since the log files searched below are written into
  // its folder.
  std::shared_ptr<DNMRLogManager> manager = DNMRLogManager::create(folder);
  ASSERT_TRUE(manager);
  emulator->control("message.deliver", {{"account", "alice"}, {"topic", "alice_bob"}, {"payload", "p1"}});
  run([&](auto c) { api_.read_getPersonalRead("alice", kToken, kUserId, "bob", "alice_bob", c); });
  run([&](auto c) { api_.read_getChatroomRead("alice", kToken, kUserId, "g", c); });
  run([&](auto c) { api_.message_haveNewMessage("alice", kToken, kUserId, 0, std::nullopt, c); });
  run([&](auto c) { api_.message_getMessage("alice", kToken, kUserId, "alice_bob", 0, "0", c); });
  run([&](auto c) { api_.message_getDraftList("alice", kToken, kUserId, c); });
  run([&](auto c) { api_.message_sendMessage("alice", kToken, kUserId, {}, c); });
  // Log lines reach the file with a delay. Reading earlier could miss some, and then the checks
  // that something is absent would pass for the wrong reason.
  ASSERT_TRUE(manager->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
  QByteArray log;
  // All log files are joined, as the output may be spread over more than one.
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files)) {
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::ReadOnly)) log += file.readAll();
  }
  // The text is already in memory, so logging can be shut down before the checks.
  manager.reset();
  // Searching for the path alone covers request and reply lines together.
  EXPECT_FALSE(log.contains("get_personal_read"));
  EXPECT_FALSE(log.contains("get_chatroom_read"));
  // The path must occur in the log, but not directly after "Http request url:", so what was logged
  // is the reply and not the request.
  for (const char* path : {"/message/have_new_message/alice", "/message/get_message/alice", "/message/draft"}) {
    EXPECT_FALSE(log.contains(QByteArray("Http request url:") + QByteArray(path))) << path;
    EXPECT_TRUE(log.contains(QByteArray(path))) << path;
  }
  // The default: request and reply.
  EXPECT_TRUE(log.contains("/message/send_message/alice method:POST header:"));
}

}  // namespace
