// The password sign-in model against the emulator: the password step and its errors, the key
// check, the two-factor step with a key archive the phone deposits, forgot password, and the
// auth-string cipher.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include "ApiTestSupport.h"
#include "ConnectKeySyncTestSupport.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/signin/PasswordLoginModel.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"

namespace {

// These three values feed the emulator's account, the claims of bobJwt() and the expectations on
// the stored session, so a change here reaches all of them together.
const QString kAccount = QStringLiteral("bob");
const QString kToken = QStringLiteral("bob-login-token");
constexpr qint64 kUserId = 77;

// Expectations go through the same lookup as the model's alerts, so they hold in whatever language
// the strings are loaded.
QString text(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

// A JWT as the service issues it: the claims sit in "data" of the payload.
QString makeJwt(const QJsonObject& claims) {
  // JWT segments use the URL-safe Base64 alphabet without "=" padding; plain toBase64() would give
  // segments that a strict JWT reader may refuse.
  const auto part = [](const QJsonObject& object) {
    return QString::fromLatin1(QJsonDocument(object)
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  };
  // The last segment is a constant that does not depend on the claims, so these tokens serve only
  // readers that do not verify the signature. The LL suffix is needed because the number does not
  // fit in 32 bits.
  return part({{"alg", "HS512"}, {"typ", "JWT"}}) + "." + part({{"data", claims}, {"exp", 4102444800LL}}) +
         ".c2lnbmF0dXJl";
}

// The same claims give the same string on each call, which is why tests can compare a stored token
// with a fresh bobJwt().
QString bobJwt() {
  return makeJwt({{"userName", kAccount}, {"token", kToken}, {"userId", kUserId}});
}

// Hashes the UTF-8 bytes and writes two lower-case hex digits per byte: 32 characters for MD5, 64
// for SHA-256, 96 for SHA-384.
QString hexDigest(const QString& text, QCryptographicHash::Algorithm algorithm) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

// The archive password the phone derives from the code it shows.
QString archivePasswordFor(const QString& code) {
  // The cipher runs over the 64 hex characters of the digest, not over its 32 raw bytes. It needs
  // the pass phrases of the emulator's deployment, so call this only after SetUp. Because it uses
  // the model's own encoder, an error in the cipher would show up in the openssl comparison, not
  // in the archive tests.
  return PasswordLoginModel::encodeAuthBase64String(hexDigest(code, QCryptographicHash::Sha256));
}

// Each callback of the model appends one label to a shared list. Tests start a step, run the main
// queue until the expected label has arrived, then compare the list, which fixes both the order
// and the number of callbacks.
class PasswordLoginModelTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    accounttest::freshStores();
    EmulatorTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this line the
    // code below would go on with an emulator that may not be there.
    if (HasFatalFailure()) return;
    accounttest::removeDatabaseOf(kAccount);
    // LoginManager is a singleton and keeps its state between tests; expectNothingStored() relies
    // on no account being listed or current at the start.
    login().setInAppAccounts(std::nullopt);
    login().setLoginAccountName(QStringLiteral(""));
    // This id is expected again as the UUID stored by a sign-in and as the number sent with the
    // password.
    login().setWebLoginDeviceId(QStringLiteral("9071"));
    emulator->addAccount(kAccount, kToken, kUserId, {{"email", "bob@example.com"}});
    PasswordLoginModel::setHostNameSourceForTesting([] { return QStringLiteral("bobs-desktop"); });
    model = PasswordLoginModel::create();
    // The callbacks capture the fixture, so TearDown gives up the model before the fixture goes
    // away. The labels written here are the exact strings that waitFor() and settle() look for.
    model->errorAlert = [this](const QString& t) { events.push_back("error:" + t); };
    model->dataLoading = [this](bool on) { events.push_back(on ? "loading:on" : "loading:off"); };
    model->verifyCodeError = [this] { events.push_back("verifyCodeError"); };
    model->showVerify = [this] { events.push_back("showVerify"); };
    model->loginSuccess = [this] { events.push_back("loginSuccess"); };
    model->forgetPasswordSetCompleted = [this] { events.push_back("forgetPasswordSetCompleted"); };
  }
  void TearDown() override {
    model.reset();
    // The source is process-wide; an empty function keeps this test's lambda from reaching the
    // next test.
    PasswordLoginModel::setHostNameSourceForTesting({});
    login().disconnectServer();
    // A successful sign-in can leave a key sync running. It has to end before the database,
    // preferences and keychain are reset below, or it could write into the next test's stores.
    testsupport::spinUntil([&] { return !login().checkingSyncKey(); });
    login().setLoginAccountName(QStringLiteral(""));
    login().setInAppAccounts(std::nullopt);
    EmulatorTest::TearDown();
    DataBaseManager::instance().resetForTesting();
    prefs().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  static LoginManager& login() { return LoginManager::instance(); }
  static AccountPreferenceManager& prefs() { return AccountPreferenceManager::instance(); }

  // Runs the main queue until the event was delivered.
  bool waitFor(const QString& event) {
    // Labels stay in the list, so an event from an earlier step satisfies this at once; clear the
    // list before waiting for the same event again. Gives up after 15 seconds and returns false.
    return testsupport::spinUntil([&] { return events.contains(event); }, 15000);
  }
  // Runs the main queue until a step has settled: its final event came and loading is off.
  bool settle(const QString& finalEvent) {
    // Requiring "loading:off" as the last label keeps a test from comparing the list too early:
    // with "loading:on", "loginSuccess" recorded, this still waits for the third entry. It suits
    // only steps that turn loading on; refusals made before that need waitFor().
    return testsupport::spinUntil(
        [&] { return events.contains(finalEvent) && !events.isEmpty() && events.last() == "loading:off"; }, 15000);
  }
  void scriptPasswordReply(const QJsonObject& reply, int httpStatus = 200) {
    // Has to be set before doLogin(), since it decides what the emulator answers on this path.
    emulator->respond({{"method", "POST"}, {"path", "/web/login/password"}, {"status", httpStatus}, {"json", reply}});
  }
  // The account keeps a default key pair that the service publishes too: no code is needed.
  void holdPublishedKeyPair() {
    // The same public key goes into the local preferences and to the emulator, so the key check
    // finds both sides in agreement. The private key is stored locally only.
    const signintest::RsaPair pair = signintest::makeRsaPair();
    prefs().setDefaultPubkey(pair.publicKey, kAccount);
    prefs().setDefaultPrikey(pair.privateKey, kAccount);
    emulator->control(QStringLiteral("keys.setDefaultKey"),
                      {{"account", kAccount}, {"defaultKey", pair.publicKey}, {"createDate", 1700000000000LL}});
  }
  // Covers the four places a sign-in would mark: the account list, the stored JWT, the key archive
  // and the current account. The JWT pending inside the model is separate and may still be set
  // when this passes.
  void expectNothingStored() {
    EXPECT_FALSE(login().checkAccountNameIsInAppAccounts(kAccount));
    EXPECT_TRUE(prefs().getJWTTokenByAccountName(kAccount).isEmpty());
    EXPECT_TRUE(prefs().getKeyZipStringByAccountName(kAccount).isEmpty());
    EXPECT_TRUE(login().loginAccountName().isEmpty());
  }

  std::shared_ptr<PasswordLoginModel> model;
  QStringList events;
};

TEST_F(PasswordLoginModelTest, AuthStringCipherMatchesAnIndependentAesAndRoundTrips) {
  const QString digest = hexDigest(QStringLiteral("482913"), QCryptographicHash::Sha256);
  const QString encoded = PasswordLoginModel::encodeAuthBase64String(digest);
  // The digest is 64 bytes of text. CBC padding adds a full block to input that is already a
  // multiple of 16, giving 80 bytes, and Base64 turns those into 27 groups of 4, so 108
  // characters.
  ASSERT_EQ(encoded.size(), 108);
  // Key and IV are both fixed by the pass phrases, so equal input gives equal output. The archive
  // password depends on this, as phone and desktop derive it separately.
  EXPECT_EQ(PasswordLoginModel::encodeAuthBase64String(digest), encoded);
  EXPECT_EQ(PasswordLoginModel::decodeAuthBase64String(encoded), digest);
  // Characters of two, three and four UTF-8 bytes; the last one is also a surrogate pair in a
  // QString.
  const QString unicode = QStringLiteral("QR payload \u00e9\u4e2d\U0001F600");
  EXPECT_EQ(PasswordLoginModel::decodeAuthBase64String(PasswordLoginModel::encodeAuthBase64String(unicode)), unicode);
  // Failure is a null string, which a caller can tell from a successfully decoded empty text;
  // isEmpty() would not show the difference.
  EXPECT_TRUE(PasswordLoginModel::decodeAuthBase64String(QStringLiteral("not base64 !")).isNull());
  // Well-formed Base64 of one whole AES block, so the refusal has to come from a later stage than
  // the Base64 decoding.
  EXPECT_TRUE(PasswordLoginModel::decodeAuthBase64String(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA==")).isNull());

  // The same transform by the openssl tool: key = SHA-256 of the 21-letter phrase, IV = MD5 of
  // the 20-letter phrase, standard Base64 without line breaks.
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("openssl"));
  // The expectations above have already run at this point, so a machine without the tool loses
  // only the comparison.
  if (tool.isEmpty()) GTEST_SKIP() << "no openssl tool for the cross-check";
  const QString keyPhrase = emulator->deployment().value(PasswordLoginModel::kAuthKeyPassPhraseSetting).toString();
  const QString ivPhrase = emulator->deployment().value(PasswordLoginModel::kAuthIvPassPhraseSetting).toString();
  ASSERT_EQ(keyPhrase.size(), 21);
  ASSERT_EQ(ivPhrase.size(), 20);
  QProcess process;
  // -K and -iv take hex, so the digests fit as they are: 64 digits for the 32-byte key, 32 digits
  // for the 16-byte IV. With an explicit key the tool writes no salt header, which leaves the bare
  // ciphertext to compare.
  process.start(tool, {"enc", "-aes-256-cbc", "-a", "-A", "-K", hexDigest(keyPhrase, QCryptographicHash::Sha256), "-iv",
                       hexDigest(ivPhrase, QCryptographicHash::Md5)});
  ASSERT_TRUE(process.waitForStarted());
  process.write(digest.toUtf8());
  // The tool reads its input until end of file; with the channel open it would never write the
  // last block, and the wait below would time out.
  process.closeWriteChannel();
  ASSERT_TRUE(process.waitForFinished());
  EXPECT_EQ(QString::fromLatin1(process.readAllStandardOutput().trimmed()), encoded);
}

TEST_F(PasswordLoginModelTest, AuthStringCipherRefusesWithoutConfiguredPassPhrases) {
  // An empty phrase counts as not configured, and one missing phrase is enough for a null result.
  emulator->setDeployment({{PasswordLoginModel::kAuthKeyPassPhraseSetting, ""}});
  EXPECT_TRUE(PasswordLoginModel::encodeAuthBase64String(QStringLiteral("text")).isNull());
}

TEST_F(PasswordLoginModelTest, PasswordCallCarriesFullDigestNumericDeviceIdAndCutHostName) {
  struct Case {
    const char* deviceId;
    qint64 sentId;
    QString hostName;
    QString sentName;
  };
  const QString forty(40, QLatin1Char('h'));
  // The id is sent as the number its leading digits form: "31x-uuid" gives 31 and an empty id
  // gives 0. A host name of 41 characters is cut to 40, while one of exactly 40 stays whole.
  const std::vector<Case> cases = {{"9071", 9071, forty, forty},
                                   {"", 0, forty + "x", forty},
                                   {"31x-uuid", 31, QStringLiteral("mac"), QStringLiteral("mac")}};
  // Non-ASCII characters: the digest covers every UTF-8 byte of the password.
  const QString password = QStringLiteral("p\u00e4ss\u4e2dw\u00f6rd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deviceId);
    events.clear();
    login().setWebLoginDeviceId(QString::fromLatin1(c.deviceId));
    PasswordLoginModel::setHostNameSourceForTesting([name = c.hostName] { return name; });
    // A refusal ends the step without storing a session, so the loop can sign in again, and the
    // request body is recorded all the same.
    scriptPasswordReply({{"status", 2}});
    model->doLogin(QStringLiteral("bob@example.com"), password);
    ASSERT_TRUE(settle("error:" + text("msg_unknown_email")));
    const QJsonObject body = emulator->lastRequest("/web/login/password").value("json").toObject();
    EXPECT_EQ(body.value("email").toString(), "bob@example.com");
    EXPECT_EQ(body.value("password").toString(), hexDigest(password, QCryptographicHash::Sha384));
    EXPECT_EQ(body.value("password").toString().size(), 96);
    // toInteger() returns 0 for a JSON string, which would match the expected 0 of the empty id;
    // checking the type first rules that out.
    ASSERT_TRUE(body.value("deviceId").isDouble());
    EXPECT_EQ(body.value("deviceId").toInteger(), c.sentId);
    EXPECT_EQ(body.value("deviceName").toString(), c.sentName);
  }
}

TEST_F(PasswordLoginModelTest, PasswordStepFailuresBecomeOneText) {
  struct Case {
    QJsonObject reply;
    int httpStatus;
    QString expected;
  };
  // Statuses 2 and 3 have texts of their own, and another status is appended to the general text.
  // With HTTP 503 the number shown is the HTTP code; the status 0 and the message in the body are
  // not used.
  const std::vector<Case> cases = {
      {{{"status", 2}}, 200, text("msg_unknown_email")},
      {{{"status", 3}}, 200, text("incorrect_password")},
      {{{"status", 7}}, 200, text("msg_unknown_error") + " (7)"},
      {{{"status", 0}, {"message", "down"}}, 503, text("msg_unknown_error") + " (503)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    events.clear();
    scriptPasswordReply(c.reply, c.httpStatus);
    model->doLogin(QStringLiteral("bob@example.com"), QStringLiteral("secret"));
    ASSERT_TRUE(settle("error:" + c.expected));
    // The full list proves that one failure gives exactly one alert, and that it comes before
    // loading is turned off.
    EXPECT_EQ(events, QStringList({"loading:on", "error:" + c.expected, "loading:off"}));
  }
  expectNothingStored();
  EXPECT_TRUE(model->tempJWTString().isEmpty());
}

// With nothing listening where the service should be, the person reads that the service cannot
// be reached, not an error number.
TEST_F(PasswordLoginModelTest, ServiceThatCannotBeReachedSaysSo) {
  // Only the "ST" entry is replaced in a copy of the host table, so the other services keep their
  // working hosts.
  QJsonObject hosts = emulator->deployment().value("serviceHosts").toObject();
  hosts.insert("ST", QJsonObject{{"api", QJsonArray{testsupport::ServiceEmulator::deadHost()}}});
  emulator->setDeployment({{"serviceHosts", hosts}});
  // The last domain is dropped and the domains are rebuilt so that the sign-in uses the changed
  // table and not a host chosen earlier.
  api::DomainConfig::instance().clearLastDomain();
  rebuildDomains();
  model->doLogin(QStringLiteral("bob@example.com"), QStringLiteral("secret"));
  const QString expected = "error:" + text("msg_server_unavailable");
  ASSERT_TRUE(settle(expected)) << events.join(" | ").toStdString();
  EXPECT_EQ(events, QStringList({"loading:on", expected, "loading:off"}));
  EXPECT_TRUE(emulator->requests("/web/login/password").isEmpty());
  expectNothingStored();
  // DomainConfig outlives the test, so the last domain is cleared again for the tests that follow.
  api::DomainConfig::instance().clearLastDomain();
}

TEST_F(PasswordLoginModelTest, MalformedAddressIsRefusedWithoutCallingTheService) {
  emulator->clearRequests();
  model->doLogin(QStringLiteral("bob@example"), QStringLiteral("secret"));
  // The check comes before loading is turned on, so settle() would never succeed here.
  ASSERT_TRUE(waitFor("error:" + text("msg_email_error")));
  EXPECT_EQ(events, QStringList({"error:" + text("msg_email_error")}));
  EXPECT_TRUE(emulator->requests("/web/login/password").isEmpty());
}

TEST_F(PasswordLoginModelTest, AccountWithoutLocalKeysIsAskedForTheCode) {
  scriptPasswordReply({{"status", 1}, {"data", bobJwt()}});
  model->doLogin(QStringLiteral("bob@example.com"), QStringLiteral("secret"));
  ASSERT_TRUE(settle("showVerify"));
  EXPECT_FALSE(events.contains("loginSuccess"));
  // Until the code is confirmed the accepted JWT lives in the model alone; doCheckVerifyCode()
  // continues from it.
  EXPECT_EQ(model->tempJWTString(), bobJwt());
  expectNothingStored();
}

TEST_F(PasswordLoginModelTest, PublishedKeyPairSignsInWithoutCodeOrArchive) {
  holdPublishedKeyPair();
  scriptPasswordReply({{"status", 1}, {"data", bobJwt()}});
  model->doLogin(QStringLiteral("bob@example.com"), QStringLiteral("secret"));
  ASSERT_TRUE(settle("loginSuccess"));
  EXPECT_FALSE(events.contains("showVerify"));
  EXPECT_EQ(login().loginAccountName(), kAccount);
  EXPECT_TRUE(login().checkAccountNameIsInAppAccounts(kAccount));
  EXPECT_EQ(prefs().getJWTTokenByAccountName(kAccount), bobJwt());
  EXPECT_EQ(prefs().getTokenByAccountName(kAccount), kToken);
  EXPECT_EQ(prefs().getAccountID(kAccount), kUserId);
  EXPECT_EQ(prefs().getUUIDByAccountName(kAccount), "9071");
  // This marker records that the keys were already in place, which fits the two empty checks
  // below: there is no archive or code left to import.
  EXPECT_EQ(prefs().getHashKeyUpdateByAccountName(kAccount), PasswordLoginModel::kHashKeyUpdatedWithoutCode);
  EXPECT_TRUE(prefs().getKeyZipStringByAccountName(kAccount).isEmpty());
  EXPECT_TRUE(prefs().getLoginVerifyCodeByAccountName(kAccount).isEmpty());
}

TEST_F(PasswordLoginModelTest, FailedKeyCheckReportsItsTextAndTurnsLoadingOff) {
  holdPublishedKeyPair();
  // The user id in the path is the one from the JWT claims, so the request to answer is
  // /brisvane/user/77/defaultkey.
  emulator->respond({{"method", "GET"},
                     {"path", QStringLiteral("/brisvane/user/%1/defaultkey").arg(kUserId)},
                     {"json", QJsonObject{{"status", 5}}}});
  scriptPasswordReply({{"status", 1}, {"data", bobJwt()}});
  model->doLogin(QStringLiteral("bob@example.com"), QStringLiteral("secret"));
  const QString expected = "error:" + text("msg_unknown_error") + " (5)";
  ASSERT_TRUE(settle(expected));
  EXPECT_FALSE(events.contains("showVerify"));
  EXPECT_FALSE(events.contains("loginSuccess"));
  // The password was accepted here, so this shows that the session is stored only after the key
  // check has succeeded.
  expectNothingStored();
}

TEST_F(PasswordLoginModelTest, TwoFactorCodeOpensThePhonesArchiveAndTheKeysAreImported) {
  const signintest::RsaPair pair = signintest::makeRsaPair();
  const QJsonObject exported = signintest::phoneExport(QStringLiteral("carol"), pair);
  // Packs the same exported keys under the password of the given code, so calling it again changes
  // the code and not the keys.
  const auto phoneShowsCode = [&](const QString& code) {
    emulator->control(QStringLiteral("maintenance.prepareKeySync"),
                      {{"name", kAccount}, {"key", signintest::phoneArchive(exported, archivePasswordFor(code))}});
  };
  scriptPasswordReply({{"status", 1}, {"data", bobJwt()}});
  model->doLogin(QStringLiteral("bob@example.com"), QStringLiteral("secret"));
  ASSERT_TRUE(settle("showVerify"));

  // A code that does not match the phone's leaves everything as it was, the JWT included.
  phoneShowsCode(QStringLiteral("482913"));
  events.clear();
  model->doCheckVerifyCode(QStringLiteral("111111"));
  ASSERT_TRUE(settle("verifyCodeError"));
  EXPECT_EQ(events, QStringList({"loading:on", "verifyCodeError", "loading:off"}));
  expectNothingStored();
  EXPECT_EQ(model->tempJWTString(), bobJwt());

  // The phone updates its code; the new one signs in.
  phoneShowsCode(QStringLiteral("527730"));
  events.clear();
  // There is no second doLogin(): the JWT kept after the mismatch is enough for another try.
  model->doCheckVerifyCode(QStringLiteral("527730"));
  ASSERT_TRUE(settle("loginSuccess"));
  EXPECT_EQ(events, QStringList({"loading:on", "loginSuccess", "loading:off"}));
  EXPECT_EQ(login().loginAccountName(), kAccount);
  EXPECT_EQ(prefs().getJWTTokenByAccountName(kAccount), bobJwt());
  const QJsonObject keySyncForm =
      emulator->lastRequest("/AccountSystem/dunmar/user_service/key_sync_get").value("form").toObject();
  // Name and token come from the claims of the pending JWT, as nothing about the account is stored
  // before this request.
  EXPECT_EQ(keySyncForm.value("user_name").toString(), kAccount);
  EXPECT_EQ(keySyncForm.value("token").toString(), kToken);
  // Connecting imports the stored archive with the stored password: the phone's private key
  // arrives, and the archive and its password are forgotten.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return prefs().getHashKeyUpdateByAccountName(kAccount) == 1 && !login().checkingSyncKey(); }, 15000));
  EXPECT_EQ(prefs().getDefaultPrikeyByAccountName(kAccount), pair.privateKey);
  EXPECT_TRUE(prefs().getKeyZipStringByAccountName(kAccount).isEmpty());
  EXPECT_TRUE(prefs().getLoginVerifyCodeByAccountName(kAccount).isEmpty());
}

// A keychain that takes no write (its file cannot be made: a file stands where its folder
// goes) fails the sign-in with a plain text; nothing is current, listed or kept, and the same code
// signs in once the keychain works.
TEST_F(PasswordLoginModelTest, KeychainThatRefusesTheSignInFailsItAndLeavesNothingSignedIn) {
  const signintest::RsaPair pair = signintest::makeRsaPair();
  const QString code = QStringLiteral("527730");
  const auto phoneShowsCode = [&] {
    emulator->control(QStringLiteral("maintenance.prepareKeySync"),
                      {{"name", kAccount},
                       {"key", signintest::phoneArchive(signintest::phoneExport(QStringLiteral("carol"), pair),
                                                        archivePasswordFor(code))}});
  };
  phoneShowsCode();
  scriptPasswordReply({{"status", 1}, {"data", bobJwt()}});
  model->doLogin(QStringLiteral("bob@example.com"), QStringLiteral("secret"));
  ASSERT_TRUE(settle("showVerify"));

  const QString blocker = testsupport::freshDir(QStringLiteral("refusing")) + QStringLiteral("/not-a-folder");
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The store is swapped only after the password step has settled, so the write that fails belongs
  // to the code step.
  platform::Keychain::useFileStoreForTesting(blocker + QStringLiteral("/keychain.json"));
  // Without this, reads could be answered from values cached while the old store was in use.
  prefs().clearCacheForTesting();

  events.clear();
  model->doCheckVerifyCode(code);
  const QString refused = "error:" + text("msg_keychain_write_failed");
  ASSERT_TRUE(settle(refused));
  EXPECT_EQ(events, QStringList({"loading:on", refused, "loading:off"}));
  // Makes sure the alert shows a real sentence and not the bare lookup key.
  EXPECT_NE(text("msg_keychain_write_failed"), QStringLiteral("msg_keychain_write_failed"));
  expectNothingStored();
  EXPECT_TRUE(prefs().getTokenByAccountName(kAccount).isEmpty());
  EXPECT_TRUE(login().token().isEmpty());
  EXPECT_EQ(model->tempJWTString(), bobJwt());  // the code can be tried again

  accounttest::freshKeychain();
  // The new keychain starts empty, so a value appearing here would have been kept in memory by the
  // failed attempt.
  expectNothingStored();
  // The archive is prepared once more for the second key-sync request.
  phoneShowsCode();
  events.clear();
  model->doCheckVerifyCode(code);
  ASSERT_TRUE(settle("loginSuccess")) << events.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(login().loginAccountName(), kAccount);
  EXPECT_EQ(prefs().getTokenByAccountName(kAccount), kToken);
}

TEST_F(PasswordLoginModelTest, CodeWithoutPendingSignInOrEmptyIsRefused) {
  emulator->clearRequests();
  // An empty code is refused before loading starts, with a fixed text that is not localized. The
  // list is not cleared afterwards, so the comparison below covers both attempts.
  model->doCheckVerifyCode(QString());
  ASSERT_TRUE(waitFor("error:codestring error"));
  model->doCheckVerifyCode(QStringLiteral("123456"));
  ASSERT_TRUE(settle("verifyCodeError"));
  EXPECT_EQ(events, QStringList({"error:codestring error", "loading:on", "verifyCodeError", "loading:off"}));
  // Without a pending JWT there is no account to ask for, so the code is refused locally.
  EXPECT_TRUE(emulator->requests("/AccountSystem/dunmar/user_service/key_sync_get").isEmpty());
}

TEST_F(PasswordLoginModelTest, ForgotPasswordReportsAcceptanceOrTheServiceError) {
  model->doForgetPassword(QString());
  ASSERT_TRUE(waitFor("error:email error"));

  events.clear();
  model->doForgetPassword(QStringLiteral("bob@example.com"));
  ASSERT_TRUE(settle("forgetPasswordSetCompleted"));
  EXPECT_EQ(events, QStringList({"loading:on", "forgetPasswordSetCompleted", "loading:off"}));
  // Comparing the whole form also shows that nothing but the address is sent.
  EXPECT_EQ(emulator->lastRequest("/AccountSystem/dunmar/user_service/reset_passwd").value("form").toObject(),
            QJsonObject({{"email", "bob@example.com"}}));

  events.clear();
  model->doForgetPassword(QStringLiteral("nobody@example.com"));
  ASSERT_TRUE(settle("error:" + text("msg_unknown_email")));

  events.clear();
  emulator->respond({{"method", "POST"},
                     {"path", "/AccountSystem/dunmar/user_service/reset_passwd"},
                     {"json", QJsonObject{{"status", 9}}}});
  model->doForgetPassword(QStringLiteral("bob@example.com"));
  // Other statuses take their text from LoginManager's own mapping, unlike the password step with
  // its number in parentheses.
  ASSERT_TRUE(settle("error:" + LoginManager::getErrorMsgFromState(9)));
}

// jwtClaims() is static and needs neither model nor emulator, so this is a plain TEST without the
// fixture.
TEST(PasswordLoginModelClaimsTest, ReadsTheDataClaimsOfAJwtOnly) {
  const auto claims = PasswordLoginModel::jwtClaims(makeJwt({{"userName", "dora"}, {"userId", 5}}));
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->value("userName").toString(), "dora");
  // Three refusals at different depths: no segments at all, a payload that is not Base64, and a
  // payload that can be read but lacks the "data" object.
  EXPECT_FALSE(PasswordLoginModel::jwtClaims(QStringLiteral("abc")));
  EXPECT_FALSE(PasswordLoginModel::jwtClaims(QStringLiteral("a.%%%.c")));
  EXPECT_FALSE(PasswordLoginModel::jwtClaims(QStringLiteral("eyJhIjoxfQ.eyJhIjoxfQ.c")));  // no "data"
}

}  // namespace
