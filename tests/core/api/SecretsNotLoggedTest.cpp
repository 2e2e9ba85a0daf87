// Requests and replies carrying passwords, tokens, keys, codes, captcha answers, archives,
// signatures and JWTs are logged at debug level; none of those values may reach the log files,
// while the calls themselves are logged.
#include <QDir>
#include <QFile>

#include "ApiTestSupport.h"
#include "TestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/api/LogMask.h"
#include "core/foundation/DNMRLogManager.h"

namespace {

TEST(LogMaskTest, SecretFieldsAreMaskedAtAnyDepthAndInEveryBodyForm) {
  const QJsonObject reply{{"status", 1},
                          {"data", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhbGljZSJ9.c2lnbmF0dXJlLXZhbHVl"},
                          {"user", QJsonObject{{"name", "alice"}, {"loginToken", "tok-1"}}},
                          {"keys", QJsonArray{QJsonObject{{"privateKey", "pk-1"}}}}};
  const QString masked = api::logmask::json(reply);
  EXPECT_TRUE(masked.contains("alice"));
  for (const char* secret : {"eyJhbGciOiJIUzI1NiJ9", "tok-1", "pk-1"}) EXPECT_FALSE(masked.contains(secret)) << secret;

  const QString form = api::logmask::body("user_name=alice&code=123456&phone=5", api::kContentForm);
  EXPECT_TRUE(form.contains("user_name=alice"));
  EXPECT_FALSE(form.contains("123456"));
  EXPECT_EQ(api::logmask::body(QByteArray("\x01\x02secret", 8), api::kContentJson), "<8 bytes>");

  const QString headers = api::logmask::headers(
      {{"Authorization", "Bearer abc"}, {"x-signature", "f00d"}, {"x-nonce", "n1"}, {"language", "en"}});
  EXPECT_FALSE(headers.contains("abc"));
  EXPECT_FALSE(headers.contains("f00d"));
  EXPECT_TRUE(headers.contains("language: en"));
  EXPECT_FALSE(api::logmask::url("https://h/p?ticketId=T-9&x=1").contains("T-9"));
}

class SecretsNotLoggedTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    folder_ = testsupport::freshDir(QStringLiteral("api-logs"));
    manager_ = DNMRLogManager::create(folder_);
    ASSERT_TRUE(manager_);
  }
  void TearDown() override {
    manager_.reset();
    apitest::EmulatorTest::TearDown();
  }
  QByteArray writtenLog() {
    EXPECT_TRUE(manager_->fileLogger()->waitUntilWritten(std::chrono::seconds(10)));
    return testsupport::allLogBytes(folder_);
  }
  void call(const api::CallRequest& request) {
    apitest::Capture capture;
    api::AccountSysAPI::send(request, capture.completion());
    ASSERT_TRUE(capture.wait());
  }

  QString folder_;
  std::shared_ptr<DNMRLogManager> manager_;
};

TEST_F(SecretsNotLoggedTest, CallsAreLoggedWithoutTheirSecrets) {
  const QString jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJib2IiLCJ4IjoxfQ.SECRETjwtSIGNATUREvalue123";
  const QStringList secrets = {"S3cret-Passw0rd", "login-token-77", "ECDH-PRIVATE-KEY-X", "VERIFY-CODE-4711",
                               "CAPTCHA-ANSWER-9", "ARCHIVE-BYTES-QQ", "REPLY-TOKEN-55",   "SECRETjwtSIGNATUREvalue123"};
  emulator->respond({{"path", "/t/login"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 1}, {"data", jwt}, {"refreshToken", "REPLY-TOKEN-55"}}}});
  api::CallRequest login;
  login.method = api::kHttpPost;
  login.path = "/t/login";
  login.params = QVariantMap{{"email", "bob@example.org"},
                             {"password", "S3cret-Passw0rd"},
                             {"privateKey", "ECDH-PRIVATE-KEY-X"},
                             {"captcha", "CAPTCHA-ANSWER-9"}};
  login.headers = api::AccountSysAPI::signedTokenHeaders("bob", "login-token-77");
  call(login);

  emulator->respond({{"path", "/t/verify"}, {"status", 400}, {"json", QJsonObject{{"status", 0}, {"code", "VERIFY-CODE-4711"}}}});
  api::CallRequest verify;
  verify.method = api::kHttpPost;
  verify.path = "/t/verify";
  verify.contentType = api::kContentForm;
  verify.params = QVariantMap{{"user_name", "bob"}, {"code", "VERIFY-CODE-4711"}, {"token", "login-token-77"}};
  verify.headers = api::AccountSysAPI::jwtHeaders(jwt);
  call(verify);

  emulator->respond({{"path", "/t/archive"}, {"status", 200}, {"json", QJsonObject{{"status", 1}}}});
  api::CallRequest archive;
  archive.method = api::kHttpPost;
  archive.path = "/t/archive";
  archive.contentType = api::kContentMultipart;
  archive.params = QVariantMap{{"archive", "ARCHIVE-BYTES-QQ"}, {"name", "sync"}};
  archive.headers = api::AccountSysAPI::tokenHeaders("login-token-77");
  call(archive);

  const QByteArray log = writtenLog();
  // The calls were logged at all (so the search below means something).
  for (const char* seen : {"/t/login", "/t/verify", "/t/archive", "bob@example.org"})
    EXPECT_TRUE(log.contains(seen)) << seen;
  for (const QString& secret : secrets) {
    EXPECT_FALSE(log.contains(secret.toUtf8())) << secret.toStdString();
    EXPECT_FALSE(log.contains(secret.toUtf8().toBase64())) << secret.toStdString() << " (Base64)";
  }
}

}  // namespace
