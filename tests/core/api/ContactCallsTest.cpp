// Contact and profile calls against the service emulator: what each call sends (method, path,
// query, headers, body), the calls that send nothing without their arguments, the search's main
// queue, outside values in paths and queries, and failures as the completions receive them.
#include <QJsonDocument>
#include <QRegularExpression>
#include <functional>

#include <ostream>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "core/api/AccountSysAPI.h"
#include "platform/DispatchQueue.h"

using api::AccountSysAPI;

// Readable texts in failure messages.

namespace {

const QString kToken = QStringLiteral("alice-login-token");
constexpr qint64 kUserId = 7;

using apitest::bearer;
QJsonObject parse(const char* json) {
  return QJsonDocument::fromJson(json).object();
}

QVariantMap target(const char* type, qint64 id) {
  return {{"contactType", type}, {"targetId", id}};
}

class ContactCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kUserId, {{"phone", "+85512345678"}});
    emulator->addAccount("bob", "bob-token", 8);
  }
  static apitest::CallResult runStatus(const std::function<void(api::StatusCompletion)>& call, int timeoutMs = 15000) {
    apitest::Capture capture;
    call(capture.statusCompletion());
    EXPECT_TRUE(capture.wait(timeoutMs));
    return capture.result();
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

// Every data call of the area: what the service sees, and a reply it accepted.
TEST_F(ContactCallsTest, EveryCallSendsWhatTheServiceExpects) {
  emulator->control("contacts.setBot", {{"name", "@shop"}, {"accountId", 55}, {"keyVer", 2}, {"displayName", "Shop"}});
  struct Row {
    const char* name;
    std::function<void(api::DataCompletion)> call;
    QString method;
    QString rawPath;
    QJsonObject query;    // the decoded query, exactly
    QJsonObject headers;  // extra headers
    QJsonValue json;      // the exact JSON body, or null
    QJsonValue form;      // the exact form body, or null
  };
  const std::vector<Row> rows = {
      {"search by phone",
       [&](auto c) { api_.searchUserWithUserName("alice", 1, "+85512345678", kToken, QString(), QString(), c); },
       "GET",
       "/api/v4/contact/search",
       {{"type", "phone"}, {"key", "+85512345678"}},
       {{"x-username", "alice"}},
       QJsonValue::Null,
       QJsonValue::Null},
      {"search by name with captcha answer",
       [&](auto c) { api_.searchUserWithUserName("alice", 3, "bob", kToken, "cid", "ccode", c); },
       "GET",
       "/api/v4/contact/search",
       {{"type", "username"}, {"key", "bob"}, {"captchaId", "cid"}, {"captchaCode", "ccode"}},
       {{"x-username", "alice"}},
       QJsonValue::Null,
       QJsonValue::Null},
      {"add friends",
       [&](auto c) {
         api_.addContact("7", {"@shop", "Bob", "@@two"}, 1, kToken, c);
       },
       "POST",
       "/brisvane/user/7/friend",
       {},
       {},
       parse(R"({"targets":[{"userName":"shop"},{"userName":"Bob"},{"userName":"@two"}],"type":1})"),
       QJsonValue::Null},
      {"invite for a suggestion",
       [&](auto c) { api_.addContactByReason("alice", "bob", kToken, 9, QString(), QString(), QString(), c); },
       "POST",
       "/api/v4/contact/invite",
       {},
       {{"x-username", "alice"}},
       parse(R"({"targetName":"bob","from":"suggestfriend"})"),
       QJsonValue::Null},
      {"invite with captcha answers",
       [&](auto c) { api_.addContactByReason("alice", "bob", kToken, 11, "cid", "ccode", "htoken", c); },
       "POST",
       "/api/v4/contact/invite",
       {},
       {{"x-username", "alice"}},
       parse(R"({"targetName":"bob","captchaId":"cid","captchaCode":"ccode","hCaptchaResponse":"htoken"})"),
       QJsonValue::Null},
      {"remove person",
       [&](auto c) { api_.removeContact("bob", "alice", kToken, c); },
       "DELETE",
       "/api/v4/contact/person",
       {{"targetName", "bob"}},
       {{"x-username", "alice"}},
       QJsonValue::Null,
       QJsonValue::Null},
      {"remove bot",
       [&](auto c) { api_.removeBot("@shop", "alice", kToken, c); },
       "DELETE",
       "/api/v4/contact/bot",
       {{"targetName", "@shop"}},
       {{"x-username", "alice"}},
       QJsonValue::Null,
       QJsonValue::Null},
      {"delete friend",
       [&](auto c) { api_.deleteContact("7", "@shop", 0, kToken, c); },
       "DELETE",
       "/brisvane/user/7/friend",
       {{"targetName", "shop"}, {"type", "0"}},
       {},
       QJsonValue::Null,
       QJsonValue::Null},
      {"block",
       [&](auto c) {
         api_.blockContacts({target("person", 8), target("bot", 55)}, kUserId, kToken, c);
       },
       "PUT",
       "/brisvane/v1/user/7/contact/block",
       {},
       {},
       parse(R"({"targets":[{"contactType":"person","targetId":8,"isBlock":1},)"
             R"({"contactType":"bot","targetId":55,"isBlock":1}]})"),
       QJsonValue::Null},
      {"unblock",
       [&](auto c) { api_.unBlockContacts({target("chatroom", 3)}, kUserId, kToken, c); },
       "PUT",
       "/brisvane/v1/user/7/contact/block",
       {},
       {},
       parse(R"({"targets":[{"contactType":"chatroom","targetId":3,"isBlock":0}]})"),
       QJsonValue::Null},
      {"favourite",
       [&](auto c) { api_.changeFavoriteContacts({target("secretbase", 7)}, true, kUserId, kToken, c); },
       "PUT",
       "/brisvane/v1/user/7/contact/favorite",
       {},
       {},
       parse(R"({"targets":[{"contactType":"secretbase","targetId":7,"isFavorite":true}]})"),
       QJsonValue::Null},
      {"person setting",
       [&](auto c) {
         api_.editContactPersonSetting("alice", kToken, "bob", "Bobby", QString(), true, std::nullopt, false, c);
       },
       "PUT",
       "/brisvane/v2/user/contact/person/setting",
       {},
       {},
       QJsonValue::Null,
       QJsonObject{{"token", kToken},
                   {"user_name", "alice"},
                   {"targetName", "bob"},
                   {"displayName", "Bobby"},
                   {"mute", "1"},
                   {"favorite", "0"}}},
      {"profile",
       [&](auto c) { api_.updateUserProfileUserID(kUserId, kToken, "Al", QString(), c); },
       "PUT",
       "/brisvane/user/7/profile",
       {},
       {},
       parse(R"({"nickname":"Al"})"),
       QJsonValue::Null},
      {"profile with colour",
       [&](auto c) { api_.updateUserProfileUserID(kUserId, kToken, QString(), "bio", "https://x.y", 3, c); },
       "PUT",
       "/brisvane/user/7/profile",
       {},
       {},
       parse(R"({"bio":"bio","website":"https://x.y","textBubbleColor":3})"),
       QJsonValue::Null},
      {"bot by name",
       [&](auto c) { api_.getBusinessAccountInfoWithLoginAccountName("alice", kToken, "@shop", c); },
       "GET",
       "/user/alice/shop/get_info/",
       {},
       {},
       QJsonValue::Null,
       QJsonValue::Null},
      {"bot by id",
       [&](auto c) { api_.getBusinessAccountInfoWithLoginAccountName("alice", kToken, 55, c); },
       "GET",
       "/user/alice/55/get_info_by_id/",
       {},
       {},
       QJsonValue::Null,
       QJsonValue::Null},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    emulator->clearRequests();
    const apitest::CallResult result = run(row.call);
    ASSERT_FALSE(result.error) << result.error->description().toStdString();
    EXPECT_EQ(result.data.object().value("status").toInt(), 1);
    const QJsonObject seen = emulator->lastRequest(row.rawPath);
    EXPECT_EQ(seen.value("method").toString(), row.method);
    EXPECT_EQ(seen.value("rawPath").toString(), row.rawPath);
    EXPECT_EQ(seen.value("query").toObject(), row.query);
    const QJsonObject headers = seen.value("headers").toObject();
    EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
    for (auto it = row.headers.begin(); it != row.headers.end(); ++it)
      EXPECT_EQ(headers.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(seen.value("json"), row.json);
    EXPECT_EQ(seen.value("form"), row.form);
    if (row.json.isNull() && row.form.isNull()) {
      EXPECT_EQ(seen.value("body").toString(), "");
    }
  }

  // The service's state after the rows: the block flags as numbers, the setting's flags.
  const QJsonObject state = emulator->control("contacts.state").toObject();
  EXPECT_EQ(state.value("blocks").toObject().value("alice").toObject(),
            parse(R"({"person#8":1,"bot#55":1,"chatroom#3":0})"));
  EXPECT_EQ(state.value("settings").toObject().value("alice").toObject().value("bob").toObject(),
            parse(R"({"displayName":"Bobby","mute":true,"favorite":false})"));
}

// The signed removals carry a fresh nonce each time, which the service verifies.
TEST_F(ContactCallsTest, RemovalsAreSignedForTheAccount) {
  run([&](auto c) { api_.removeContact("bob", "alice", kToken, c); });
  run([&](auto c) { api_.removeContact("bob", "alice", kToken, c); });
  const QJsonArray seen = emulator->requests("/api/v4/contact/person");
  ASSERT_EQ(seen.size(), 2);
  const QJsonObject first = seen.at(0).toObject().value("headers").toObject();
  const QJsonObject second = seen.at(1).toObject().value("headers").toObject();
  EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(first.value("x-signature").toString()).hasMatch());
  EXPECT_NE(first.value("x-nonce"), second.value("x-nonce"));
  EXPECT_NE(first.value("x-signature"), second.value("x-signature"));

  // Signed for alice with bob's token: refused.
  const apitest::CallResult refused = run([&](auto c) { api_.removeBot("@shop", "alice", "bob-token", c); });
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, 401);
}

TEST_F(ContactCallsTest, ContactListCarriesTheDeviceTimeAndAccountHeader) {
  emulator->control("contacts.setList",
                    {{"account", "alice"}, {"contacts", QJsonArray{QJsonObject{{"name", "bob"}, {"status", 1}}}}});
  const double before = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  const apitest::CallResult result =
      run([&](auto c) { api_.getUserContactsFromServerAccountName("alice", kToken, c); });
  const double after = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("contacts").toArray().at(0).toObject().value("name"), "bob");
  const QJsonObject seen = emulator->lastRequest("/brisvane/v2/user/contact");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("rawPath").toString(), "/brisvane/v2/user/contact");
  EXPECT_EQ(seen.value("body").toString(), "");
  EXPECT_EQ(seen.value("headers").toObject().value("user_name").toString(), "alice");
  const double stamp = seen.value("query").toObject().value("timestamp").toString().toDouble();
  EXPECT_GE(stamp, before - 0.001);
  EXPECT_LE(stamp, after + 0.001);

  // Another account's list cannot be had with alice's token.
  const apitest::CallResult other = run([&](auto c) { api_.getUserContactsFromServerAccountName("bob", kToken, c); });
  ASSERT_TRUE(other.error);
  EXPECT_EQ(other.error->code, 401);
}

TEST_F(ContactCallsTest, InvitationSourcesAndSearchTypes) {
  const QStringList froms = {"qrcode", "searchphone", "searchid", "contactinfo",   "groupmember",
                             "nearby", "searchmail",  "chatroom", "suggestfriend", "moment"};
  for (int reason = 1; reason <= 10; ++reason) EXPECT_EQ(AccountSysAPI::getReasonFrom(reason), froms.at(reason - 1));
  EXPECT_TRUE(AccountSysAPI::getReasonFrom(0).isNull());
  EXPECT_TRUE(AccountSysAPI::getReasonFrom(11).isNull());

  // Type 2 searches names too; type 4 sends no type at all, and the service refuses it.
  apitest::CallResult found = run([&](auto c) { api_.searchUserWithUserName("alice", 2, "BOB", kToken, {}, {}, c); });
  EXPECT_EQ(found.data.object().value("data").toObject().value("userName"), "bob");
  EXPECT_EQ(emulator->lastRequest("/api/v4/contact/search").value("query").toObject().value("type"), "username");
  found = run([&](auto c) { api_.searchUserWithUserName("alice", 4, "bob", kToken, {}, {}, c); });
  EXPECT_EQ(emulator->lastRequest("/api/v4/contact/search").value("query").toObject(), parse(R"({"key":"bob"})"));
  EXPECT_EQ(found.data.object().value("status").toInt(), 0);
}

TEST_F(ContactCallsTest, SearchDeliversOnTheMainQueueOtherCallsDoNot) {
  apitest::CallResult result = run([&](auto c) { api_.searchUserWithUserName("alice", 2, "bob", kToken, {}, {}, c); });
  EXPECT_EQ(result.threadLabel, platform::DispatchQueue::main()->label());
  // Also its failures.
  result = run([&](auto c) { api_.searchUserWithUserName("alice", 2, "bob", "wrong", {}, {}, c); });
  EXPECT_EQ(result.error->code, 401);
  EXPECT_EQ(result.threadLabel, platform::DispatchQueue::main()->label());

  result = run([&](auto c) { api_.getBusinessAccountInfoWithLoginAccountName("alice", kToken, "@shop", c); });
  EXPECT_NE(result.threadLabel, platform::DispatchQueue::main()->label());
}

TEST_F(ContactCallsTest, MissingArgumentsSendNothingAndNeverComplete) {
  apitest::Capture capture;
  api_.removeContact("bob", "alice", QString(), capture.completion());
  api_.removeContact(QString(), "alice", kToken, capture.completion());
  api_.removeBot("@shop", QString(), kToken, capture.completion());
  api_.blockContacts({}, kUserId, kToken, capture.completion());
  api_.blockContacts({target("person", 8)}, std::nullopt, kToken, capture.completion());
  api_.unBlockContacts({target("person", 8)}, kUserId, "", capture.completion());
  api_.changeFavoriteContacts({target("person", 8)}, std::nullopt, kUserId, kToken, capture.completion());
  api_.changeFavoriteContacts({target("person", 8)}, true, std::nullopt, kToken, capture.completion());
  api_.getBusinessAccountInfoWithLoginAccountName("alice", kToken, "@", capture.completion());
  api_.getBusinessAccountInfoWithLoginAccountName("alice", kToken, "", capture.completion());
  // One call that does go out marks the end: everything before it would have been recorded first.
  apitest::Capture last;
  api_.unBlockContacts({target("person", 8)}, kUserId, kToken, last.completion());
  ASSERT_TRUE(last.wait());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(capture.count(), 0);
  EXPECT_EQ(emulator->requests("/api/").size() + emulator->requests("/brisvane/").size() +
                emulator->requests("/user/").size(),
            1);
}

// Names with "/", "?", "#", "&" and spaces stay one path segment or one query value.
TEST_F(ContactCallsTest, OutsideValuesArriveIntact) {
  const QString odd = QStringLiteral("a/b?c#d&e f");
  emulator->control("contacts.setBot", {{"name", odd}, {"accountId", 56}, {"keyVer", 1}, {"displayName", "Odd"}});
  const apitest::CallResult bot =
      run([&](auto c) { api_.getBusinessAccountInfoWithLoginAccountName("alice", kToken, "@" + odd, c); });
  ASSERT_FALSE(bot.error);
  EXPECT_EQ(bot.data.object().value("accountId").toInt(), 56);
  EXPECT_EQ(emulator->lastRequest("/user/alice/").value("path").toString(), "/user/alice/" + odd + "/get_info/");

  run([&](auto c) { api_.deleteContact("7", "@" + odd + "&type=9", 1, kToken, c); });
  EXPECT_EQ(emulator->lastRequest("/brisvane/user/7/friend").value("query").toObject(),
            (QJsonObject{{"targetName", odd + "&type=9"}, {"type", "1"}}));

  run([&](auto c) { api_.removeContact(odd, "alice", kToken, c); });
  EXPECT_EQ(emulator->lastRequest("/api/v4/contact/person").value("query").toObject().value("targetName").toString(),
            odd);

  const QString oddAccount = QStringLiteral("x/../y?z");
  emulator->addAccount(oddAccount, "odd-token", 9);
  const apitest::CallResult added = run([&](auto c) { api_.addContact(oddAccount, {"bob"}, 1, "odd-token", c); });
  ASSERT_FALSE(added.error) << added.error->description().toStdString();
  EXPECT_EQ(emulator->lastRequest("/brisvane/user/").value("path").toString(),
            "/brisvane/user/" + oddAccount + "/friend");
}

TEST_F(ContactCallsTest, AddressBookCallsReportStatusAndReply) {
  apitest::CallResult result = runStatus(
      [&](auto c) { api_.uploadUserContact(QStringLiteral(R"([{"phone":"+85512345678"}])"), "alice", kToken, c); });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.reply.toObject().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest("/AccountSystem/");
  EXPECT_EQ(seen.value("rawPath").toString(), "/AccountSystem/dunmar/user_service/upload_user_contact");
  EXPECT_EQ(seen.value("form").toObject(),
            (QJsonObject{{"token", kToken}, {"user_name", "alice"}, {"contacts", R"([{"phone":"+85512345678"}])"}}));
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), bearer(kToken));

  result = runStatus([&](auto c) {
    api_.syncPhoneContact(QVariantList{QVariantMap{{"phone", "+85512345678"}}}, "alice", kToken, c);
  });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.reply.toObject().value("matched").toArray().size(), 1);
  seen = emulator->lastRequest("/brisvane/user/address-book");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/brisvane/user/address-book/sync");
  EXPECT_EQ(seen.value("json").toObject(), parse(R"({"contacts":[{"phone":"+85512345678"}]})"));
  EXPECT_EQ(seen.value("headers").toObject().value("user_name").toString(), "alice");

  result = runStatus([&](auto c) { api_.contactNotRecommend(true, "alice", kToken, c); });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(emulator->lastRequest("/AccountSystem/dunmar/user_service/contact_not_recommend").value("form").toObject(),
            (QJsonObject{{"token", kToken}, {"user_name", "alice"}, {"recommend_contact", "1"}}));

  result = runStatus([&](auto c) { api_.recommendContactUserName("alice", kToken, c); });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.reply.toObject().value("contacts").toArray().size(), 0);  // alice asked for none above
  EXPECT_EQ(emulator->lastRequest("/AccountSystem/dunmar/user_service/recommend_contact").value("form").toObject(),
            (QJsonObject{{"token", kToken}, {"user_name", "alice"}}));

  // A service error gives its status; a failed request its error code and the error body.
  emulator->respond({{"path", "/AccountSystem/dunmar/user_service/recommend_contact"},
                     {"json", QJsonObject{{"status", 4}, {"message", "later"}}}});
  result = runStatus([&](auto c) { api_.recommendContactUserName("alice", kToken, c); });
  EXPECT_EQ(result.status, 4);
  result = runStatus([&](auto c) { api_.recommendContactUserName("alice", "wrong", c); });
  EXPECT_EQ(result.status, 401);
  EXPECT_EQ(result.reply.toObject().value("status").toInt(), 0);
  emulator->respond(
      {{"path", "/brisvane/user/address-book/sync"}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  result = runStatus([&](auto c) { api_.syncPhoneContact(QVariantList{}, "alice", kToken, c); });
  EXPECT_EQ(result.status, 503);
}

TEST_F(ContactCallsTest, FailuresReachTheCompletionUnchanged) {
  // A service error (status != 1) is a reply like any other.
  emulator->respond(
      {{"path", "/api/v4/contact/invite"}, {"json", QJsonObject{{"status", 21}, {"message", "captcha"}}}});
  apitest::CallResult result = run([&](auto c) { api_.addContactByReason("alice", "bob", kToken, 2, {}, {}, {}, c); });
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 21);

  // The service's 404 with its body; a server failure.
  emulator->respond({{"prefix", "/user/alice/"}, {"status", 404}, {"json", QJsonObject{{"status", 0}}}});
  result = run([&](auto c) { api_.getBusinessAccountInfoWithLoginAccountName("alice", kToken, "@shop", c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->domain, api::kHttpResponseStatusCodeError);
  EXPECT_EQ(result.error->code, 404);
  EXPECT_EQ(result.data.object().value("status").toInt(), 0);
  emulator->respond({{"prefix", "/brisvane/v1/user/7/contact/favorite"}, {"status", 500}, {"body", "oops"}});
  result = run([&](auto c) { api_.changeFavoriteContacts({target("person", 8)}, false, kUserId, kToken, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 500);
  EXPECT_TRUE(result.data.isNone());

  // No reply within the transport's 10 s.
  emulator->respond({{"path", "/brisvane/user/7/profile"}, {"delayMs", 12000}, {"json", QJsonObject{{"status", 1}}}});
  result = run([&](auto c) { api_.updateUserProfileUserID(kUserId, kToken, "late", QString(), c); }, 20000);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, platform::urlerror::kTimedOut);
}

}  // namespace
