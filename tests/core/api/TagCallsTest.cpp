// Tag, bot, report and privacy-setting calls against the service emulator: what each call sends
// (method, path, query, headers, body), the service's own refusals (status other than 1) handed on
// unchanged, HTTP failures and time-outs, the authorization the service checks, bot names without
// their "@", and outside values in paths and queries.
#include <QElapsedTimer>
#include <QJsonDocument>
#include <functional>
#include <ostream>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/HttpHelper.h"
#include "platform/DispatchQueue.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
const QString kUserId = QStringLiteral("7");
const QString kOdd = QStringLiteral("a/b?c#d&e f");
constexpr qint64 kRoom = 500;

using apitest::bearer;
QJsonObject parse(const char* json) {
  return QJsonDocument::fromJson(json).object();
}
QVariantMap member(qint64 userId, int type) {
  return {{"userId", userId}, {"type", type}};
}

using Call = std::function<void(api::DataCompletion)>;

class TagCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, 7);
    emulator->addAccount("bob", "bob-token", 8);
    emulator->addAccount("carol", "carol-token", 9);
    emulator->control("tags.addBots", {{"names", QJsonArray{"@shop", "@news"}}});
    emulator->control("tags.addRoom", {{"room", kRoom}, {"members", QJsonArray{"alice", "bob"}}});
  }
  // A tag of alice's with bob as its member; answers its id.
  qint64 makeTag(const QString& name) {
    const apitest::CallResult made =
        run([&](auto c) { api_.addTagWithUserID(kUserId, kToken, name, QVariantList{member(8, 1)}, c); });
    return made.data.object().value("data").toInteger();
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

// Every call: what the service sees, and a reply it accepted; then the state the calls left.
TEST_F(TagCallsTest, EveryCallSendsWhatTheServiceExpects) {
  struct Row {
    const char* name;
    Call call;
    QString method;
    QString rawPath;
    QString rawQuery;
    QJsonObject headers;  // extra headers
    QJsonValue json;      // the exact body, or null for none
  };
  const QString odd = kOdd;
  const std::vector<Row> rows = {
      {"all privacy settings",
       [&](auto c) { api_.setUserSetting("alice", kToken, 1, 0, 1, c); },
       "PUT",
       "/brisvane/userSetting",
       "",
       {{"user_name", "alice"}},
       parse(R"({"filterMessage":1,"preventSearch":0,"preventInviteChatroom":1})")},
      {"one privacy setting",
       [&](auto c) { api_.setUserSetting("alice", kToken, std::nullopt, 1, std::nullopt, c); },
       "PUT",
       "/brisvane/userSetting",
       "",
       {{"user_name", "alice"}},
       parse(R"({"preventSearch":1})")},
      {"read privacy settings",
       [&](auto c) { api_.getUserSetting("alice", kToken, c); },
       "GET",
       "/brisvane/userSetting",
       "",
       {{"user_name", "alice"}},
       QJsonValue::Null},
      {"add tag",
       [&](auto c) {
         api_.addTagWithUserID(kUserId, kToken, "Family", QVariantList{member(8, 1), member(9, 1)}, c);
       },
       "POST",
       "/brisvane/tag",
       "",
       {},
       parse(R"({"userId":"7","tagName":"Family","targets":[{"userId":8,"type":1},{"userId":9,"type":1}]})")},
      {"add tag without members",
       [&](auto c) { api_.addTagWithUserID(kUserId, kToken, "Work", std::nullopt, c); },
       "POST",
       "/brisvane/tag",
       "",
       {},
       parse(R"({"userId":"7","tagName":"Work"})")},
      {"rename tag",
       [&](auto c) { api_.renameTagWithUserID(kUserId, kToken, 101, "Office", c); },
       "PUT",
       "/brisvane/tag",
       "",
       {},
       parse(R"({"userId":"7","tagId":101,"newTagName":"Office"})")},
      {"all tags",
       [&](auto c) { api_.getTagDetailWithUserID(kUserId, kToken, std::nullopt, QString(), c); },
       "GET",
       "/brisvane/tag/contact",
       "user=7",
       {},
       QJsonValue::Null},
      {"tags of a member",
       [&](auto c) { api_.getTagDetailWithUserID(kUserId, kToken, std::nullopt, "9", c); },
       "GET",
       "/brisvane/tag/contact",
       "user=7&target=9",
       {},
       QJsonValue::Null},
      {"one tag",
       [&](auto c) { api_.getTagDetailWithUserID(kUserId, kToken, 100, QString(), c); },
       "GET",
       "/brisvane/tag/contact",
       "user=7&tag=100",
       {},
       QJsonValue::Null},
      {"member then tag",
       [&](auto c) { api_.getTagDetailWithUserID(kUserId, kToken, 100, "8", c); },
       "GET",
       "/brisvane/tag/contact",
       "user=7&target=8&tag=100",
       {},
       QJsonValue::Null},
      {"add members",
       [&](auto c) {
         api_.addTargetsWithUserID(kUserId, kToken, 101, QVariantList{member(8, 1), member(5, 2)}, c);
       },
       "POST",
       "/brisvane/tag/contact",
       "",
       {},
       parse(R"({"userId":"7","tagId":101,"targets":[{"userId":8,"type":1},{"userId":5,"type":2}]})")},
      {"remove members",
       [&](auto c) { api_.removeTargetsWithUserID(kUserId, kToken, 100, QVariantList{member(9, 1)}, c); },
       "POST",
       "/brisvane/tag/contact/delete",
       "",
       {},
       parse(R"({"userId":"7","tagId":100,"targets":[{"userId":9,"type":1}]})")},
      {"invite bot",
       [&](auto c) { api_.inviteBotToGroup(kUserId, kToken, "alice", "@shop", kRoom, c); },
       "POST",
       "/brisvane/chatroom/inviteBot",
       "",
       {},
       parse(R"({"user_name":"alice","room_id":500,"bot_name":"shop"})")},
      {"invite bot without its mark",
       [&](auto c) { api_.inviteBotToGroup(kUserId, kToken, "alice", "news", kRoom, c); },
       "POST",
       "/brisvane/chatroom/inviteBot",
       "",
       {},
       parse(R"({"user_name":"alice","room_id":500,"bot_name":"news"})")},
      {"bot position",
       [&](auto c) { api_.changeBotPosition(kUserId, kToken, "alice", QStringLiteral("@shop"), kRoom, 2, c); },
       "PUT",
       "/brisvane/chatroom/bot/position",
       "",
       {},
       parse(R"({"userName":"alice","roomId":500,"botName":"shop","position":2})")},
      {"positions of bots",
       [&](auto c) {
         api_.changeBotPosition(kUserId, kToken, "alice", QStringList{"@news", "shop"}, kRoom, 3, c);
       },
       "PUT",
       "/brisvane/chatroom/bot/position",
       "",
       {},
       parse(R"({"userName":"alice","roomId":500,"botName":["news","shop"],"position":3})")},
      {"remove bot",
       [&](auto c) { api_.kickBotToGroup(kUserId, kToken, "alice", "@news", kRoom, c); },
       "POST",
       "/brisvane/chatroom/kickBot",
       "",
       {},
       parse(R"({"user_name":"alice","room_id":500,"bot_name":"news"})")},
      {"report user",
       [&](auto c) { api_.illeagalReport(kUserId, "8", kToken, "spam", "", 3, false, c); },
       "POST",
       "/brisvane/illegalReport/7/0/8/3",
       "",
       {},
       parse(R"({"descripition":"spam","attach":""})")},
      {"report group",
       [&](auto c) { api_.illeagalReport(kUserId, "500", kToken, QString(), QString(), 4, true, c); },
       "POST",
       "/brisvane/illegalReport/7/1/500/4",
       "",
       {},
       QJsonObject()},
      {"delete tag",
       [&](auto c) { api_.deleteTagWithUserID(kUserId, kToken, 100, c); },
       "DELETE",
       "/brisvane/tag",
       "user=7&tag=100",
       {},
       QJsonValue::Null},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    emulator->clearRequests();
    const apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), 1)
        << result.data.object().value("message").toString().toStdString();
    const QJsonArray seen = emulator->requests();
    ASSERT_EQ(seen.size(), 1);
    const QJsonObject request = seen.at(0).toObject();
    EXPECT_EQ(request.value("method").toString(), row.method);
    EXPECT_EQ(request.value("rawPath").toString(), row.rawPath);
    EXPECT_EQ(request.value("rawQuery").toString(), row.rawQuery);
    const QJsonObject headers = request.value("headers").toObject();
    EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
    EXPECT_FALSE(headers.contains("x-signature"));
    for (auto it = row.headers.begin(); it != row.headers.end(); ++it)
      EXPECT_EQ(headers.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(request.value("json"), row.json);
    if (row.json.isNull()) {
      EXPECT_EQ(request.value("body").toString(), "");
    }
  }

  const QJsonObject state = emulator->control("tags.state").toObject();
  EXPECT_EQ(state.value("settings").toObject().value("alice").toObject(),
            parse(R"({"filterMessage":1,"preventSearch":1,"preventInviteChatroom":1})"));
  EXPECT_EQ(state.value("tags").toObject().value("alice").toArray(),
            QJsonDocument::fromJson(R"([{"tagId":101,"tagName":"Office","memberCount":2,)"
                                    R"("targets":[{"userId":8,"type":1},{"userId":5,"type":2}]}])")
                .array());
  EXPECT_EQ(state.value("rooms").toObject().value("500").toObject().value("bots").toObject(), parse(R"({"shop":3})"));
  EXPECT_EQ(state.value("reports").toArray(),
            QJsonDocument::fromJson(R"([{"account":"alice","isGroup":false,"targetId":"8","illegalType":3,)"
                                    R"("descripition":"spam","attach":""},)"
                                    R"({"account":"alice","isGroup":true,"targetId":"500","illegalType":4}])")
                .array());
}

// The reads answer what the writes left.
TEST_F(TagCallsTest, ReadsAnswerTheServiceState) {
  run([&](auto c) { api_.setUserSetting("alice", kToken, std::nullopt, std::nullopt, 1, c); });
  apitest::CallResult result = run([&](auto c) { api_.getUserSetting("alice", kToken, c); });
  EXPECT_EQ(result.data.object().value("data").toObject(),
            parse(R"({"filterMessage":0,"preventSearch":0,"preventInviteChatroom":1})"));

  const qint64 family = makeTag("Family");
  const qint64 work = makeTag("Work");
  run([&](auto c) { api_.addTargetsWithUserID(kUserId, kToken, work, QVariantList{member(9, 1)}, c); });
  result = run([&](auto c) { api_.getTagDetailWithUserID(kUserId, kToken, std::nullopt, "9", c); });
  QJsonArray tags = result.data.object().value("data").toArray();
  ASSERT_EQ(tags.size(), 1);
  EXPECT_EQ(tags.at(0).toObject().value("tagId").toInteger(), work);
  result = run([&](auto c) { api_.getTagDetailWithUserID(kUserId, kToken, family, "8", c); });
  tags = result.data.object().value("data").toArray();
  ASSERT_EQ(tags.size(), 1);
  EXPECT_EQ(tags.at(0).toObject().value("tagName").toString(), "Family");
}

// Refusals of the service itself (status other than 1) reach the completion as plain replies.
TEST_F(TagCallsTest, ServiceErrorsReachTheCompletionUnchanged) {
  const qint64 tag = makeTag("Family");
  struct Row {
    const char* name;
    Call call;
    int status;
  };
  const std::vector<Row> rows = {
      {"setting out of range", [&](auto c) { api_.setUserSetting("alice", kToken, 2, std::nullopt, std::nullopt, c); },
       2},
      {"no setting", [&](auto c) { api_.setUserSetting("alice", kToken, std::nullopt, std::nullopt, std::nullopt, c); },
       0},
      {"tag name taken", [&](auto c) { api_.addTagWithUserID(kUserId, kToken, "Family", std::nullopt, c); }, 3},
      {"rename unknown tag", [&](auto c) { api_.renameTagWithUserID(kUserId, kToken, tag + 50, "x", c); }, 800},
      {"delete unknown tag", [&](auto c) { api_.deleteTagWithUserID(kUserId, kToken, tag + 50, c); }, 800},
      {"detail of unknown tag", [&](auto c) { api_.getTagDetailWithUserID(kUserId, kToken, tag + 50, QString(), c); },
       800},
      {"add to unknown tag",
       [&](auto c) { api_.addTargetsWithUserID(kUserId, kToken, tag + 50, QVariantList{member(9, 1)}, c); }, 800},
      {"remove from unknown tag",
       [&](auto c) { api_.removeTargetsWithUserID(kUserId, kToken, tag + 50, QVariantList{}, c); }, 800},
      {"unknown bot", [&](auto c) { api_.inviteBotToGroup(kUserId, kToken, "alice", "@nobody", kRoom, c); }, 7},
      {"unknown group", [&](auto c) { api_.inviteBotToGroup(kUserId, kToken, "alice", "@shop", 999, c); }, 5},
      {"bot not in group", [&](auto c) { api_.kickBotToGroup(kUserId, kToken, "alice", "@shop", kRoom, c); }, 8},
      {"position of absent bot",
       [&](auto c) { api_.changeBotPosition(kUserId, kToken, "alice", QStringLiteral("@shop"), kRoom, 1, c); }, 8},
      {"positions of absent bots",
       [&](auto c) { api_.changeBotPosition(kUserId, kToken, "alice", QStringList{"@shop"}, kRoom, 1, c); }, 8},
      {"report unknown user", [&](auto c) { api_.illeagalReport(kUserId, "404", kToken, "x", "", 1, false, c); }, 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.response.statusCode, 200);
    EXPECT_EQ(result.data.object().value("status").toInt(), row.status);
  }
  // Reads the service refuses only by status are scripted.
  emulator->respond({{"path", "/brisvane/userSetting"}, {"json", QJsonObject{{"status", 17}, {"message", "busy"}}}});
  const apitest::CallResult read = run([&](auto c) { api_.getUserSetting("alice", kToken, c); });
  ASSERT_FALSE(read.error);
  EXPECT_EQ(read.data.object().value("status").toInt(), 17);
}

// What the service checks: the token must belong to the account or user id the call names.
TEST_F(TagCallsTest, TheServiceRefusesAnotherAccountsToken) {
  const std::vector<std::pair<const char*, Call>> rows = {
      {"settings of bob", [&](auto c) { api_.setUserSetting("bob", kToken, 1, 1, 1, c); }},
      {"read settings of bob", [&](auto c) { api_.getUserSetting("bob", kToken, c); }},
      {"tag for bob", [&](auto c) { api_.addTagWithUserID("8", kToken, "x", std::nullopt, c); }},
      {"tags of bob", [&](auto c) { api_.getTagDetailWithUserID("8", kToken, std::nullopt, QString(), c); }},
      {"wrong token", [&](auto c) { api_.deleteTagWithUserID(kUserId, "stolen", 100, c); }},
      {"bot as bob", [&](auto c) { api_.inviteBotToGroup(kUserId, kToken, "bob", "@shop", kRoom, c); }},
      {"report as bob", [&](auto c) { api_.illeagalReport("8", "9", kToken, "x", "", 1, false, c); }},
      {"no token", [&](auto c) { api_.renameTagWithUserID(kUserId, QString(), 100, "x", c); }},
  };
  for (const auto& [name, call] : rows) {
    SCOPED_TRACE(name);
    const apitest::CallResult result = run(call);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
    EXPECT_EQ(result.error->code, 401);
    EXPECT_EQ(result.data.object().value("status").toInt(), 0);
  }
  // Without a token most calls send no "Authorization"; the bot removal sends an empty one.
  EXPECT_FALSE(emulator->lastRequest("/brisvane/tag").value("headers").toObject().contains("authorization"));
  const apitest::CallResult kicked = run([&](auto c) { api_.kickBotToGroup(kUserId, "", "alice", "@shop", kRoom, c); });
  ASSERT_TRUE(kicked.error);
  EXPECT_EQ(kicked.error->code, 401);
  const QJsonObject headers = emulator->lastRequest("/brisvane/chatroom/kickBot").value("headers").toObject();
  ASSERT_TRUE(headers.contains("authorization"));
  EXPECT_EQ(headers.value("authorization").toString().trimmed(), "Bearer");
}

// The removal always drops the first character, whatever it is; the others only a leading "@".
TEST_F(TagCallsTest, BotNamesLoseTheirMark) {
  run([&](auto c) { api_.inviteBotToGroup(kUserId, kToken, "alice", "@shop", kRoom, c); });
  run([&](auto c) { api_.changeBotPosition(kUserId, kToken, "alice", QStringList{"@@shop", "shop"}, kRoom, 1, c); });
  EXPECT_EQ(
      emulator->lastRequest("/brisvane/chatroom/bot/position").value("json").toObject().value("botName").toArray(),
      (QJsonArray{"@shop", "shop"}));
  const apitest::CallResult kicked =
      run([&](auto c) { api_.kickBotToGroup(kUserId, kToken, "alice", "xshop", kRoom, c); });
  EXPECT_EQ(emulator->lastRequest("/brisvane/chatroom/kickBot").value("json").toObject().value("bot_name"), "shop");
  EXPECT_EQ(kicked.data.object().value("status").toInt(), 1);
  const QJsonObject state = emulator->control("tags.state").toObject();
  EXPECT_EQ(state.value("rooms").toObject().value("500").toObject().value("bots").toObject(), QJsonObject());
}

// Values with "/", "?", "#", "&" and spaces stay one query value or one path segment.
TEST_F(TagCallsTest, OutsideValuesArriveIntact) {
  makeTag("Family");
  apitest::CallResult result =
      run([&](auto c) { api_.getTagDetailWithUserID(kUserId, kToken, std::nullopt, kOdd, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest("/brisvane/tag/contact");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"user", "7"}, {"target", kOdd}}));

  result = run([&](auto c) { api_.deleteTagWithUserID(kOdd, kToken, 100, c); });
  seen = emulator->lastRequest("/brisvane/tag");
  EXPECT_EQ(seen.value("query").toObject(), (QJsonObject{{"user", kOdd}, {"tag", "100"}}));
  EXPECT_EQ(result.error->code, 401);  // not alice's user id, and not cut short into one

  // The report's ids are single path segments: the route still matches and reads them whole.
  result = run([&](auto c) { api_.illeagalReport(kUserId, kOdd, kToken, "x", "", 1, false, c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 9);
  seen = emulator->lastRequest("/brisvane/illegalReport/");
  EXPECT_EQ(seen.value("rawPath").toString(), "/brisvane/illegalReport/7/0/a%2Fb%3Fc%23d%26e%20f/1");
  result = run([&](auto c) { api_.illeagalReport(kOdd, "8", kToken, "x", "", 1, false, c); });
  EXPECT_EQ(result.error->code, 401);
}

// HTTP error statuses and time-outs reach the completion as errors; the tag calls hand back
// their started task.
TEST_F(TagCallsTest, TransportFailuresReachTheCompletion) {
  const std::vector<std::pair<const char*, Call>> rows = {
      {"set settings", [&](auto c) { api_.setUserSetting("alice", kToken, 1, 1, 1, c); }},
      {"get settings", [&](auto c) { api_.getUserSetting("alice", kToken, c); }},
      {"add tag", [&](auto c) { api_.addTagWithUserID(kUserId, kToken, "x", std::nullopt, c); }},
      {"rename tag", [&](auto c) { api_.renameTagWithUserID(kUserId, kToken, 100, "y", c); }},
      {"delete tag", [&](auto c) { api_.deleteTagWithUserID(kUserId, kToken, 100, c); }},
      {"tag detail", [&](auto c) { api_.getTagDetailWithUserID(kUserId, kToken, 100, "8", c); }},
      {"add members", [&](auto c) { api_.addTargetsWithUserID(kUserId, kToken, 100, QVariantList{}, c); }},
      {"remove members", [&](auto c) { api_.removeTargetsWithUserID(kUserId, kToken, 100, QVariantList{}, c); }},
      {"invite bot", [&](auto c) { api_.inviteBotToGroup(kUserId, kToken, "alice", "@shop", kRoom, c); }},
      {"kick bot", [&](auto c) { api_.kickBotToGroup(kUserId, kToken, "alice", "@shop", kRoom, c); }},
      {"bot position",
       [&](auto c) { api_.changeBotPosition(kUserId, kToken, "alice", QStringLiteral("@shop"), kRoom, 1, c); }},
      {"bot positions",
       [&](auto c) { api_.changeBotPosition(kUserId, kToken, "alice", QStringList{"@shop"}, kRoom, 1, c); }},
      {"report", [&](auto c) { api_.illeagalReport(kUserId, "8", kToken, "x", "", 1, false, c); }},
  };
  expectEveryCallFailsWithStatus({rows.begin(), rows.end()}, "/brisvane/", 503);

  // Every call at once against a service that answers too late: each times out after 10 s.
  emulator->respond(
      {{"prefix", "/brisvane/"}, {"times", -1}, {"delayMs", 12000}, {"json", QJsonObject{{"status", 1}}}});
  QElapsedTimer timer;
  timer.start();
  apitest::expectEveryCallTimesOut({rows.begin(), rows.end()});
  EXPECT_GE(timer.elapsed(), 9500);
  EXPECT_LT(timer.elapsed(), 14000);
}

TEST_F(TagCallsTest, TagCallsHandBackTheirStartedTask) {
  apitest::Capture capture;
  const std::shared_ptr<api::DataTask> task = api_.deleteTagWithUserID(kUserId, kToken, 100, capture.completion());
  ASSERT_TRUE(task);
  EXPECT_EQ(task->url().path(), "/brisvane/tag");
  EXPECT_EQ(task->url().query(), "user=7&tag=100");
  ASSERT_TRUE(capture.wait());
  EXPECT_EQ(capture.result().data.object().value("status").toInt(), 800);
  for (const std::shared_ptr<api::DataTask>& started :
       {api_.addTagWithUserID(kUserId, kToken, "a", std::nullopt, {}),
        api_.renameTagWithUserID(kUserId, kToken, 1, "b", {}),
        api_.getTagDetailWithUserID(kUserId, kToken, std::nullopt, QString(), {}),
        api_.addTargetsWithUserID(kUserId, kToken, 1, std::nullopt, {}),
        api_.removeTargetsWithUserID(kUserId, kToken, 1, std::nullopt, {})})
    EXPECT_TRUE(started);
  // Started at once, with no completion to call: the service still sees every one.
  EXPECT_TRUE(emulator->waitForRequests("/brisvane/tag", 6));
}

}  // namespace
