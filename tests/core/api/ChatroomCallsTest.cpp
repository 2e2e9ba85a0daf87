// Anonymous-room calls against the service emulator: what each call sends (path, room header,
// exact body), the creation with a group key wrapped for the service, the service's refusals
// (status other than 1), HTTP errors and time-outs as the completions receive them, that none of
// them uses the web socket, that the wrapped key stays out of the log, and calls refused without
// the arguments the service needs.

// Calls filled by name leave out the fields a case does not need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "ForwardingTunnel.h"
#include "RequestMatch.h"
#include "core/api/AccountSysAPI.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"
#include "platform/DispatchQueue.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
const QString kBobToken = QStringLiteral("bob-token");
constexpr qint64 kRoom = 1024;  // alice owns it; bob and carol are members

using apitest::bearer;
QJsonObject parse(const char* json) {
  return QJsonDocument::fromJson(json).object();
}

using DataCall = std::function<void(api::DataCompletion)>;

class ChatroomCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, 7);
    emulator->addAccount("bob", kBobToken, 8);
    emulator->addAccount("carol", "carol-token", 9);
    emulator->control("chatroom.create",
                      {{"id", kRoom},
                       {"root", "alice"},
                       {"title", "Night owls"},
                       {"members", QJsonArray{QJsonObject{{"account", "bob"}, {"nickname", "Bobby"}},
                                              QJsonObject{{"account", "carol"}, {"nickname", "Caro"}}}}});
  }
  QJsonObject room(qint64 id = kRoom) { return emulator->control("chatroom.room", {{"id", id}}).toObject(); }
  QString anonymousNameOf(const char* account) {
    return room().value("members").toObject().value(account).toObject().value("anonymousName").toString();
  }
  // The service's group public key with its request id, as alice asks for it.
  std::pair<QString, QString> publicKey() {
    const apitest::CallResult reply =
        run([&](auto c) { api_.chatroom_getGroupPublicKeyWithUserName("alice", kToken, c); });
    return {reply.data.object().value("publicKey").toString(), reply.data.object().value("requestId").toString()};
  }
  void createMinimal(const QString& account, const QString& token, api::DataCompletion completion) {
    api_.anonymousChatRoom_createAnonymousChatroom(account, token, "Al", "Quiet room", QString(), QString(), QString(),
                                                   QString(), 86400000, 0, QVariant(), std::nullopt, QString(),
                                                   QString(), std::move(completion));
  }

  // Every call, each made so that the service accepts it.
  std::vector<std::pair<const char*, DataCall>> everyCall() {
    return {
        {"create", [&](auto c) { createMinimal("alice", kToken, c); }},
        {"profile", [&](auto c) { api_.anonymousChatRoom_editProfile("bob", kBobToken, kRoom, QString(), "B", c); }},
        {"settings",
         [&](auto c) {
           api_.anonymousChatRoom_editGroupSetting("alice", kToken, kRoom, QString(), "T", QString(), QString(), {}, c);
         }},
        {"kick",
         [&](auto c) { api_.anonymousChatRoom_kickMember("alice", kToken, kRoom, {anonymousNameOf("carol")}, c); }},
        {"leave", [&](auto c) { api_.anonymousChatRoom_leaveChatroom("bob", kBobToken, kRoom, c); }},
    };
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

// The creation with a group key: the key wrapped for the service's public key travels unchanged
// with the request id that came with that key, and the service unwraps it.
TEST_F(ChatroomCallsTest, CreationCarriesTheWrappedGroupKey) {
  const std::pair<QString, QString> keyAndId = publicKey();
  const QString& requestId = keyAndId.second;
  ASSERT_FALSE(requestId.isEmpty());
  const QString groupKey = QStringLiteral("0123456789abcdef0123456789abcdef");
  const QString wrapped = emulator->control("groups.wrap", {{"text", groupKey}}).toString();
  ASSERT_FALSE(wrapped.isEmpty());

  const apitest::CallResult result = run([&](auto c) {
    api_.anonymousChatRoom_createAnonymousChatroom("alice", kToken, "Al", "Quiet room", "About us", "u-photo",
                                                   "r-photo", "bg", 604800000, 16, "music", 1700000000123, wrapped,
                                                   requestId, c);
  });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  const QJsonObject reply = result.data.object();
  ASSERT_EQ(reply.value("status").toInt(), 1);
  const qint64 roomId = reply.value("roomId").toInteger();
  EXPECT_TRUE(reply.value("anonymousName").toString().startsWith("anonymous_"));

  const QJsonObject seen = emulator->lastRequest("/brisvane/anonymous-room/");
  EXPECT_EQ(seen.value("method"), "POST");
  EXPECT_EQ(seen.value("rawPath"), "/brisvane/anonymous-room/data");
  EXPECT_EQ(seen.value("rawQuery"), "");
  const QJsonObject headers = seen.value("headers").toObject();
  EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
  EXPECT_FALSE(headers.contains("anonymous-chatroom"));
  EXPECT_TRUE(headers.value("content-type").toString().contains("json"));
  EXPECT_EQ(seen.value("json").toObject(), (QJsonObject{{"userName", "alice"},
                                                        {"nickname", "Al"},
                                                        {"title", "Quiet room"},
                                                        {"introduction", "About us"},
                                                        {"userPhoto", "u-photo"},
                                                        {"roomPhoto", "r-photo"},
                                                        {"backgroundImg", "bg"},
                                                        {"adminLevel", 16},
                                                        {"messageSurvivalLimit", 604800000},
                                                        {"classification", "music"},
                                                        {"keyVer", QJsonValue(qint64(1700000000123))},
                                                        {"encryptedChatKey", wrapped},
                                                        {"requestId", requestId}}));

  const QJsonObject created = room(roomId);
  EXPECT_EQ(created.value("root"), "alice");
  EXPECT_EQ(created.value("chatKey"), groupKey);
  EXPECT_EQ(created.value("keyVer").toInteger(), 1700000000123);
  EXPECT_EQ(created.value("members").toObject().value("alice").toObject().value("nickname"), "Al");

  // A request id serves one creation only.
  const apitest::CallResult again = run([&](auto c) {
    api_.anonymousChatRoom_createAnonymousChatroom("alice", kToken, "Al", "Twice", QString(), QString(), QString(),
                                                   QString(), 0, 0, QVariant(), 1, wrapped, requestId, c);
  });
  EXPECT_FALSE(again.error);
  EXPECT_EQ(again.data.object().value("status").toInt(), 41);
}

TEST_F(ChatroomCallsTest, EveryCallSendsExactlyTheGivenFields) {
  struct Row {
    const char* name;
    DataCall call;
    QString rawPath;
    QString roomHeader;  // empty: none
    QJsonObject json;
  };
  const QString odd = QStringLiteral("a/b?c#d&e f \"x\"");
  const std::vector<Row> rows = {
      {"creation without introduction, photos, category or key", [&](auto c) { createMinimal("alice", kToken, c); },
       "/brisvane/anonymous-room/data", "",
       parse(R"({"userName":"alice","nickname":"Al","title":"Quiet room","introduction":"","adminLevel":0,
                 "messageSurvivalLimit":86400000})")},
      {"own photo and nickname",
       [&](auto c) { api_.anonymousChatRoom_editProfile("bob", kBobToken, kRoom, "photo-2", odd, c); },
       "/brisvane/anonymous-room/user/setting", "1024",
       QJsonObject{{"userName", "bob"}, {"userPhoto", "photo-2"}, {"nickname", odd}}},
      {"own nickname only",
       [&](auto c) { api_.anonymousChatRoom_editProfile("bob", kBobToken, kRoom, QString(), "B2", c); },
       "/brisvane/anonymous-room/user/setting", "1024", parse(R"({"userName":"bob","nickname":"B2"})")},
      {"only a new title",
       [&](auto c) {
         api_.anonymousChatRoom_editGroupSetting("alice", kToken, kRoom, QString(), odd, QString(), QString(), {}, c);
       },
       "/brisvane/anonymous-room/data/setting", "1024", QJsonObject{{"userName", "alice"}, {"title", odd}}},
      {"every setting, the background cleared",
       [&](auto c) { api_.anonymousChatRoom_editGroupSetting("alice", kToken, kRoom, "rp", "T", "intro", "", 3, c); },
       "/brisvane/anonymous-room/data/setting", "1024",
       parse(R"({"userName":"alice","roomPhoto":"rp","title":"T","introduction":"intro","backgroundImg":"",
                 "classification":3})")},
      {"removal",
       [&](auto c) { api_.anonymousChatRoom_kickMember("alice", kToken, kRoom, {anonymousNameOf("carol")}, c); },
       "/brisvane/anonymous-room/member/kick", "1024",
       QJsonObject{{"userName", "alice"}, {"anonymousNames", QJsonArray{anonymousNameOf("carol")}}}},
      {"leaving", [&](auto c) { api_.anonymousChatRoom_leaveChatroom("bob", kBobToken, kRoom, c); },
       "/brisvane/anonymous-room/leave", "1024", parse(R"({"userName":"bob"})")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    emulator->clearRequests();
    const apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    const QJsonArray all = emulator->requests();
    ASSERT_EQ(all.size(), 1);
    const QJsonObject seen = all.at(0).toObject();
    EXPECT_EQ(seen.value("method"), "POST");
    EXPECT_EQ(seen.value("rawPath").toString(), row.rawPath);
    EXPECT_EQ(seen.value("rawQuery"), "");
    const QJsonObject headers = seen.value("headers").toObject();
    const QString token = seen.value("json").toObject().value("userName") == "bob" ? kBobToken : kToken;
    EXPECT_EQ(headers.value("authorization").toString(), bearer(token));
    EXPECT_EQ(headers.value("language").toString(), AccountSysAPI::getCurrentLanguage());
    EXPECT_EQ(headers.value("anonymous-chatroom").toString(), row.roomHeader);
    EXPECT_EQ(headers.contains("anonymous-chatroom"), !row.roomHeader.isEmpty());
    EXPECT_EQ(seen.value("json").toObject(), row.json);
  }

  // What the service holds afterwards.
  const QJsonObject after = room();
  EXPECT_EQ(after.value("title"), "T");
  EXPECT_EQ(after.value("introduction"), "intro");
  EXPECT_EQ(after.value("roomPhoto"), "rp");
  EXPECT_EQ(after.value("classification"), 3);
  EXPECT_EQ(after.value("members").toObject().keys(), QStringList({"alice"}));
}

TEST_F(ChatroomCallsTest, ServiceRefusalsArriveUnchanged) {
  const auto [key, requestId] = publicKey();
  const std::vector<std::tuple<const char*, DataCall, int>> rows = {
      {"creation with a key not wrapped for the service",
       [&, requestId = requestId](auto c) {
         api_.anonymousChatRoom_createAnonymousChatroom(
             "alice", kToken, "Al", "T", QString(), QString(), QString(), QString(), 0, 0, QVariant(), 1,
             QString::fromLatin1(QByteArray(256, 'k').toBase64()), requestId, c);
       },
       42},
      {"creation with a request id the service never gave",
       [&](auto c) {
         api_.anonymousChatRoom_createAnonymousChatroom("alice", kToken, "Al", "T", QString(), QString(), QString(),
                                                        QString(), 0, 0, QVariant(), 1, "a2V5", "made-up", c);
       },
       41},
      {"settings by a plain member",
       [&](auto c) {
         api_.anonymousChatRoom_editGroupSetting("bob", kBobToken, kRoom, QString(), "Mine", QString(), QString(), {},
                                                 c);
       },
       31},
      {"removal of an unknown name",
       [&](auto c) { api_.anonymousChatRoom_kickMember("alice", kToken, kRoom, {"anonymous_nobody"}, c); }, 35},
      {"removal by a plain member",
       [&](auto c) { api_.anonymousChatRoom_kickMember("bob", kBobToken, kRoom, {anonymousNameOf("carol")}, c); }, 31},
      {"the owner leaving before handing over",
       [&](auto c) { api_.anonymousChatRoom_leaveChatroom("alice", kToken, kRoom, c); }, 31},
      {"a room the account is not in",
       [&](auto c) { api_.anonymousChatRoom_editProfile("alice", kToken, 999, "p", QString(), c); }, 4},
  };
  for (const auto& [name, call, status] : rows) {
    SCOPED_TRACE(name);
    const apitest::CallResult result = run(call);
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.response.statusCode, 200);
    EXPECT_EQ(result.data.object().value("status").toInt(), status);
  }
  const QJsonObject after = room();
  EXPECT_EQ(after.value("title"), "Night owls");
  EXPECT_EQ(after.value("members").toObject().size(), 3);
}

// A body naming another account than the token's, or no token at all, is refused.
TEST_F(ChatroomCallsTest, TheBodysAccountMustBeTheTokensOwn) {
  for (const QString& token : {kBobToken, QString()}) {
    SCOPED_TRACE(token.toStdString());
    const apitest::CallResult result =
        run([&](auto c) { api_.anonymousChatRoom_leaveChatroom("carol", token, kRoom, c); });
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
    EXPECT_EQ(result.error->code, 401);
  }
  EXPECT_FALSE(
      emulator->lastRequest("/brisvane/anonymous-room/leave").value("headers").toObject().contains("authorization"));
  EXPECT_EQ(room().value("members").toObject().size(), 3);
}

TEST_F(ChatroomCallsTest, HttpErrorsReachEveryCompletion) {
  expectEveryCallFailsWithStatus(everyCall(), "/brisvane/anonymous-room", 500);
}

// The calls run side by side, so the test waits the transport's 10 s only once.
TEST_F(ChatroomCallsTest, TimeOutsReachEveryCompletion) {
  emulator->respond({{"prefix", "/brisvane/anonymous-room"},
                     {"times", -1},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}}},
                     {"delayMs", 12500}});
  const auto calls = everyCall();
  apitest::expectEveryCallTimesOut({calls.begin(), calls.end()});
}

TEST_F(ChatroomCallsTest, NoCallTravelsThroughTheSocket) {
  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  api::tunnel::setSocketServicerLookup([tunnel](const QString&) { return tunnel; });
  ASSERT_TRUE(tunnel->canUseWSSocket());
  const auto calls = everyCall();
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(run(call).error);
  }
  EXPECT_EQ(tunnel->calls().size(), 0u);
  EXPECT_EQ(emulator->requests("/brisvane/anonymous-room").size(), static_cast<qsizetype>(calls.size()));
}

// Nothing is sent without the arguments the service needs; the completion still runs.
TEST_F(ChatroomCallsTest, MissingArgumentsAreAnsweredWithoutSending) {
  const std::vector<std::pair<const char*, DataCall>> rows = {
      {"creation without account", [&](auto c) { createMinimal("", kToken, c); }},
      {"creation without nickname",
       [&](auto c) {
         api_.anonymousChatRoom_createAnonymousChatroom("alice", kToken, QString(), "T", QString(), QString(),
                                                        QString(), QString(), 0, 0, QVariant(), std::nullopt, QString(),
                                                        QString(), c);
       }},
      {"creation without title",
       [&](auto c) {
         api_.anonymousChatRoom_createAnonymousChatroom("alice", kToken, "Al", "", QString(), QString(), QString(),
                                                        QString(), 0, 0, QVariant(), std::nullopt, QString(), QString(),
                                                        c);
       }},
      {"profile without account", [&](auto c) { api_.anonymousChatRoom_editProfile("", kToken, kRoom, "p", "n", c); }},
      {"settings without account",
       [&](auto c) { api_.anonymousChatRoom_editGroupSetting("", kToken, kRoom, "p", "t", "i", "b", 1, c); }},
      {"removal without account", [&](auto c) { api_.anonymousChatRoom_kickMember("", kToken, kRoom, {"x"}, c); }},
      {"removal of nobody", [&](auto c) { api_.anonymousChatRoom_kickMember("alice", kToken, kRoom, {}, c); }},
      {"leaving without account", [&](auto c) { api_.anonymousChatRoom_leaveChatroom(QString(), kToken, kRoom, c); }},
  };
  for (const auto& [name, call] : rows) {
    SCOPED_TRACE(name);
    const apitest::CallResult result = run(call);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->domain, api::kApiArgumentErrorDomain);
    EXPECT_EQ(result.error->code, api::kApiArgumentMissing);
    EXPECT_NE(result.threadLabel, platform::DispatchQueue::main()->label());
    call(nullptr);  // no completion: nothing happens
  }
  EXPECT_EQ(emulator->requests("/brisvane/anonymous-room").size(), 0);
}

// The creation is logged, its wrapped group key and the token are not.
TEST_F(ChatroomCallsTest, TheWrappedKeyStaysOutOfTheLog) {
  const QString folder = testsupport::freshDir(QStringLiteral("chatroom-logs"));
  std::shared_ptr<DNMRLogManager> manager = DNMRLogManager::create(folder);
  ASSERT_TRUE(manager);
  const auto [key, requestId] = publicKey();
  const QString wrapped = emulator->control("groups.wrap", {{"text", "group-key-text"}}).toString();
  const apitest::CallResult result = run([&, requestId = requestId](auto c) {
    api_.anonymousChatRoom_createAnonymousChatroom("alice", kToken, "Al", "Logged room", QString(), QString(),
                                                   QString(), QString(), 0, 0, QVariant(), 5, wrapped, requestId, c);
  });
  ASSERT_EQ(result.data.object().value("status").toInt(), 1);
  ASSERT_TRUE(manager->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
  QByteArray log;
  for (const QString& name : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files)) {
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::ReadOnly)) log += file.readAll();
  }
  manager.reset();
  EXPECT_TRUE(log.contains("/brisvane/anonymous-room/data"));
  EXPECT_TRUE(log.contains("Logged room"));
  EXPECT_FALSE(log.contains(wrapped.left(40).toLatin1()));
  EXPECT_FALSE(log.contains(kToken.toUtf8().toBase64()));
}

// The creation filled by name sends what the positional form sends. Every value differs from the
// others, so one taken for another shows.
TEST_F(ChatroomCallsTest, CreationByNameSendsWhatThePositionalFormSends) {
  const QString path = QStringLiteral("/brisvane/anonymous-room/data");
  apitest::expectSameRequests(
      *emulator, {{"create", path,
                   [&](auto c) {
                     api_.anonymousChatRoom_createAnonymousChatroom("alice", kToken, "Al", "Quiet room", "About us",
                                                                    "u-photo", "r-photo", "bg", 604800000, 16, "music",
                                                                    1700000000123, "wrapped", "request-1", c);
                   },
                   [&](auto c) {
                     api_.anonymousChatRoom_createAnonymousChatroom({.userName = "alice",
                                                                     .token = kToken,
                                                                     .nickname = "Al",
                                                                     .title = "Quiet room",
                                                                     .introduction = "About us",
                                                                     .userPhoto = "u-photo",
                                                                     .roomPhoto = "r-photo",
                                                                     .backgroundImg = "bg",
                                                                     .messageSurvivalLimit = 604800000,
                                                                     .adminLevel = 16,
                                                                     .classification = "music",
                                                                     .keyVer = 1700000000123,
                                                                     .encryptedChatKey = "wrapped",
                                                                     .requestId = "request-1"},
                                                                    c);
                   }}});

  // The fields left out are absent: the bare creation sends only what is always sent.
  run([&](auto c) {
    api_.anonymousChatRoom_createAnonymousChatroom(
        {.userName = "alice", .token = kToken, .nickname = "Al", .title = "T"}, c);
  });
  EXPECT_EQ(emulator->lastRequest(path).value("json").toObject(),
            parse(R"({"userName":"alice","nickname":"Al","title":"T","introduction":"","adminLevel":0,)"
                  R"("messageSurvivalLimit":0})"));
}

}  // namespace
