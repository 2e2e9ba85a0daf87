// Account, session and device calls against the service emulator: logins and the QR-code web
// login, logout and JWT refresh, the remote-clear check, remote control (over HTTPS and the web
// socket), phone binding with form bodies and status completions, the connectivity probes, and
// that none of the secrets these calls carry reaches the log.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "ForwardingTunnel.h"
#include "TestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/DomainConfig.h"
#include "core/api/HttpHelper.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/RollingFileSink.h"

using api::AccountSysAPI;

namespace {

const QString kToken = QStringLiteral("alice-login-token");
constexpr qint64 kUserId = 7;

QString base64(const QString& text) {
  return QString::fromLatin1(text.toUtf8().toBase64());
}

class AccountCallsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->addAccount("alice", kToken, kUserId,
                         {{"email", "alice@example.test"}, {"password", "pw-hash-1"}, {"phone", "+15550100"}});
  }
  static apitest::CallResult runStatus(const std::function<void(api::StatusCompletion)>& call, int timeoutMs = 15000) {
    apitest::Capture capture;
    call(capture.statusCompletion());
    EXPECT_TRUE(capture.wait(timeoutMs));
    return capture.result();
  }
  // Headers the call carries besides the defaults must not include an authorization.
  static void expectDefaultHeadersOnly(const QJsonObject& request) {
    const QJsonObject headers = request.value("headers").toObject();
    EXPECT_FALSE(headers.contains("authorization"));
    EXPECT_EQ(headers.value("device").toString(), "desktop");
    EXPECT_EQ(headers.value("device_model").toString(), "osx");
    EXPECT_TRUE(headers.contains("language"));
    EXPECT_TRUE(headers.contains("client_ver"));
  }

  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

TEST_F(AccountCallsTest, PasswordLoginIssuesAJwtThatRefreshes) {
  apitest::Capture capture;
  const std::shared_ptr<api::DataTask> task =
      api_.login_emailLogin("alice@example.test", "pw-hash-1", "dev-1", "Alice's Mac", capture.completion());
  ASSERT_TRUE(task);
  ASSERT_TRUE(capture.wait());
  apitest::CallResult result = capture.result();
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  const QString jwt = result.data.object().value("data").toString();
  EXPECT_EQ(jwt.count('.'), 2);
  QJsonObject seen = emulator->lastRequest("/web/login/password");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  expectDefaultHeadersOnly(seen);
  EXPECT_EQ(
      seen.value("json").toObject(),
      QJsonDocument::fromJson(
          R"({"deviceId":"dev-1","deviceName":"Alice's Mac","email":"alice@example.test","password":"pw-hash-1"})")
          .object());

  // A wrong password is a service answer, not an error.
  result = run([&](auto c) { api_.login_emailLogin("alice@example.test", "wrong", "dev-1", "Mac", c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 3);
  EXPECT_FALSE(result.data.object().contains("data"));

  // The JWT authorizes its refresh for the same user only.
  result = run([&](auto c) { api_.refreshJWTToken(jwt, "dev-1", kUserId, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  seen = emulator->lastRequest("/web/7/token/refreshing");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), "Bearer " + jwt);
  EXPECT_EQ(seen.value("headers").toObject().value("device").toString(), "desktop");
  EXPECT_EQ(seen.value("json").toObject(), QJsonObject({{"deviceId", "dev-1"}}));
  result = run([&](auto c) { api_.refreshJWTToken(jwt, "dev-1", 8, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
  result = run([&](auto c) { api_.refreshJWTToken(jwt + "x", "dev-1", kUserId, c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
}

TEST_F(AccountCallsTest, WebLoginTicketIsPolledUntilTheCodeIsScanned) {
  apitest::CallResult result = run([&](auto c) { api_.getWebLoginDeviceIDWithCompletion(c); });
  ASSERT_FALSE(result.error);
  // The service answers a number; the client keeps and sends on its text.
  const QString deviceId = QString::number(result.data.object().value("deviceId").toInteger());
  ASSERT_GT(deviceId.toLongLong(), 0);
  QJsonObject seen = emulator->lastRequest("/web/deviceId");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  expectDefaultHeadersOnly(seen);

  result = run([&](auto c) { api_.getWebLoginTicket(deviceId, c); });
  ASSERT_FALSE(result.error);
  const QString ticketId = result.data.object().value("ticketId").toString();
  ASSERT_FALSE(ticketId.isEmpty());
  seen = emulator->lastRequest("/web/ticket/login");
  expectDefaultHeadersOnly(seen);
  EXPECT_EQ(seen.value("json").toObject(), QJsonObject({{"deviceId", deviceId}}));

  // Not scanned yet.
  result = run([&](auto c) { api_.webCheckLogin(deviceId, ticketId, "Mac", c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 0);
  seen = emulator->lastRequest("/web/login");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("rawPath").toString(), "/web/login");
  EXPECT_EQ(seen.value("query").toObject().value("ticketId").toString(), ticketId);
  EXPECT_EQ(seen.value("json").toObject(), QJsonObject({{"deviceId", deviceId}, {"deviceName", "Mac"}}));
  expectDefaultHeadersOnly(seen);

  // Another device polling the ticket gets nothing.
  result = run([&](auto c) { api_.webCheckLogin("other-device", ticketId, "Mac", c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);

  emulator->control("account.scanTicket", {{"ticketId", ticketId}, {"name", "alice"}});
  result = run([&](auto c) { api_.webCheckLogin(deviceId, ticketId, "Mac", c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  EXPECT_EQ(result.data.object().value("data").toString().count('.'), 2);

  // A ticket id is one query value, whatever it holds.
  const QString odd = QStringLiteral("t/1?x=2#y&z 3");
  result = run([&](auto c) { api_.webCheckLogin(deviceId, odd, "Mac", c); });
  seen = emulator->lastRequest("/web/login");
  EXPECT_EQ(seen.value("query").toObject().value("ticketId").toString(), odd);
  EXPECT_EQ(seen.value("query").toObject().keys(), QStringList{"ticketId"});
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 404);
}

TEST_F(AccountCallsTest, LogoutSendsTheIphoneDeviceAndTheGivenBearer) {
  apitest::CallResult result = run([&](auto c) { api_.logoutDeviceBase64Token(base64(kToken), "alice", "dev-1", c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  const QJsonObject seen = emulator->lastRequest("/web/logout/v1");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  const QJsonObject headers = seen.value("headers").toObject();
  EXPECT_EQ(headers.value("device").toString(), "iphone");
  EXPECT_FALSE(QJsonDocument(headers).toJson().contains("desktop"));
  EXPECT_EQ(headers.value("x-username").toString(), "alice");
  EXPECT_EQ(headers.value("authorization").toString(), "Bearer " + base64(kToken));
  EXPECT_EQ(headers.value("authorization").toString(), AccountSysAPI::tokenHeaders(kToken).value("Authorization"));
  EXPECT_EQ(headers.value("device_model").toString(), "osx");
  EXPECT_TRUE(headers.contains("language"));
  EXPECT_EQ(seen.value("json").toObject(), QJsonObject({{"deviceId", "dev-1"}}));

  // The token of one account cannot log out another.
  result = run([&](auto c) { api_.logoutDeviceBase64Token(base64(kToken), "bob", "dev-1", c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
}

TEST_F(AccountCallsTest, ClearCheckNamesUserAndDevice) {
  const QString device = QStringLiteral("dev/1?#& x");
  apitest::CallResult result = run([&](auto c) { api_.checkWebLoginDeviceIsClearDeviceId(device, kUserId, c); });
  ASSERT_FALSE(result.error);
  EXPECT_FALSE(result.data.object().value("isClear").toBool());
  const QJsonObject seen = emulator->lastRequest("/web/7/");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("path").toString(), "/web/7/" + device + "/clear");
  expectDefaultHeadersOnly(seen);

  emulator->control("account.clearDevice", {{"userId", "7"}, {"deviceId", device}});
  result = run([&](auto c) { api_.checkWebLoginDeviceIsClearDeviceId(device, kUserId, c); });
  EXPECT_TRUE(result.data.object().value("isClear").toBool());
}

TEST_F(AccountCallsTest, RemoteControlTravelsOverHttpsAndThroughTheSocket) {
  emulator->control("account.addRemoteControl", {{"name", "alice"}, {"type", "logout"}});
  emulator->control("account.addRemoteControl", {{"name", "alice"}, {"type", "clear"}});
  apitest::CallResult result = run([&](auto c) { api_.getPersonalRemoteControl("alice", kToken, "1", c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("lastId").toInt(), 2);
  EXPECT_EQ(result.data.object().value("remote_controls").toArray().size(), 1);
  QJsonObject seen = emulator->lastRequest("/brisvane/remoteControl/personal");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("rawQuery").toString(), "id=1&user=alice");
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), "Bearer " + base64(kToken));

  auto tunnel = std::make_shared<apitest::ForwardingTunnel>("alice");
  useTunnel(tunnel);
  result = run([&](auto c) { api_.getPersonalRemoteControl("alice", kToken, "0", c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("remote_controls").toArray().size(), 2);
  ASSERT_EQ(tunnel->calls().size(), 1u);
  EXPECT_EQ(tunnel->calls()[0].path, "/brisvane/remoteControl/personal?id=0&user=alice");
  EXPECT_EQ(tunnel->calls()[0].method, api::kHttpGet);
  seen = emulator->lastRequest("/brisvane/remoteControl/personal");
  EXPECT_EQ(seen.value("headers").toObject().value("user_name").toString(), "alice");

  // Outside values stay query values.
  result = run([&](auto c) { api_.getPersonalRemoteControl("alice", kToken, "0&user=bob", c); });
  seen = emulator->lastRequest("/brisvane/remoteControl/personal");
  EXPECT_EQ(seen.value("query").toObject().value("id").toString(), "0&user=bob");
  EXPECT_EQ(seen.value("query").toObject().value("user").toString(), "alice");
}

TEST_F(AccountCallsTest, PhoneBindingSendsFormsAndReportsStatuses) {
  const QString formType = QStringLiteral("application/x-www-form-urlencoded; charset=utf-8");
  apitest::CallResult result = run([&](auto c) { api_.getBindingPhoneWithAccountName("alice", kToken, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  EXPECT_EQ(result.data.object().value("phone").toString(), "+15550100");
  EXPECT_TRUE(result.data.object().contains("recommend_contact"));
  QJsonObject seen = emulator->lastRequest("/AccountSystem/dunmar/user_service/get_binding_phone");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("headers").toObject().value("content-type").toString(), formType);
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), "Bearer " + base64(kToken));
  EXPECT_EQ(seen.value("form").toObject(), QJsonObject({{"token", kToken}, {"user_name", "alice"}}));

  result = runStatus([&](auto c) { api_.phoneBinding("+15550199", "alice", kToken, c); });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.reply.toObject().value("status").toInt(), 1);
  seen = emulator->lastRequest("/AccountSystem/dunmar/user_service/phone_binding");
  EXPECT_EQ(seen.value("headers").toObject().value("content-type").toString(), formType);
  EXPECT_EQ(seen.value("form").toObject(),
            QJsonObject({{"token", kToken}, {"user_name", "alice"}, {"phone", "+15550199"}}));
  const QString code = emulator->control("account.phoneCode", {{"name", "alice"}}).toObject().value("code").toString();
  ASSERT_EQ(code.size(), 6);

  // A wrong code: the service's status, with its reply.
  result = runStatus([&](auto c) { api_.phoneVerify("000000", "+15550199", "alice", kToken, c); });
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.reply.toObject().value("message").toString(), "wrong code");
  result = runStatus([&](auto c) { api_.phoneVerify(code, "+15550199", "alice", kToken, c); });
  EXPECT_EQ(result.status, 1);
  seen = emulator->lastRequest("/AccountSystem/dunmar/user_service/phone_verify");
  EXPECT_EQ(seen.value("form").toObject(),
            QJsonObject({{"token", kToken}, {"user_name", "alice"}, {"phone", "+15550199"}, {"code", code}}));
  result = run([&](auto c) { api_.getBindingPhoneWithAccountName("alice", kToken, c); });
  EXPECT_EQ(result.data.object().value("phone").toString(), "+15550199");

  result = runStatus([&](auto c) { api_.phoneBindingCancelUserName("alice", kToken, c); });
  EXPECT_EQ(result.status, 1);
  seen = emulator->lastRequest("/AccountSystem/dunmar/user_service/phone_binding_cancel");
  EXPECT_EQ(seen.value("form").toObject(), QJsonObject({{"token", kToken}, {"user_name", "alice"}}));

  // An HTTP failure: its status code, and the error body as reply.
  result = runStatus([&](auto c) { api_.phoneBindingCancelUserName("bob", kToken, c); });
  EXPECT_EQ(result.status, 401);
  EXPECT_EQ(result.reply.toObject().value("status").toInt(), 0);
}

TEST_F(AccountCallsTest, PhoneBindingTimeOutReportsMinus1001WithoutReply) {
  emulator->respond({{"path", "/AccountSystem/dunmar/user_service/phone_binding"},
                     {"delayMs", 12000},
                     {"json", QJsonObject{{"status", 1}}}});
  const apitest::CallResult result =
      runStatus([&](auto c) { api_.phoneBinding("+15550199", "alice", kToken, c); }, 20000);
  EXPECT_EQ(result.status, platform::urlerror::kTimedOut);
  EXPECT_TRUE(result.reply.isUndefined() || result.reply.isNull());
}

TEST_F(AccountCallsTest, PhoneFormatCheckSendsThePhoneOnlyWhenItIsAText) {
  apitest::CallResult result = run([&](auto c) { api_.checkPhoneFormate(QStringLiteral("+15550100"), c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value("status").toInt(), 1);
  QJsonObject seen = emulator->lastRequest("/AccountSystem/dunmar/user_service/phone/valid");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  expectDefaultHeadersOnly(seen);
  EXPECT_EQ(seen.value("json").toObject(), QJsonObject({{"phone", "+15550100"}}));

  result = run([&](auto c) { api_.checkPhoneFormate(15550100, c); });
  EXPECT_EQ(result.data.object().value("status").toInt(), 701);
  seen = emulator->lastRequest("/AccountSystem/dunmar/user_service/phone/valid");
  EXPECT_TRUE(seen.value("json").toObject().isEmpty());
  EXPECT_FALSE(seen.value("body").toString().contains("1555"));
}

TEST_F(AccountCallsTest, RemoteCheckSendsItsParametersAsText) {
  const apitest::CallResult result = run([&](auto c) {
    api_.accountSysDummyTest(QVariantMap{{"a", "1 2"}, {"b", "x&y"}}, c);
  });
  ASSERT_FALSE(result.error);
  const QJsonObject seen = emulator->lastRequest("/AccountSystem/dunmar/user_service/remote_check");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("headers").toObject().value("content-type").toString(), "text/plain");
  expectDefaultHeadersOnly(seen);
  EXPECT_EQ(seen.value("form").toObject(), QJsonObject({{"a", "1 2"}, {"b", "x&y"}}));
}

class AccountProbeTest : public AccountCallsTest {
 protected:
  void SetUp() override {
    AccountCallsTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = testsupport::freshDir(QStringLiteral("probe-logs"));
    manager_ = DNMRLogManager::create(folder_);
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    manager_.reset();
    AccountCallsTest::TearDown();
  }
  // Waits until a line holding `text` was written.
  bool waitForLog(const QByteArray& text, int timeoutMs = 15000) {
    return testsupport::spinUntil(
        [&] {
          manager_->fileLogger()->waitUntilWritten(std::chrono::seconds(1));
          return testsupport::allLogBytes(folder_).contains(text);
        },
        timeoutMs);
  }
  QByteArray log() {
    EXPECT_TRUE(manager_->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
    return testsupport::allLogBytes(folder_);
  }

  QString folder_;
  std::shared_ptr<DNMRLogManager> manager_;
};

TEST_F(AccountProbeTest, VersionCheckCarriesTheDefaultHeadersAndOnlyLogs) {
  const QString before = api::DomainConfig::instance().accountSystemDomain();
  emulator->respond({{"path", "/AccountSystem/dunmar/version"}, {"status", 503}, {"json", QJsonObject{{"status", 0}}}});
  api_.testAccountSysCheckVersion();
  ASSERT_TRUE(emulator->waitForRequests("/AccountSystem/dunmar/version", 1));
  ASSERT_TRUE(waitForLog("testAccountSysCheckVersion statusCode:503 error:(null)"));
  const QJsonObject seen = emulator->lastRequest("/AccountSystem/dunmar/version");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  EXPECT_EQ(seen.value("host").toString(), before);
  const QJsonObject headers = seen.value("headers").toObject();
  for (const char* name : {"client_ver", "os_ver", "device_model", "device", "auth_ver", "language"})
    EXPECT_TRUE(headers.contains(name)) << name;
  EXPECT_FALSE(headers.contains("x-request-id"));
  EXPECT_FALSE(headers.contains("authorization"));
  // A probe never moves the API host, whatever it hears.
  EXPECT_EQ(api::DomainConfig::instance().accountSystemDomain(), before);

  api_.testAccountSysCheckVersion();
  ASSERT_TRUE(waitForLog("testAccountSysCheckVersion statusCode:200 error:(null)"));
}

TEST_F(AccountProbeTest, WebTestProbesEverySiteAndTheServiceAtOnce) {
  // One site that does not answer changes nothing for the others.
  QJsonArray sites;
  for (int i = 0; i < 7; ++i) sites.append(emulator->baseUrl(i % 3) + QStringLiteral("/probe/%1").arg(i));
  sites.append(
      QStringLiteral("https://%1:%2/probe/dead").arg(testsupport::ServiceEmulator::deadHost()).arg(emulator->port()));
  emulator->setDeployment({{"webTestSites", sites}});
  // Every site answers slowly: the requests must not wait for each other.
  emulator->respond({{"prefix", "/probe/"}, {"times", -1}, {"delayMs", 4000}, {"status", 404}, {"body", ""}});
  const QString before = api::DomainConfig::instance().accountSystemDomain();

  api_.webTest();
  ASSERT_TRUE(emulator->waitForRequests("/probe/", 7, 3500));
  ASSERT_TRUE(emulator->waitForRequests("/AccountSystem/dunmar/version", 1, 3500));
  const QJsonArray probes = emulator->requests("/probe/");
  for (const QJsonValue& probe : probes) {
    EXPECT_EQ(probe.toObject().value("method").toString(), "GET");
    EXPECT_FALSE(probe.toObject().value("headers").toObject().contains("language"));
  }
  ASSERT_TRUE(waitForLog("testAccountSysCheckVersion statusCode:200"));
  ASSERT_TRUE(waitForLog("probe/dead status:0"));
  EXPECT_EQ(api::DomainConfig::instance().accountSystemDomain(), before);
}

TEST_F(AccountProbeTest, SecretsOfTheCallsNeverReachTheLog) {
  emulator->addAccount("alice", kToken, kUserId, {{"email", "alice@example.test"}, {"password", "Pw-Secret-991"}});
  const QString jwt =
      run([&](auto c) { api_.login_emailLogin("alice@example.test", "Pw-Secret-991", "dev-1", "Mac", c); })
          .data.object()
          .value("data")
          .toString();
  ASSERT_FALSE(jwt.isEmpty());
  run([&](auto c) { api_.refreshJWTToken(jwt, "dev-1", kUserId, c); });
  run([&](auto c) { api_.logoutDeviceBase64Token(base64(kToken), "alice", "dev-1", c); });
  runStatus([&](auto c) { api_.phoneBinding("+15550199", "alice", kToken, c); });
  const QString code = emulator->control("account.phoneCode", {{"name", "alice"}}).toObject().value("code").toString();
  runStatus([&](auto c) { api_.phoneVerify(code, "+15550199", "alice", kToken, c); });
  run([&](auto c) { api_.getWebLoginTicket("dev-1", c); });

  const QByteArray written = log();
  EXPECT_TRUE(written.contains("/web/login/password"));
  EXPECT_TRUE(written.contains("phone_verify"));
  for (const QString& secret :
       {QStringLiteral("Pw-Secret-991"), kToken, base64(kToken), jwt, code, jwt.section('.', 2)}) {
    EXPECT_FALSE(written.contains(secret.toUtf8())) << secret.toStdString();
  }
}

}  // namespace
