// Version check and account maintenance calls: the version comparison, the version check's
// result codes, the key-sync fetch, the password reset, the profile-photo upload on its own
// upload task and the access-token refreshes, against the service emulator.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

#include "ApiTestSupport.h"
#include "core/api/AccountSysAPI.h"
#include "core/foundation/DetectUtil.h"
#include "platform/DispatchQueue.h"

using api::AccountSysAPI;
using api::MaintenanceCalls;

namespace {

// Checks version comparison as plain function calls and the account maintenance calls end to end
// against the service emulator. The two VersionCompareTest tests feed tables of JSON values to
// static MaintenanceCalls functions and need no network. The fixture tests register an account,
// optionally prepare a reply with respond, start a call, wait for its completion and then read
// back the request the emulator recorded. The completion's status mixes three kinds of number: the
// service's own status, an HTTP status and a URL error code, so the tests also check whether a
// reply came with it.
const QString kToken = QStringLiteral("alice-login-token");
// Needed just to register the account; the calls tested here name the account by user name, token
// or email address.
constexpr qint64 kUserId = 7;

using apitest::bearer;

TEST(VersionCompareTest, PartsCompareAsNumbersWithMissingPartsCountingZero) {
  struct Case {
    // JSON values rather than strings, so that the table can also hold numbers, null and undefined
    // as a service reply might. A value that is not a text makes the answer false on either side.
    QJsonValue server;
    QJsonValue local;
    bool newer;
  };
  // Missing parts are padded with 0, so 1.0.1 against 1 is 1.0.1 against 1.0.0 and newer, while
  // 1.0 against 1 is equal. The 20-digit pair guards against converting parts to 64-bit integers:
  // QString's conversion would give 0 for both, and the second parts 1 and 9 would then turn the
  // answer round.
  const std::vector<Case> cases = {
      {"3.2.10", "3.2.9", true},
      {"3.2.9", "3.2.10", false},
      {"1.10", "1.9", true},
      {"1.9", "1.10", false},
      {"3.3", "3.2.9", true},  // fewer parts, yet the second part decides
      {"3.2.9", "3.3", false},
      {"1.0", "1", false},  // equal: a missing part is 0
      {"1", "1.0", false},
      {"1.0.1", "1", true},
      {"1", "1.0.1", false},
      {"2", "1.99.99", true},
      {"3.2.9", "3.2.9", false},
      {"", "", false},
      {"01.2", "1.2", false},   // leading zeros do not count
      {"1.2b", "1.2a", false},  // only the leading digits of a part count
      {"1.3b", "1.2z", true},
      {"x.1", "0.1", false},                                       // a part without digits is 0
      {"99999999999999999999.1", "99999999999999999998.9", true},  // beyond 64 bits
      {QJsonValue(4), "3.0", false},                               // not a text
      {"4.0", QJsonValue(3), false},
      {QJsonValue(), "1.0", false},
      {"1.0", QJsonValue(QJsonValue::Undefined), false},
  };
  for (const Case& c : cases) {
    // The pair is printed as a JSON array to identify a failing case. QJsonArray stores an
    // undefined value as null, so the two look the same in that output.
    EXPECT_EQ(MaintenanceCalls::isServerVersionOverd(c.server, c.local), c.newer)
        << QJsonDocument(QJsonArray{c.server, c.local}).toJson(QJsonDocument::Compact).toStdString();
  }
}

// A version above and one below the running one, whatever it is.
QString above(const QString& local) {
  // Raising the first part is enough because it decides before the others are looked at: 3.2.9
  // becomes 4.2.9. split gives at least one part even for an empty text, so parts[0] exists.
  QStringList parts = local.split('.');
  parts[0] = QString::number(parts[0].toLongLong() + 1);
  return parts.join('.');
}
// Lower than the running version as long as that one is above 0.0.1; the version check test relies
// on this.
const QString kBelow = QStringLiteral("0.0.1");

// Within one entry auth_ver is looked at first (503), then client_ver (504), then last_ver (506).
// A result of -1 stands both for "nothing newer" and for a reply that cannot be used, so a caller
// cannot tell these apart by the code.
TEST(VersionCompareTest, ResultFollowsTheOsxEntries) {
  const QString local = QStringLiteral("3.2.9");
  const QString up = above(local);
  // The three versions are JSON values so that a case can put a number where a text belongs.
  const auto entry = [](const QString& device, const QJsonValue& auth, const QJsonValue& client,
                        const QJsonValue& last) {
    return QJsonObject{{"device", device}, {"auth_ver", auth}, {"client_ver", client}, {"last_ver", last}};
  };
  const auto table = [](const QJsonArray& versions, int status = 1) {
    return QJsonObject{{"status", status}, {"versions", versions}};
  };
  struct Case {
    const char* name;
    QJsonValue reply;
    int result;
  };
  // The order of the fields counts inside one entry, the order of entries between them: the first
  // osx entry alone would give 503, but the second gives 506 and replaces it. "all below" passes
  // the local version itself for two fields, so it also covers equality. With auth_ver as the
  // number 99 that field is passed over, and the other two are below, hence -1.
  const std::vector<Case> cases = {
      {"auth above wins over the others", table({entry("osx", up, up, up)}), 503},
      {"client above", table({entry("osx", kBelow, up, up)}), 504},
      {"last above", table({entry("osx", kBelow, kBelow, up)}), 506},
      {"all below", table({entry("osx", kBelow, local, local)}), -1},
      {"other devices are skipped", table({entry("ios", up, up, up), entry("android", up, up, up)}), -1},
      {"the last osx entry with a code decides", table({entry("osx", up, up, up), entry("osx", kBelow, kBelow, up)}),
       506},
      {"a later entry without a code keeps the earlier one",
       table({entry("osx", kBelow, up, up), entry("osx", kBelow, kBelow, kBelow)}), 504},
      {"status other than 1", table({entry("osx", up, up, up)}, 0), -1},
      {"no versions", QJsonObject{{"status", 1}}, -1},
      {"auth_ver a number", table({entry("osx", 99, kBelow, kBelow)}), -1},
      {"a list reply", QJsonArray{1, 2}, -1},
      {"no reply", QJsonValue(QJsonValue::Undefined), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MaintenanceCalls::versionCheckResult(c.reply, local), c.result) << c.name;
  // Without a local version nothing is newer.
  EXPECT_EQ(MaintenanceCalls::versionCheckResult(table({entry("osx", up, up, up)}), QString()), -1);
}

class MaintenanceCallsTest : public apitest::EmulatorTest {
 protected:
  // A fatal assertion in the base SetUp returns from that function only, so the check is needed
  // before the emulator is used here.
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    // The email address is what the password reset test looks the account up by.
    emulator->addAccount("alice", kToken, kUserId, {{"email", "alice@example.org"}});
  }
  // Runs a call that reports through a status completion and blocks until it has reported.
  // timeoutMs must be longer than the call's own time-out, or the wait ends first and the test
  // sees no result. EXPECT is used because the ASSERT macros need a function returning void.
  static apitest::CallResult runStatus(const std::function<void(api::StatusCompletion)>& call, int timeoutMs = 15000) {
    apitest::Capture capture;
    call(capture.statusCompletion());
    EXPECT_TRUE(capture.wait(timeoutMs));
    return capture.result();
  }
  api::AccountSysAPI& api_ = AccountSysAPI::instance();
};

TEST_F(MaintenanceCallsTest, VersionCheckAsksWithoutAuthorizationAndReshapesTheTable) {
  // The table is built around the running version, so the expected result holds when that version
  // is raised.
  const QString local = DetectUtil::appVersion();
  // With an empty local version nothing counts as newer, and the 503 expected below could not come
  // about.
  ASSERT_FALSE(local.isEmpty());
  const QJsonObject required{
      {"status", 1},
      {"versions", QJsonArray{QJsonObject{
                       {"device", "osx"}, {"auth_ver", above(local)}, {"client_ver", kBelow}, {"last_ver", kBelow}}}}};
  emulator->respond({{"path", "/AccountSystem/dunmar/version"}, {"json", required}});
  apitest::CallResult result = runStatus([&](auto c) { api_.checkVersionWithcompletion(c); });
  // Only auth_ver is above the running version, and this gives 503 although the HTTP request
  // itself succeeded.
  EXPECT_EQ(result.status, 503);
  EXPECT_EQ(result.reply.toObject(), required);
  const QJsonObject seen = emulator->lastRequest("/AccountSystem/dunmar/version");
  EXPECT_EQ(seen.value("method").toString(), "GET");
  const QJsonObject headers = seen.value("headers").toObject();
  EXPECT_FALSE(headers.contains("authorization"));
  EXPECT_EQ(headers.value("client_ver").toString(), local);
  // The same device name that selects entries of the version table.
  EXPECT_EQ(headers.value("device_model").toString(), "osx");

  // A failed request gives -1 and no reply.
  emulator->respond({{"path", "/AccountSystem/dunmar/version"}, {"status", 502}, {"json", QJsonObject{{"status", 0}}}});
  result = runStatus([&](auto c) { api_.checkVersionWithcompletion(c); });
  // The HTTP status 502 is not handed on here, unlike in the key-sync fetch and the photo upload,
  // where the HTTP status becomes the code.
  EXPECT_EQ(result.status, -1);
  EXPECT_TRUE(result.reply.isUndefined());
  // The completion also runs away from the main queue on failure, so code that needs the main
  // thread has to switch to it.
  EXPECT_NE(result.threadLabel, platform::DispatchQueue::main()->label());
}

TEST_F(MaintenanceCallsTest, KeySyncFetchSendsTheFormAndHandsTheStatus) {
  // Leaves a key for alice at the service; the first fetch below collects it.
  emulator->control("maintenance.prepareKeySync", {{"name", "alice"}, {"key", "UEsDBA=="}});
  apitest::CallResult result = runStatus([&](auto c) { api_.getSyncKeyFromMobileDevice("alice", kToken, c); });
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.reply.toObject().value("key").toString(), "UEsDBA==");
  const QJsonObject seen = emulator->lastRequest("/AccountSystem/dunmar/user_service/key_sync_get");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  // The token travels twice, as a form field and as the bearer authorization checked below.
  // Comparing the whole object also rules out further fields.
  EXPECT_EQ(seen.value("form").toObject(), (QJsonObject{{"token", kToken}, {"user_name", "alice"}}));
  // Only the start is compared, since a content type may carry parameters such as a charset.
  EXPECT_TRUE(seen.value("headers")
                  .toObject()
                  .value("content-type")
                  .toString()
                  .startsWith("application/x-www-form-urlencoded"));
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), bearer(kToken));

  // Nothing prepared: the service's status travels as it is.
  result = runStatus([&](auto c) { api_.getSyncKeyFromMobileDevice("alice", kToken, c); });
  // The same call as before, yet the code is now 2: the first fetch used up the prepared key.
  EXPECT_EQ(result.status, 2);
  // Another account's token: the HTTP status is the code, no reply.
  result = runStatus([&](auto c) { api_.getSyncKeyFromMobileDevice("bob", kToken, c); });
  // Here 401 is the HTTP status, while the 2 above came from the reply's body. The undefined reply
  // is what marks the difference.
  EXPECT_EQ(result.status, 401);
  EXPECT_TRUE(result.reply.isUndefined());
}

// The reply is held back for 13 s, so the call has to give up by itself before that. If it waited
// longer, the prepared status 1 would arrive instead of the time-out code. The 20 s passed to
// runStatus lie beyond both, so the test's own wait does not end first.
TEST_F(MaintenanceCallsTest, KeySyncFetchThatTimesOutHandsTheTimeOutCode) {
  emulator->respond({{"path", "/AccountSystem/dunmar/user_service/key_sync_get"},
                     {"delayMs", 13000},
                     {"json", QJsonObject{{"status", 1}}}});
  QElapsedTimer timer;
  timer.start();
  const apitest::CallResult result =
      runStatus([&](auto c) { api_.getSyncKeyFromMobileDevice("alice", kToken, c); }, 20000);
  EXPECT_EQ(result.status, platform::urlerror::kTimedOut);
  EXPECT_TRUE(result.reply.isUndefined());
  // Shows that the code comes from a real time-out and not from a request that failed at once.
  EXPECT_GE(timer.elapsed(), 9500);
}

TEST_F(MaintenanceCallsTest, PasswordResetSendsOnlyTheAddress) {
  apitest::CallResult result = runStatus([&](auto c) { api_.resetPasswordByEmail("alice@example.org", c); });
  EXPECT_EQ(result.status, 1);
  const QJsonObject seen = emulator->lastRequest("/AccountSystem/dunmar/user_service/reset_passwd");
  // Equality with a one-field object shows that neither a user name nor a token goes along.
  EXPECT_EQ(seen.value("form").toObject(), (QJsonObject{{"email", "alice@example.org"}}));
  EXPECT_FALSE(seen.value("headers").toObject().contains("authorization"));
  // An address with form-special characters arrives intact.
  result = runStatus([&](auto c) { api_.resetPasswordByEmail("a&b=c+d@x.org", c); });
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(emulator->lastRequest("/AccountSystem/dunmar/user_service/reset_passwd").value("form").toObject(),
            (QJsonObject{{"email", "a&b=c+d@x.org"}}));
  const QJsonArray mails = emulator->control("maintenance.state").toObject().value("resetMails").toArray();
  // Two resets were requested but one mail went out: the unknown address causes none.
  EXPECT_EQ(mails, (QJsonArray{"alice@example.org"}));
}

TEST_F(MaintenanceCallsTest, ProfilePhotoGoesUpOnItsOwnUploadTask) {
  // 5004 bytes, some of them not valid as text, so a conversion to a string on the way would
  // change them.
  const QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(5000, 'j');
  apitest::CallResult result = runStatus([&](auto c) { api_.uploadUserProfilePhoto(jpeg, "alice", kToken, c); });
  EXPECT_EQ(result.status, 1);
  const QString key = result.reply.toObject().value("key").toString();
  EXPECT_TRUE(key.startsWith("photo-"));

  const QJsonObject seen = emulator->lastRequest("/RuvFileServer/dunmar/user_service/photo_upload");
  EXPECT_EQ(seen.value("method").toString(), "POST");
  const QJsonObject headers = seen.value("headers").toObject();
  EXPECT_EQ(headers.value("authorization").toString(), bearer(kToken));
  // The upload names the account in headers (token, user_name), so the multipart body can consist
  // of the file alone.
  EXPECT_EQ(headers.value("token").toString(), kToken);
  EXPECT_EQ(headers.value("user_name").toString(), "alice");
  EXPECT_EQ(headers.value("file_type").toString(), "1");
  EXPECT_EQ(headers.value("device").toString(), "desktop");
  EXPECT_FALSE(headers.contains("x-request-id"));
  const QJsonArray parts = seen.value("multipart").toArray();
  ASSERT_EQ(parts.size(), 1);
  const QJsonObject part = parts.at(0).toObject();
  EXPECT_EQ(part.value("name").toString(), "upload_file");
  // A fixed name, independent of the account and the photo.
  EXPECT_EQ(part.value("filename").toString(), "chatroom_photo.jpg");
  EXPECT_EQ(part.value("contentType").toString(), "image/jpeg");
  // The emulator hands the part's bytes over as base64, because JSON cannot carry arbitrary bytes;
  // comparing them decoded shows that the photo arrived unchanged.
  EXPECT_EQ(QByteArray::fromBase64(part.value("base64").toString().toLatin1()), jpeg);

  // 413: the status is the code, no reply.
  emulator->respond({{"path", "/RuvFileServer/dunmar/user_service/photo_upload"},
                     {"status", 413},
                     {"json", QJsonObject{{"status", 0}}}});
  result = runStatus([&](auto c) { api_.uploadUserProfilePhoto(jpeg, "alice", kToken, c); });
  // The body said status 0, but with a failed HTTP status the body is not consulted.
  EXPECT_EQ(result.status, 413);
  EXPECT_TRUE(result.reply.isUndefined());

  // A service error with status 200 is handed on with its reply.
  emulator->respond(
      {{"path", "/RuvFileServer/dunmar/user_service/photo_upload"}, {"json", QJsonObject{{"status", 31}}}});
  result = runStatus([&](auto c) { api_.uploadUserProfilePhoto(jpeg, "alice", kToken, c); });
  EXPECT_EQ(result.status, 31);
  EXPECT_EQ(result.reply.toObject().value("status").toInt(), 31);
}

// With a time-out of 1 s and a reply after 4 s, the call must end between 0.9 s and 3.5 s. The
// upper bound lies below the delay, so the late reply cannot be what ended it; the lower one rules
// out an immediate failure.
TEST_F(MaintenanceCallsTest, UploadsGiveUpAfterTheDeploymentsUploadTimeOut) {
  emulator->setDeployment({{"uploadTimeoutSeconds", 1}});
  emulator->respond({{"path", "/RuvFileServer/dunmar/user_service/photo_upload"},
                     {"delayMs", 4000},
                     {"json", QJsonObject{{"status", 1}}}});
  QElapsedTimer timer;
  timer.start();
  const apitest::CallResult result =
      runStatus([&](auto c) { api_.uploadUserProfilePhoto("jpeg", "alice", kToken, c); });
  EXPECT_EQ(result.status, platform::urlerror::kTimedOut);
  EXPECT_TRUE(result.reply.isUndefined());
  EXPECT_LT(timer.elapsed(), 3500);
  EXPECT_GE(timer.elapsed(), 900);
}

// Each refresh returns a new token that the next call has to use: kToken gives fresh, fresh gives
// third, and third goes into the account refresh. The steps therefore cannot be reordered. These
// calls report data and an error rather than a status, hence run instead of runStatus.
TEST_F(MaintenanceCallsTest, AccessTokenRefreshesNameTheAccount) {
  apitest::CallResult result = run([&](auto c) { api_.updateSubAccountToken("alice", "device-1", kToken, c); });
  ASSERT_FALSE(result.error) << result.error->description().toStdString();
  const QString fresh = result.data.object().value("token").toString();
  EXPECT_FALSE(fresh.isEmpty());
  QJsonObject seen = emulator->lastRequest("/api/v4/sub-device/access-token");
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("json").toObject(), (QJsonObject{{"deviceId", "device-1"}}));
  EXPECT_EQ(seen.value("headers").toObject().value("x-username").toString(), "alice");
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), bearer(kToken));

  // A null device id is left out; the refreshed token is the one that counts now.
  result = run([&](auto c) { api_.updateSubAccountToken("alice", QString(), fresh, c); });
  ASSERT_FALSE(result.error);
  // An empty object is still sent as the body; no deviceId with an empty text appears in it.
  EXPECT_EQ(emulator->lastRequest("/api/v4/sub-device/access-token").value("json").toObject(), QJsonObject());
  const QString third = result.data.object().value("token").toString();

  result = run([&](auto c) { api_.updateAccountToken("alice", third, c); });
  ASSERT_FALSE(result.error);
  seen = emulator->lastRequest("/api/v4/user/access-token");
  EXPECT_EQ(seen.value("method").toString(), "PUT");
  EXPECT_EQ(seen.value("headers").toObject().value("x-username").toString(), "alice");

  // Another account's name in x-username is refused.
  emulator->addAccount("bob", "bob-token", 8);
  result = run([&](auto c) { api_.updateAccountToken("alice", "bob-token", c); });
  // Fatal, because the next line reads the code out of the error.
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->code, 401);
}

}  // namespace
