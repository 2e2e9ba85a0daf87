// Default public keys through the hub against the service emulator: the blocking request off the
// main thread, the cache it fills, replies that are not accepted, the refusal on the main thread,
// and the cache's own ordering by time.
#include <gtest/gtest.h>

#include <future>

#include "RecordTestSupport.h"
#include "ServiceEmulator.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/engine/IMManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"

namespace {

// The two ids differ so that the request path, which contains the id, shows which account a
// request was made for.
constexpr qint64 kUserId = 4101;
constexpr qint64 kOtherUserId = 4102;
const QString kOther = QStringLiteral("carol");
const QString kBobKey = QStringLiteral("bob-default-public-key");

// Builds the expected authorization header: the token's UTF-8 bytes in Base64 behind the scheme,
// so a token "abc" gives "Bearer YWJj".
QString bearer(const QString& token) {
  return QStringLiteral("Bearer ") + QString::fromLatin1(token.toUtf8().toBase64());
}

class HubPublicKeyTest : public recordtest::SignedInTest {
 protected:
  // The base fixture signs in first, because accountName is used below. The order after that
  // matters too: cached preferences and the last domain are cleared, the emulator is started, and
  // only then is the domain configuration updated, so that it can find the emulator's hosts.
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    // A fatal failure inside the base SetUp returns only from that function, so it has to be
    // checked here before going on.
    if (HasFatalFailure()) return;
    AccountPreferenceManager::instance().clearCacheForTesting();
    api::DomainConfig::instance().clearLastDomain();
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    api::DomainConfig::instance().updateWebDomain();
    // The new host lists probe their hosts; let that settle before counting requests.
    const auto controller = api::DomainConfig::instance().apiDomainController();
    testsupport::spinUntil([&] { return controller && controller->validDomains().size() == emulator->hosts().size(); },
                           20000);
    emulator->clearRequests();

    token = accountName + QStringLiteral("-token");
    addAccount(accountName, token, kUserId);
    addAccount(kOther, kOther + QStringLiteral("-token"), kOtherUserId);
    emulator->control("keys.setDefaultKey", {{"account", "bob"}, {"defaultKey", kBobKey}});
    // The hub is shared by the whole process, so an entry for bob could remain from an earlier
    // test and has to be removed.
    hub().clearDefaultPublicKeyCacheFromAccountName(QStringLiteral("bob"));
  }

  // DomainConfig and the preferences are shared instances that outlive the fixture. They are reset
  // after the emulator is gone and before the base fixture is torn down, so a later test does not
  // start from this one's state.
  void TearDown() override {
    emulator.reset();
    api::DomainConfig::instance().clearLastDomain();
    api::DomainConfig::instance().updateWebDomain();
    AccountPreferenceManager::instance().clearCacheForTesting();
    recordtest::SignedInTest::TearDown();
  }

  // Registers the account on both sides with the same values: the emulator as the service, the
  // preferences as the client. The tests pass no user id to the hub, yet expect it in the request
  // path, which is why it is stored under the account's name here.
  void addAccount(const QString& name, const QString& accountToken, qint64 userId) {
    emulator->addAccount(name, accountToken, userId);
    auto& prefs = AccountPreferenceManager::instance();
    ASSERT_TRUE(prefs.setAccountKeyChainPassword(accountToken, AccountPreferenceManager::kToken, name));
    ASSERT_TRUE(prefs.setAccountPreference(userId, AccountPreferenceManager::kAccountID, name));
  }

  static IMManager& hub() { return IMManager::instance(); }

  // Runs the blocking call on a background queue, as its callers do, and waits for its answer.
  static QString offMain(const std::function<QString()>& call) {
    // The promise is shared because it can be moved but not copied, and a copyable job needs to
    // capture it. The job's own reference also keeps it alive until the value has been set.
    auto done = std::make_shared<std::promise<QString>>();
    std::future<QString> answer = done->get_future();
    platform::DispatchQueue::global()->async([call, done] { done->set_value(call()); });
    // Each poll waits zero seconds, so the condition itself never blocks this thread. A timeout
    // after 30000 ms is recorded as a failure, and get() then still waits for the answer.
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    return answer.get();
  }

  // Held by pointer so that it can be started after the base SetUp and stopped before the base
  // TearDown.
  std::unique_ptr<testsupport::ServiceEmulator> emulator;
  QString token;
};

}  // namespace

// Follows one fetch from request to cache, then repeats it for a second account while the log is
// captured.
TEST_F(HubPublicKeyTest, FetchesAsTheSignedInAccountAndCachesTheKeyWithItsFetchTime) {
  recordtest::LogCapture log;
  // The clock is read on both sides of the call, so the stored fetch time can be checked as a
  // range without knowing its exact value.
  const double before = platform::NetworkClock::sharedNetworkClock().networkDate();
  EXPECT_EQ(offMain([] { return hub().getDefaultPublicKeyFromAccountName("bob"); }), kBobKey);
  const double after = platform::NetworkClock::sharedNetworkClock().networkDate();

  // The path carries the id of the account that asks, while bob, whose key is wanted, appears only
  // as the target in the query.
  const QJsonObject seen = emulator->lastRequest("/brisvane/user/");
  EXPECT_EQ(seen.value("rawPath").toString(), QStringLiteral("/brisvane/user/%1/defaultkey").arg(kUserId));
  EXPECT_EQ(seen.value("query").toObject().value("target").toString(), "bob");
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), bearer(token));

  const auto cached = hub().contactPublicKeyCache("bob");
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->key, kBobKey);
  EXPECT_GE(cached->lastupdate_time, before);
  EXPECT_LE(cached->lastupdate_time, after);

  // Asked as another account: its user id and token go out.
  EXPECT_EQ(offMain([] {
              return hub().getDefaultPublicKeyFromAccountName("bob", 1.0, kOther, kOther + QStringLiteral("-token"));
            }),
            kBobKey);
  EXPECT_EQ(emulator->lastRequest("/brisvane/user/").value("rawPath").toString(),
            QStringLiteral("/brisvane/user/%1/defaultkey").arg(kOtherUserId));

  // The capture was opened before the first fetch, so the lines of both are searched for bob's key
  // and the signed-in account's token.
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(kBobKey)) << line.toStdString();
    EXPECT_FALSE(line.contains(token)) << line.toStdString();
  }
}

// The cache is seeded with time 5, far older than any current network time. A reply that was
// wrongly accepted would therefore replace "kept", and the unchanged entry proves that nothing was
// stored.
TEST_F(HubPublicKeyTest, RepliesThatAreNotAcceptedYieldNothingAndKeepTheCache) {
  hub().setDefaultPublicKeyCacheFromAccountName("bob", "kept", 5);
  struct Case {
    const char* name;
    QJsonObject script;
  };
  const QString path = QStringLiteral("/brisvane/user/%1/defaultkey").arg(kUserId);
  // Each case breaks one condition. In the last one the body would be acceptable by itself, with
  // status 1 and a text key; only the outer status 500 rules it out. The status inside "json"
  // belongs to the reply's body.
  const Case cases[] = {
      {"status 0", {{"json", QJsonObject{{"status", 0}, {"data", QJsonObject{{"defaultKey", "x"}}}}}}},
      {"no data", {{"json", QJsonObject{{"status", 1}}}}},
      {"not a dictionary", {{"json", QJsonArray{1, 2}}}},
      {"key not a text", {{"json", QJsonObject{{"status", 1}, {"data", QJsonObject{{"defaultKey", 5}}}}}}},
      {"server error",
       {{"status", 500}, {"json", QJsonObject{{"status", 1}, {"data", QJsonObject{{"defaultKey", "x"}}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject script = c.script;
    script.insert("path", path);
    emulator->respond(script);
    // isNull is stricter than isEmpty: an empty but non-null string would not count as no answer.
    EXPECT_TRUE(offMain([] { return hub().getDefaultPublicKeyFromAccountName("bob"); }).isNull());
    const auto cached = hub().contactPublicKeyCache("bob");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->key, "kept");
    EXPECT_EQ(cached->lastupdate_time, 5);
  }
}

// The test body runs on the main thread, so the direct call is the refused one and offMain gives
// the permitted one.
TEST_F(HubPublicKeyTest, TheMainThreadIsRefusedWithoutARequest) {
  recordtest::LogCapture log;
  EXPECT_TRUE(hub().getDefaultPublicKeyFromAccountName("bob").isNull());
  EXPECT_TRUE(log.waitFor("getDefaultPublicKeyFromAccountName refused on the main thread"));
  // A request made later from a background queue is the only one the service sees.
  EXPECT_EQ(offMain([] { return hub().getDefaultPublicKeyFromAccountName("bob"); }), kBobKey);
  EXPECT_EQ(emulator->requests("/brisvane/user/").size(), 1);
}

// The steps build on each other, each meeting the entry the previous one left. At 100 the key k1
// is stored; 99 is older and is ignored; a second 100 is not older and replaces it; 101 replaces
// that.
TEST_F(HubPublicKeyTest, CachedEntriesGiveWayOnlyToEntriesNotOlder) {
  struct Step {
    const char* key;
    double time;
    const char* expected;
  };
  const Step steps[] = {
      {"k1", 100, "k1"}, {"older", 99, "k1"}, {"same time", 100, "same time"}, {"newer", 101, "newer"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    hub().setDefaultPublicKeyCacheFromAccountName("bob", s.key, s.time);
    const auto cached = hub().contactPublicKeyCache("bob");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->key, s.expected);
  }
  // Clearing removes the entry altogether, time included, so the lookup has no value rather than
  // an empty key.
  hub().clearDefaultPublicKeyCacheFromAccountName("bob");
  EXPECT_FALSE(hub().contactPublicKeyCache("bob"));
}
