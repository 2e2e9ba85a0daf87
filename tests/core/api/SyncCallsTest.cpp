// Delete-sync, broadcast, schedule and reminder calls against the service emulator: what each
// call sends, optional values left out, the four delete-sync calls through the account's web
// socket and back to HTTPS, and failures handed on unchanged.
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <functional>

#include "ApiTestSupport.h"
#include "ForwardingTunnel.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/HttpHelper.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
constexpr qint64 kUserId = 7;
const QString kUid = QStringLiteral("7");

using apitest::bearer;

class SyncCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kUserId);
  }
  // Schedules a one-off message to a topic at a moment (UTC calendar fields); answers its id.
  QString addSchedule(const QString& topic, qint64 taskTime) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(taskTime, QTimeZone::utc());
    api::CallRequest request;
    request.method = api::kHttpPost;
    request.path = "/message/schedule/alice";
    request.params = QVariantMap{{"message", QVariantMap{{"topic", topic}, {"payload", "p"}, {"type", 600}}},
                                 {"startDate", taskTime},
                                 {"endDate", taskTime + 86400000},
                                 {"hour", at.time().hour()},
                                 {"minutes", at.time().minute()},
                                 {"date", at.date().day()},
                                 {"month", at.date().month()},
                                 {"offset", 0}};
    request.headers = AccountSysAPI::tokenHeaders(kToken);
    const apitest::CallResult result = run([&](auto c) { AccountSysAPI::send(request, c); });
    return result.data.object().value("data").toObject().value("id").toString();
  }
  QJsonObject syncState() { return emulator->control("sync.state").toObject(); }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

QJsonObject headersOf(const QJsonObject& seen) {
  return seen.value("headers").toObject();
}

TEST_F(SyncCallsTest, DeleteSyncCallsSendWhatTheServiceExpects) {
  apitest::CallResult result = run([&](auto c) {
    api_.setDeleteForMeWithUserID(kUid, "alice", kToken, "alice_bob", QVariantList{"g-1", "g-2"}, c);
  });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/remove/7/alice_bob/message");
  EXPECT_EQ(seen.value("json").toObject(), (QJsonObject{{"globalId", QJsonArray{"g-1", "g-2"}}}));
  EXPECT_EQ(headersOf(seen).value("authorization").toString(), bearer(kToken));

  result = run([&](auto c) {
    api_.setDeleteChatroomWithUserID(kUid, "alice", kToken, 1765000000123, QStringList{"r-1", "r-2"}, c);
  });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/remove/7/chatroom/1765000000123");
  EXPECT_EQ(seen.value("json").toObject(), (QJsonObject{{"chatroomName", QJsonArray{"r-1", "r-2"}}}));

  // Absent lists are left out of the body.
  result = run([&](auto c) { api_.setDeleteForMeWithUserID(kUid, "alice", kToken, "alice_carol", std::nullopt, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(emulator->lastRequest("/message/").value("json").toObject(), QJsonObject());

  // Paging: the cursor is a path part, the limit the only query value (left out when absent).
  // One entry per removed global id; the emulator knows no message with these ids (time 0).
  result = run([&](auto c) { api_.getAllDeleteForMeWithUserID(kUid, "alice", kToken, "0", 1, c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/remove/7/removelist/0");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"limit", "1"}}));
  QJsonArray list = result.data.object().value("removeMessageList").toArray();
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list.at(0).toObject(),
            (QJsonObject{{"id", 1}, {"global_id", "g-1"}, {"server_time", 0}, {"is_deleted", true}}));
  const QString cursor = QString::number(list.at(0).toObject().value("id").toInt());

  result = run([&](auto c) { api_.getAllDeleteForMeWithUserID(kUid, "alice", kToken, cursor, std::nullopt, c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/remove/7/removelist/" + cursor);
  EXPECT_EQ(seen.value("query").toObject(), QJsonObject());
  list = result.data.object().value("removeMessageList").toArray();
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list.at(0).toObject().value("id").toInt(), 2);
  EXPECT_EQ(list.at(0).toObject().value("global_id").toString(), "g-2");

  result = run([&](auto c) { api_.getAllDeleteChatroomWithUserID(kUid, "alice", kToken, "0", 5, c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/remove/7/chatroomlist/0");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"limit", "5"}}));
  list = result.data.object().value("removeChatroomList").toArray();
  ASSERT_EQ(list.size(), 2);
  EXPECT_LT(list.at(0).toObject().value("id").toInt(), list.at(1).toObject().value("id").toInt());
  EXPECT_EQ(list.at(1).toObject().value("chatroom_name").toString(), "r-2");
  EXPECT_EQ(list.at(1).toObject().value("time_after").toDouble(), 1765000000123.0);
}

TEST_F(SyncCallsTest, BroadcastSendsThePayloadAndTheEntries) {
  const QVariantList messages{QVariantMap{{"receiver", "bob"}, {"hash_id", 3}},
                              QVariantMap{{"receiver", "carol"}, {"hash_id", 4}}};
  const apitest::CallResult result =
      run([&](auto c) { api_.broadcastWithUserID(kUid, "alice", kToken, "cipher-text", messages, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("count").toInt(), 2);
  const QJsonObject seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/v2/information/7/broadcast");
  EXPECT_EQ(seen.value("json").toObject(),
            (QJsonObject{{"userId", "7"},
                         {"userName", "alice"},
                         {"payload", "cipher-text"},
                         {"messages", QJsonArray{QJsonObject{{"receiver", "bob"}, {"hash_id", 3}},
                                                 QJsonObject{{"receiver", "carol"}, {"hash_id", 4}}}}}));
  EXPECT_EQ(headersOf(seen).value("authorization").toString(), bearer(kToken));
  // Absent values are left out; the service then refuses the broadcast.
  const apitest::CallResult bare =
      run([&](auto c) { api_.broadcastWithUserID(kUid, QString(), kToken, QString(), std::nullopt, c); });
  EXPECT_EQ(emulator->lastRequest("/message/").value("json").toObject(), (QJsonObject{{"userId", "7"}}));
  ASSERT_TRUE(bare.error);
  EXPECT_EQ(bare.error->code, 400);
}

TEST_F(SyncCallsTest, ScheduleListsSendTimeAndOffsetButNoPageLimit) {
  const qint64 day = QDateTime(QDate(2030, 3, 17), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
  // In the future of the schedule clock, so that neither goes out during the test.
  const QString first = addSchedule("alice_bob", day + 3600000);
  const QString second = addSchedule("user/carol/MessageBox", day + 7200000);
  ASSERT_FALSE(first.isEmpty());

  apitest::CallResult result = run([&](auto c) { api_.getMonthScheduleOverview("alice", kToken, day, 0, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  QJsonObject seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/schedule/alice/overview");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"time", QString::number(day)}, {"offset", "0"}}));
  // The month's marked days, as the starts of those days.
  EXPECT_EQ(result.data.object().value("data").toArray(), (QJsonArray{double(day)}));

  // The caller's page limit is not sent; a null topic and cursor are left out.
  result = run([&](auto c) { api_.getSchedule("alice", kToken, day, 0, QString(), QString(), 50, c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/schedule/alice");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"time", QString::number(day)}, {"offset", "0"}}));
  EXPECT_EQ(result.data.object().value("data").toArray().size(), 2);

  const QJsonObject entry = result.data.object().value("data").toArray().at(0).toObject();
  EXPECT_EQ(entry.value("id").toString(), first);
  EXPECT_EQ(entry.value("message").toObject().value("topic").toString(), "alice_bob");
  EXPECT_EQ(entry.value("firstTime").toDouble(), double(day + 3600000));
  EXPECT_EQ(entry.value("isRepeat").toInt(), 0);
  EXPECT_FALSE(entry.contains("globalId"));

  // A conversation's list: its topic and the cursor go along.
  result = run([&](auto c) { api_.getSchedule("alice", kToken, day, 0, "user/carol/MessageBox", "1", 50, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(emulator->lastRequest("/message/").value("query").toObject(),
            (QJsonObject{
                {"time", QString::number(day)}, {"offset", "0"}, {"topic", "user/carol/MessageBox"}, {"after", "1"}}));
  const QJsonArray listed = result.data.object().value("data").toArray();
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed.at(0).toObject().value("id").toString(), second);

  // An update replaces the task's timing; an unknown id is refused.
  {
    api::CallRequest request;
    request.method = api::kHttpPut;
    request.path = "/message/schedule/alice?id=" + first;
    request.params = QVariantMap{{"message", QVariantMap{{"topic", "alice_bob"}, {"payload", "p2"}, {"type", 600}}},
                                 {"startDate", day + 5 * 3600000},
                                 {"endDate", day + 3 * 86400000},
                                 {"hour", 5},
                                 {"minutes", 0},
                                 {"offset", 0}};
    request.headers = AccountSysAPI::tokenHeaders(kToken);
    result = run([&](auto c) { AccountSysAPI::send(request, c); });
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    result = run([&](auto c) { api_.getSchedule("alice", kToken, day + 86400000, 0, QString(), QString(), 50, c); });
    const QJsonArray nextDay = result.data.object().value("data").toArray();
    ASSERT_EQ(nextDay.size(), 1);
    EXPECT_EQ(nextDay.at(0).toObject().value("id").toString(), first);
    EXPECT_EQ(nextDay.at(0).toObject().value("isRepeat").toInt(), 1);
    EXPECT_EQ(nextDay.at(0).toObject().value("dayOfWeek").toString(), "*");
    request.path = "/message/schedule/alice?id=nothing";
    result = run([&](auto c) { AccountSysAPI::send(request, c); });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, 404);
  }

  // Deleting names the schedule in the query; nothing is handed back.
  apitest::Capture deleted;
  api_.deleteScheduleMessage(first, "alice", kToken, deleted.completion());
  ASSERT_TRUE(deleted.wait());
  EXPECT_FALSE(deleted.result().error);
  seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("method").toString(), "DELETE");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/schedule/alice");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"id", first}}));
  const QJsonArray tasks = emulator->control("schedule.tasks").toArray();
  ASSERT_EQ(tasks.size(), 1);
  EXPECT_EQ(tasks.at(0).toObject().value("id").toString(), second);
}

TEST_F(SyncCallsTest, RemindersCarryVersionTwoAndTheSelfFlag) {
  apitest::CallResult result =
      run([&](auto c) { api_.createReminder("alice", kToken, "alice_bob", "m-1", 3600000, 3, true, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  const QJsonObject created = result.data.object().value("data").toObject();
  QJsonObject seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/reminder/alice");
  EXPECT_EQ(seen.value("json").toObject(), (QJsonObject{{"topic", "alice_bob"},
                                                        {"messageId", "m-1"},
                                                        {"every", 3600000},
                                                        {"limit", 3},
                                                        {"self", 1},
                                                        {"version", 2}}));

  // Everything else absent: "self" 0 and "version" 2 still go out, as numbers.
  run([&](auto c) {
    api_.createReminder("alice", kToken, QString(), QString(), std::nullopt, std::nullopt, false, c);
  });
  seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("json").toObject(), (QJsonObject{{"self", 0}, {"version", 2}}));
  EXPECT_TRUE(seen.value("body").toString().contains("\"version\":2"));

  // Listed on the day of its last reminding time.
  const qint64 when = static_cast<qint64>(created.value("createTime").toDouble()) + 3 * 3600000;
  result = run([&](auto c) { api_.getReminder("alice", kToken, when, 8, c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/reminder/alice");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"time", QString::number(when)}, {"offset", "8"}}));
  ASSERT_EQ(result.data.object().value("data").toArray().size(), 1);
  EXPECT_EQ(result.data.object().value("data").toArray().at(0).toObject().value("id"), created.value("id"));

  result = run([&](auto c) { api_.getMonthReminderOverview("alice", kToken, when, -5, c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("rawPath").toString(), "/message/reminder/alice/overview");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"time", QString::number(when)}, {"offset", "-5"}}));
  // One day, given as the millisecond its local day (by the offset) starts.
  const QJsonArray days = result.data.object().value("data").toArray();
  ASSERT_EQ(days.size(), 1);
  const qint64 dayStart = static_cast<qint64>(days.at(0).toDouble());
  EXPECT_LE(dayStart, when);
  EXPECT_GT(dayStart + 24 * 3600000, when);
  EXPECT_EQ((dayStart - 5 * 3600000) % (24 * 3600000), 0);

  result = run([&](auto c) { api_.deleteReminder("alice", kToken, created.value("id").toString(), c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/message/");
  EXPECT_EQ(seen.value("method").toString(), "DELETE");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"id", created.value("id")}}));
  EXPECT_TRUE(syncState().value("reminders").toArray().isEmpty());
}

// The service's side that clients rely on: a reminder fires its count at its intervals on the
// service's clock, to the one who set it or to the person its topic names, once each, and not
// after it is deleted; the others of a group are reminded only by those with the right.
TEST_F(SyncCallsTest, RemindersFireTheirCountOnTheServiceClockUntilDeleted) {
  emulator->addAccount("bob", "bob-token", 8);
  const auto reminders = [&](const QString& account) {
    QStringList payloads;
    const QJsonObject topics =
        emulator->control("message.box", {{"account", account}}).toObject().value("topics").toObject();
    for (const QJsonValue& topic : topics)
      for (const QJsonValue& m : topic.toArray())
        if (m.toObject().value("type").toInt() == 400) payloads << m.toObject().value("payload").toString();
    return payloads;
  };
  apitest::CallResult result =
      run([&](auto c) { api_.createReminder("alice", kToken, "user/bob/MessageBox", "41", 60000, 3, false, c); });
  ASSERT_EQ(result.data.object().value("status").toInt(), 1);
  result = run([&](auto c) { api_.createReminder("alice", kToken, "user/bob/MessageBox", "42", 90000, 1, true, c); });
  const QString own = result.data.object().value("data").toObject().value("id").toString();
  ASSERT_FALSE(own.isEmpty());

  emulator->control("schedule.advance", {{"ms", 150000}});
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return reminders("bob").size() == 2 && reminders("alice").size() == 1; }, 5000))
      << reminders("bob").join(", ").toStdString() << " / " << reminders("alice").join(", ").toStdString();
  const QJsonObject fired = QJsonDocument::fromJson(reminders("bob").first().toUtf8()).object();
  EXPECT_EQ(fired.value("messageId").toInteger(), 41);
  EXPECT_EQ(fired.value("self").toInt(), 0);
  EXPECT_EQ(fired.value("user_id").toString(), "alice");

  // The third reminder of the first; a deleted one fires no more.
  result = run([&](auto c) { api_.createReminder("alice", kToken, "user/bob/MessageBox", "43", 60000, 1, true, c); });
  const QString deleted = result.data.object().value("data").toObject().value("id").toString();
  run([&](auto c) { api_.deleteReminder("alice", kToken, deleted, c); });
  emulator->control("schedule.advance", {{"ms", 120000}});
  // The service fires every due reminder in one pass: the deleted one would be in alice's box by
  // the time bob's third is in his.
  ASSERT_TRUE(testsupport::spinUntil([&] { return reminders("bob").size() == 3; }, 5000));
  EXPECT_EQ(reminders("alice").size(), 1);

  // A plain member of a group without the members' right is refused.
  emulator->control("groups.create", {{"id", 12}, {"title", "G"}, {"root", "bob"}, {"members", QJsonArray{"alice"}}});
  result =
      run([&](auto c) { api_.createReminder("alice", kToken, "chatroom/12/MessageBox", "44", 60000, 2, false, c); });
  EXPECT_EQ(result.data.object().value("status").toInt(), 31);
  emulator->control(
      "groups.create",
      {{"id", 13}, {"title", "H"}, {"root", "bob"}, {"members", QJsonArray{"alice"}}, {"adminLevel", 256}});
  result =
      run([&](auto c) { api_.createReminder("alice", kToken, "chatroom/13/MessageBox", "44", 60000, 2, false, c); });
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
}

TEST_F(SyncCallsTest, OutsideValuesInPathsArriveIntact) {
  const QString room = QStringLiteral("a/b?c#d&e f..");
  apitest::CallResult result =
      run([&](auto c) { api_.setDeleteForMeWithUserID(kUid, "alice", kToken, room, QVariantList{"g"}, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(syncState().value("removals").toArray().at(0).toObject().value("chatroomName").toString(), room);

  // A remove id that tries to reach another call stays one path part and is refused.
  result =
      run([&](auto c) { api_.getAllDeleteForMeWithUserID(kUid, "alice", kToken, "../chatroomlist/0?limit=9", 1, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 400);
  EXPECT_EQ(emulator->lastRequest("/message/").value("path").toString(),
            "/message/v2/remove/7/removelist/../chatroomlist/0?limit=9");
  EXPECT_EQ(emulator->lastRequest("/message/").value("query").toObject(), (QJsonObject{{"limit", "1"}}));

  // An account name with the same characters, in the reminder paths and query values.
  const QString odd = QStringLiteral("x/y?z#w&v u..");
  emulator->addAccount(odd, "odd-token", 8);
  result = run([&](auto c) { api_.createReminder(odd, "odd-token", "t&x=1", "m#2", 1, 1, false, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  const QString id = result.data.object().value("data").toObject().value("id").toString();
  EXPECT_EQ(emulator->lastRequest("/message/").value("path").toString(), "/message/reminder/" + odd);
  result = run([&](auto c) { api_.getSchedule(odd, "odd-token", 0, 0, "t&x=1", "a#b", std::nullopt, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(emulator->lastRequest("/message/").value("query").toObject(),
            (QJsonObject{{"time", "0"}, {"offset", "0"}, {"topic", "t&x=1"}, {"after", "a#b"}}));
  result = run([&](auto c) { api_.deleteReminder(odd, "odd-token", id, c); });
  ASSERT_FALSE(result.error);
}

TEST_F(SyncCallsTest, DeleteSyncTravelsThroughTheSocketWhileItIsUsable) {
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);

  std::shared_ptr<api::DataTask> task;
  apitest::CallResult result = run([&](auto c) {
    task = api_.setDeleteForMeWithUserID(kUid, "alice", kToken, "alice_bob", QVariantList{"g-1"}, c);
  });
  EXPECT_EQ(task, nullptr);
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  result = run([&](auto c) { task = api_.setDeleteChatroomWithUserID(kUid, "alice", kToken, 5, QStringList{"r"}, c); });
  EXPECT_EQ(task, nullptr);
  result = run([&](auto c) { task = api_.getAllDeleteForMeWithUserID(kUid, "alice", kToken, "0", 10, c); });
  EXPECT_EQ(task, nullptr);
  EXPECT_EQ(result.data.object().value("removeMessageList").toArray().size(), 1);
  result =
      run([&](auto c) { task = api_.getAllDeleteChatroomWithUserID(kUid, "alice", kToken, "0", std::nullopt, c); });
  EXPECT_EQ(task, nullptr);
  EXPECT_EQ(result.data.object().value("removeChatroomList").toArray().size(), 1);

  const std::vector<apitest::ForwardingTunnel::Call> calls = tunnel->calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].path, "/message/v2/remove/7/alice_bob/message");
  EXPECT_EQ(calls[0].method, api::kHttpPost);
  EXPECT_EQ(calls[0].body.toMap().value("globalId").toList(), QVariantList{"g-1"});
  EXPECT_EQ(calls[0].header.value("Authorization"), bearer(kToken));
  EXPECT_EQ(calls[1].path, "/message/v2/remove/7/chatroom/5");
  EXPECT_EQ(calls[2].path, "/message/v2/remove/7/removelist/0");
  EXPECT_EQ(calls[2].method, api::kHttpGet);
  EXPECT_EQ(calls[2].body.toMap(), (QVariantMap{{"limit", 10}}));
  EXPECT_EQ(calls[3].path, "/message/v2/remove/7/chatroomlist/0");
  EXPECT_TRUE(calls[3].body.toMap().isEmpty());
  // What the socket relayed carries its own account header.
  EXPECT_EQ(headersOf(emulator->lastRequest("/message/")).value("user_name").toString(), "alice");

  // The other calls of the area never tunnel.
  result = run([&](auto c) { task = api_.getReminder("alice", kToken, 0, 0, c); });
  EXPECT_NE(task, nullptr);
  EXPECT_EQ(tunnel->calls().size(), 4u);

  // A send on the socket failed 2 s ago: HTTPS, and the started task comes back.
  tunnel->setLastFailure(QDateTime::currentDateTimeUtc().addMSecs(-2000));
  result = run([&](auto c) { task = api_.getAllDeleteForMeWithUserID(kUid, "alice", kToken, "0", 10, c); });
  ASSERT_NE(task, nullptr);
  ASSERT_FALSE(result.error);
  EXPECT_EQ(tunnel->calls().size(), 4u);
  EXPECT_FALSE(headersOf(emulator->lastRequest("/message/")).contains("user_name"));
  EXPECT_TRUE(headersOf(emulator->lastRequest("/message/")).contains("x-request-id"));

  // The socket's refusal reaches the completion; nothing is repeated over HTTPS.
  tunnel->setLastFailure(QDateTime());
  emulator->clearRequests();
  result = run([&](auto c) { api_.setDeleteForMeWithUserID(kUid, "alice", "wrong", "r", std::nullopt, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, "ws.http.proxy");
  EXPECT_EQ(result.error->code, 401);
  EXPECT_EQ(emulator->requests("/message/").size(), 1);
}

TEST_F(SyncCallsTest, FailuresAndServiceErrorsReachTheCompletionUnchanged) {
  // A service error is a reply like any other.
  emulator->respond({{"prefix", "/message/reminder/alice"}, {"json", QJsonObject{{"status", 7}, {"message", "full"}}}});
  apitest::CallResult result = run([&](auto c) { api_.getReminder("alice", kToken, 0, 0, c); });
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 7);

  // An empty token sends no Authorization; the service refuses it.
  result = run([&](auto c) { api_.getMonthScheduleOverview("alice", QString(), 0, 0, c); });
  EXPECT_FALSE(headersOf(emulator->lastRequest("/message/")).contains("authorization"));
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(result.error->code, 401);
  EXPECT_EQ(result.data.object().value("status").toInt(), 0);

  // Another account's user id in the path.
  result = run([&](auto c) { api_.setDeleteChatroomWithUserID("8", "alice", kToken, 1, QStringList{}, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);

  // A server failure.
  emulator->respond({{"prefix", "/message/v2/information/"}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  result = run([&](auto c) { api_.broadcastWithUserID(kUid, "alice", kToken, "p", QVariantList{}, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 503);
}

TEST_F(SyncCallsTest, ASlowServiceTimesOutAfterTheTransportsTenSeconds) {
  emulator->respond({{"prefix", "/message/reminder/alice"}, {"delayMs", 13000}, {"json", QJsonObject{{"status", 1}}}});
  QElapsedTimer timer;
  timer.start();
  const apitest::CallResult result = run([&](auto c) { api_.deleteReminder("alice", kToken, "r", c); }, 20000);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, platform::urlerror::kTimedOut);
  EXPECT_GE(timer.elapsed(), 9500);
  EXPECT_LT(timer.elapsed(), 12500);
}

}  // namespace
