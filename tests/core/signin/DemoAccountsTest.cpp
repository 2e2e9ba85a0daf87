// The emulator's demo accounts, signed in through the client's own service calls: the password
// step with its digest, the JWT claims, the accounts' keys and contacts, and the QR sign-in that
// the phone confirms, and the password sign-in's two-factor step with the demo code.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "ApiTestSupport.h"
#include "TestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/crypto/Digest.h"
#include "core/crypto/RsaCipher.h"
#include "core/database/DataBaseManager.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/signin/PasswordLoginModel.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"

namespace {

using apitest::CallResult;

// The "data" claims of a JWT the service returned (read unverified: it came over TLS from the
// service itself).
QJsonObject claimsOf(const QString& jwt) {
  const QStringList parts = jwt.split(QLatin1Char('.'));
  if (parts.size() != 3) return {};
  const QByteArray payload =
      QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  return QJsonDocument::fromJson(payload).object().value(QStringLiteral("data")).toObject();
}

class DemoAccountsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    // The emulator reads the flag at start; later emulators of this process start without it.
    qputenv("DNMR_EMULATOR_DEMO", "1");
    apitest::EmulatorTest::SetUp();
    qunsetenv("DNMR_EMULATOR_DEMO");
    if (HasFatalFailure()) return;
    for (const QJsonValue& value : emulator->control(QStringLiteral("signin.demoAccounts")).toArray())
      accounts.insert(value.toObject().value(QStringLiteral("name")).toString(), value.toObject());
    ASSERT_TRUE(accounts.contains(QStringLiteral("alice")) && accounts.contains(QStringLiteral("bob")));
  }

  CallResult passwordLogin(const QString& email, const QString& password) {
    return run([&](auto c) {
      api_.login_emailLogin(email, crypto::sha384(password), QStringLiteral("demo-device-1"), QStringLiteral("Mac"), c);
    });
  }

  QMap<QString, QJsonObject> accounts;
  api::AccountSysAPI& api_ = api::AccountSysAPI::instance();
};

TEST_F(DemoAccountsTest, PasswordSignInAnswersTheClaimsOfTheAccount) {
  const QJsonObject alice = accounts.value(QStringLiteral("alice"));
  const QString password = alice.value(QStringLiteral("password")).toString();
  ASSERT_FALSE(password.isEmpty());

  CallResult result = passwordLogin(QStringLiteral("alice@demo.test"), password);
  ASSERT_FALSE(result.error);
  ASSERT_EQ(result.data.object().value(QStringLiteral("status")).toInt(), 1);
  const QJsonObject claims = claimsOf(result.data.object().value(QStringLiteral("data")).toString());
  EXPECT_EQ(claims.value(QStringLiteral("userName")).toString(), QStringLiteral("alice"));
  EXPECT_EQ(claims.value(QStringLiteral("userId")).toInteger(), alice.value(QStringLiteral("userId")).toInteger());
  EXPECT_FALSE(claims.value(QStringLiteral("token")).toString().isEmpty());
  // Only the digest travels.
  const QJsonObject sent = emulator->lastRequest(QStringLiteral("/web/login/password")).value("json").toObject();
  EXPECT_EQ(sent.value(QStringLiteral("password")).toString(), crypto::sha384(password));

  // Wrong passwords and unknown addresses are service answers of their own.
  const struct {
    const char* email;
    QString password;
    int status;
  } refusals[] = {
      {"alice@demo.test", password + QStringLiteral("x"), 3},
      {"alice@demo.test", QString(), 3},
      {"nobody@demo.test", password, 2},
  };
  for (const auto& refusal : refusals) {
    result = passwordLogin(QString::fromLatin1(refusal.email), refusal.password);
    ASSERT_FALSE(result.error) << refusal.email;
    EXPECT_EQ(result.data.object().value(QStringLiteral("status")).toInt(), refusal.status) << refusal.email;
    EXPECT_FALSE(result.data.object().contains(QStringLiteral("data"))) << refusal.email;
  }
}

TEST_F(DemoAccountsTest, SignedInAccountSeesItsContactAndTheContactsKey) {
  const CallResult login =
      passwordLogin(QStringLiteral("alice@demo.test"), accounts.value("alice").value("password").toString());
  ASSERT_EQ(login.data.object().value(QStringLiteral("status")).toInt(), 1);
  const QJsonObject claims = claimsOf(login.data.object().value(QStringLiteral("data")).toString());
  const QString token = claims.value(QStringLiteral("token")).toString();
  const qint64 userId = claims.value(QStringLiteral("userId")).toInteger();

  CallResult result =
      run([&](auto c) { api_.getUserContactsFromServerAccountName(QStringLiteral("alice"), token, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  QStringList names;
  for (const QJsonValue& contact : result.data.object().value(QStringLiteral("contacts")).toArray())
    names << contact.toObject().value(QStringLiteral("name")).toString();
  EXPECT_EQ(names, (QStringList{QStringLiteral("bob"), QStringLiteral("carol")}));

  // Bob's default key is a public RSA key one can encrypt to.
  result = run([&](auto c) { api_.getDefaultKey(QStringLiteral("bob"), userId, token, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  ASSERT_EQ(result.data.object().value(QStringLiteral("status")).toInt(), 1);
  const QString defaultKey =
      result.data.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("defaultKey")).toString();
  EXPECT_TRUE(crypto::rsaEncrypt(defaultKey, QByteArrayLiteral("1234")).has_value());
}

TEST_F(DemoAccountsTest, QrSignInCompletesOnceThePhoneConfirms) {
  const QString device = QStringLiteral("demo-device-2");
  CallResult result = run([&](auto c) { api_.getWebLoginTicket(device, c); });
  ASSERT_FALSE(result.error);
  const QString ticketId = result.data.object().value(QStringLiteral("ticketId")).toString();
  ASSERT_FALSE(ticketId.isEmpty());

  result = run([&](auto c) { api_.webCheckLogin(device, ticketId, QStringLiteral("Mac"), c); });
  ASSERT_FALSE(result.error);
  EXPECT_EQ(result.data.object().value(QStringLiteral("status")).toInt(), 0);

  emulator->control(QStringLiteral("signin.confirmQr"), {{"ticketId", ticketId}, {"name", "bob"}});
  result = run([&](auto c) { api_.webCheckLogin(device, ticketId, QStringLiteral("Mac"), c); });
  ASSERT_FALSE(result.error);
  ASSERT_EQ(result.data.object().value(QStringLiteral("status")).toInt(), 1);
  const QJsonObject claims = claimsOf(result.data.object().value(QStringLiteral("data")).toString());
  EXPECT_EQ(claims.value(QStringLiteral("userName")).toString(), QStringLiteral("bob"));
  EXPECT_FALSE(claims.value(QStringLiteral("token")).toString().isEmpty());
  // The device that signed in is the account's device from now on.
  EXPECT_EQ(emulator->control(QStringLiteral("account"), {{"name", "bob"}}).toObject().value("uuid").toString(),
            device);

  // A confirmed ticket is spent.
  result = run([&](auto c) { api_.webCheckLogin(device, ticketId, QStringLiteral("Mac"), c); });
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 404);
}

// The sign-in window's way in: e-mail and password, then the code the phone shows, with this
// computer holding no keys of its own.
class DemoPasswordSignInTest : public DemoAccountsTest {
 protected:
  void SetUp() override {
    accounttest::freshStores();
    DemoAccountsTest::SetUp();
    if (HasFatalFailure()) return;
    removeAlicesDatabase();
    login().setInAppAccounts(std::nullopt);
    login().setLoginAccountName(QStringLiteral(""));
    login().setWebLoginDeviceId(QStringLiteral("9072"));
    model = PasswordLoginModel::create();
    model->errorAlert = [this](const QString& t) { events.push_back("error:" + t); };
    model->dataLoading = [this](bool on) { events.push_back(on ? "loading:on" : "loading:off"); };
    model->verifyCodeError = [this] { events.push_back("verifyCodeError"); };
    model->showVerify = [this] { events.push_back("showVerify"); };
    model->loginSuccess = [this] { events.push_back("loginSuccess"); };
  }
  void TearDown() override {
    model.reset();
    login().disconnectServer();
    testsupport::spinUntil([&] { return !login().checkingSyncKey(); });
    login().setLoginAccountName(QStringLiteral(""));
    login().setInAppAccounts(std::nullopt);
    DemoAccountsTest::TearDown();
    DataBaseManager::instance().resetForTesting();
    // Its key goes with this test's keychain: a later test of alice could not open it.
    removeAlicesDatabase();
    prefs().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  static LoginManager& login() { return LoginManager::instance(); }
  static AccountPreferenceManager& prefs() { return AccountPreferenceManager::instance(); }
  static void removeAlicesDatabase() { accounttest::removeDatabaseOf(QStringLiteral("alice")); }
  // Runs the main queue until a step has settled: its final event came and loading is off.
  bool settle(const QString& finalEvent) {
    return testsupport::spinUntil(
        [&] { return events.contains(finalEvent) && !events.isEmpty() && events.last() == "loading:off"; }, 15000);
  }

  std::shared_ptr<PasswordLoginModel> model;
  QStringList events;
};

TEST_F(DemoPasswordSignInTest, DemoCodeOpensTheDepositedArchiveAndAlicesKeysArrive) {
  const QJsonObject alice = accounts.value(QStringLiteral("alice"));
  const QString code = alice.value(QStringLiteral("code")).toString();
  ASSERT_EQ(code.size(), 6);
  ASSERT_TRUE(std::all_of(code.begin(), code.end(), [](QChar c) { return c.isDigit(); }));

  model->doLogin(QStringLiteral("alice@demo.test"), alice.value(QStringLiteral("password")).toString());
  ASSERT_TRUE(settle("showVerify"));

  // A mistyped code opens nothing, and the archive stays on the service for the next try.
  events.clear();
  const QString wrong = code == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
  model->doCheckVerifyCode(wrong);
  ASSERT_TRUE(settle("verifyCodeError"));
  EXPECT_EQ(events, QStringList({"loading:on", "verifyCodeError", "loading:off"}));
  EXPECT_TRUE(prefs().getKeyZipStringByAccountName(QStringLiteral("alice")).isEmpty());

  events.clear();
  model->doCheckVerifyCode(code);
  ASSERT_TRUE(settle("loginSuccess"));
  EXPECT_EQ(events, QStringList({"loading:on", "loginSuccess", "loading:off"}));
  EXPECT_EQ(login().loginAccountName(), QStringLiteral("alice"));

  // Connecting imports the archive: the private key pairs with the default key the service
  // publishes for alice, and the post-quantum keys come along.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return prefs().getHashKeyUpdateByAccountName(QStringLiteral("alice")) == 1 && !login().checkingSyncKey(); },
      15000));
  const QString priKey = prefs().getDefaultPrikeyByAccountName(QStringLiteral("alice"));
  ASSERT_FALSE(priKey.isEmpty());
  const QJsonObject claims = claimsOf(prefs().getJWTTokenByAccountName(QStringLiteral("alice")));
  const CallResult published = run([&](auto c) {
    api_.getDefaultKey(QStringLiteral("alice"), claims.value(QStringLiteral("userId")).toInteger(),
                       claims.value(QStringLiteral("token")).toString(), c);
  });
  ASSERT_FALSE(published.error);
  const QString pubKey =
      published.data.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("defaultKey")).toString();
  EXPECT_TRUE(LoginManager::testRSAKeyPair(pubKey, priKey));
  EXPECT_FALSE(prefs().getAccountKyberKemPrikeyByAccountName(QStringLiteral("alice")).isEmpty());
  EXPECT_FALSE(prefs().getECPrikeyByAccountName(QStringLiteral("alice")).isEmpty());
  EXPECT_EQ(prefs().getPQVersionByAccountName(QStringLiteral("alice")), 1);
}

}  // namespace
