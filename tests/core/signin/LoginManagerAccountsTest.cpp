// Sign-in results, switching, logout, unlinking and the session's hooks, against the emulator.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "ApiTestSupport.h"
#include "NetworkDrain.h"
#include "RecordTestSupport.h"
#include "SecretServiceKeychain.h"
#include "TestSupport.h"
#include "core/api/calls/FileServerCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/BVSocketServicer.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/signin/IdleLogout.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "support/account/AccountTestSupport.h"

namespace {

// The tests work on process-wide singletons, so accounts left by one test would show up in the
// exact list comparisons of the next. SetUp and TearDown therefore both reset the account lists,
// and TearDown also empties the current name, the database, the preferences' cache and the
// keychain.
class LoginManagerAccountsTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    // A keychain file of the test's own: test processes run side by side.
    accounttest::freshStores();
    EmulatorTest::SetUp();
    // No list is not the same as an empty list: the tests below expect nullopt, through
    // has_value(), once the last name has left either list.
    login().setInAppAccounts(std::nullopt);
    login().setNeedCheckRemoteDeleteAccounts(std::nullopt);
    // The same id that signIn passes with the sign-in result. The clear-device and socket event
    // tests name "dev-1" as well, and count on it meaning this computer.
    login().setWebLoginDeviceId(QStringLiteral("dev-1"));
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observer captures this, so its token is kept for TearDown, which has to remove it before
    // the fixture is destroyed.
    logoutToken_ =
        center.addObserver(foundation::kUserLogoutNotification, {}, nullptr, [this](const platform::Notification& n) {
          // Counts only notifications that carry needlogout 1; a notification without the key
          // reads as 0 and is ignored.
          if (n.userInfo.value(QStringLiteral("needlogout")).toInt() == 1) ++logouts;
        });
  }
  void TearDown() override {
    // Removed first, so that anything posted by the steps below no longer reaches this fixture's
    // counter.
    platform::NotificationCenter::defaultCenter().removeObserver(logoutToken_);
    login().disconnectServer();
    login().setLoginAccountName(QStringLiteral(""));
    login().setInAppAccounts(std::nullopt);
    login().setNeedCheckRemoteDeleteAccounts(std::nullopt);
    // The session actions are set on the class, not on a servicer object, so they would outlive
    // the test that registered them.
    BVSocketServicer::setSessionActions({});
    EmulatorTest::TearDown();
    DataBaseManager::instance().resetForTesting();
    prefs().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  static LoginManager& login() { return LoginManager::instance(); }
  static AccountPreferenceManager& prefs() { return AccountPreferenceManager::instance(); }

  // An account signed in on this computer (and on the service) with a token and user id.
  void signIn(const QString& name, const QString& token, qint64 userId, bool current = true) {
    // Gives the emulator the same token and user id as the local session, so that later requests
    // made for the account match one the service knows. The sign-in reply itself is built below
    // rather than fetched.
    emulator->addAccount(name, token, userId);
    // The reply doubles as a marker for later checks: the stored email shows whether local data
    // was kept or wiped, and the upper-case nickname tells the display name apart from the user
    // name.
    login().setLoginParmsByResponse(QJsonObject{{"user_name", name},
                                                {"token", token},
                                                {"id", userId},
                                                {"competence", 3},
                                                {"email", name + "@example.com"},
                                                {"nickname", name.toUpper()}},
                                    QStringLiteral("dev-1"), true);
    // Storing a sign-in result lists the account but leaves the current one as it was, so making
    // it current takes this separate call. With current false a test gets an account that is only
    // listed.
    if (current) login().setLoginAccountName(name);
  }

  std::atomic<int> logouts{0};
  platform::NotificationCenter::ObserverToken logoutToken_ = 0;
};

TEST_F(LoginManagerAccountsTest, SignInResultIsStoredResetAndListedButNotMadeCurrent) {
  // Leftovers of an earlier sign-in under the same name. They are non-zero or non-empty, so the
  // zeros and the empty key expected below can only come from the sign-in resetting them.
  prefs().setContactListUpdate(99, QStringLiteral("ivan"));
  prefs().setDefaultPrikey(QStringLiteral("old-key"), QStringLiteral("ivan"));
  prefs().setHashKeyUpdate(1, QStringLiteral("ivan"));
  signIn(QStringLiteral("ivan"), QStringLiteral("tok-ivan"), 41, false);
  EXPECT_EQ(prefs().getTokenByAccountName("ivan"), "tok-ivan");
  EXPECT_EQ(prefs().getUUIDByAccountName("ivan"), "dev-1");
  EXPECT_EQ(prefs().getAccountID("ivan"), 41);
  EXPECT_EQ(prefs().getCompetenceByAccountName("ivan"), 3);
  EXPECT_EQ(prefs().getDisplayNameByAccountName("ivan"), "IVAN");
  EXPECT_EQ(prefs().getContactListUpdateByAccountName("ivan"), 0);
  EXPECT_EQ(prefs().getHashKeyUpdateByAccountName("ivan"), 0);
  EXPECT_EQ(prefs().getDefaultPrikeyByAccountName("ivan"), "");  // the device UUID changed
  EXPECT_EQ(login().inAppAccounts(), QStringList{"ivan"});
  EXPECT_NE(login().loginAccountName(), "ivan");
}

// Membership in the in-app list decides whether a switch is allowed. A refused switch must leave
// the current account alone and post no chat list update; an accepted one posts exactly once.
TEST_F(LoginManagerAccountsTest, SwitchingTakesOnlyInAppAccounts) {
  signIn(QStringLiteral("judy"), QStringLiteral("tok-judy"), 42, false);
  int posted = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto token = center.addObserver(foundation::kChatlistDataUpdateNotification, {}, nullptr,
                                        [&](const platform::Notification&) { ++posted; });
  recordtest::LogCapture log;
  EXPECT_FALSE(login().switchAccount(QString()));
  EXPECT_FALSE(login().switchAccount(QStringLiteral("stranger")));
  // Names are compared with their case: "Judy" is refused although "judy" is listed.
  EXPECT_FALSE(login().switchAccount(QStringLiteral("Judy")));
  EXPECT_EQ(posted, 0);
  EXPECT_NE(login().loginAccountName(), "judy");
  EXPECT_TRUE(login().switchAccount(QStringLiteral("judy")));
  EXPECT_EQ(login().loginAccountName(), "judy");
  EXPECT_EQ(posted, 1);
  center.removeObserver(token);
  EXPECT_TRUE(log.contains(QStringLiteral("Switch account fail, stranger is not in app accounts")));
  // Three calls were refused but only two are logged as failures: the unknown name and the wrongly
  // cased one.
  EXPECT_EQ(log.lines(QStringLiteral("Switch ")).filter(QStringLiteral("fail")).size(), 2);
  EXPECT_EQ(log.count(QStringLiteral("Switch ")), 0);  // the null name logs nothing
}

// The logout that also deletes local data must reach the server with the account's token.
TEST_F(LoginManagerAccountsTest, LogoutAndDeleteTellsTheServerWithTheTokenFirst) {
  signIn(QStringLiteral("kate"), QStringLiteral("tok-kate"), 43);
  // Drops what was recorded during sign-in, so the wait and the lastRequest call below see only
  // what the logout sends.
  emulator->clearRequests();
  login().logoutCurrentAccount(true);
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/web/logout/v1"), 1));
  const QJsonObject seen = emulator->lastRequest(QStringLiteral("/web/logout/v1"));
  EXPECT_EQ(seen.value("headers").toObject().value("authorization").toString(), apitest::bearer("tok-kate"));
  EXPECT_EQ(seen.value("headers").toObject().value("x-username").toString(), "kate");
  // The body holds the device id and nothing else; the account is identified by the two headers
  // checked above.
  EXPECT_EQ(seen.value("json").toObject(), QJsonObject({{"deviceId", "dev-1"}}));
  // A recorded request only shows that the logout arrived. This waits until the emulator's account
  // state lists a logout, which shows that the service also acted on it.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    const QJsonArray done = emulator->control("account.state").toObject().value("logouts").toArray();
    return !done.isEmpty();
  }));
  // Then everything local is gone and the interface is told.
  EXPECT_FALSE(login().checkAccountNameIsInAppAccounts("kate"));
  // A logout with deletion takes the name off both lists, whereas a plain logout moves it to the
  // list of accounts still to be checked for remote deletion.
  EXPECT_FALSE(login().checkAccountNameIsInNeedCheckRemoteDeleteAccounts("kate"));
  EXPECT_EQ(prefs().getTokenByAccountName("kate"), "");
  EXPECT_EQ(prefs().getEmailByAccountName("kate"), "");
  EXPECT_TRUE(testsupport::spinUntil([&] { return logouts.load() == 1; }));
}

// A plain logout drops the token and moves the name to the check list, but keeps the email and
// even leaves the account current. The second logout then runs on an account without a token and
// must still notify, which brings the count to 2.
TEST_F(LoginManagerAccountsTest, PlainLogoutKeepsTheDataAndTwoLogoutsPostTwice) {
  signIn(QStringLiteral("liam"), QStringLiteral("tok-liam"), 44);
  login().logoutCurrentAccount(false);
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/web/logout/v1"), 1));
  EXPECT_EQ(emulator->lastRequest(QStringLiteral("/web/logout/v1")).value("headers").toObject().value("authorization"),
            apitest::bearer("tok-liam"));
  EXPECT_EQ(login().needCheckRemoteDeleteAccounts(), QStringList{"liam"});
  EXPECT_EQ(prefs().getEmailByAccountName("liam"), "liam@example.com");
  EXPECT_EQ(prefs().getTokenByAccountName("liam"), "");
  EXPECT_EQ(login().loginAccountName(), "liam");
  login().logoutAndClearToken();
  EXPECT_TRUE(testsupport::spinUntil([&] { return logouts.load() == 2; }));

  // Clearing without marking a logout posts nothing more.
  login().setNeedLogout(false);
  // The need-logout flag was just lowered and this call clears the token without raising it, so
  // checkNeedLogout finds nothing to announce.
  login().clearTokenNotLogout();
  login().checkNeedLogout();
  // Proving that nothing was posted needs a drain first: compared at once, the count would still
  // be 2 with a late notification on its way.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(logouts.load(), 2);
}

// Unlike a plain logout, a logout ordered by the server leaves the token stored. The account is
// still unlinked, and the refused switch at the end shows that a stored token alone does not make
// an account usable.
TEST_F(LoginManagerAccountsTest, ServerLogoutUnlinksKeepingDataAndTheToken) {
  signIn(QStringLiteral("mona"), QStringLiteral("tok-mona"), 45);
  login().serverLogout(QStringLiteral("mona"));
  EXPECT_EQ(login().needCheckRemoteDeleteAccounts(), QStringList{"mona"});
  EXPECT_FALSE(login().inAppAccounts().has_value());
  EXPECT_EQ(prefs().getTokenByAccountName("mona"), "tok-mona");
  EXPECT_EQ(login().loginAccountName(), "mona");
  EXPECT_TRUE(testsupport::spinUntil([&] { return logouts.load() == 1; }));
  EXPECT_FALSE(login().switchAccount(QStringLiteral("mona")));
}

TEST_F(LoginManagerAccountsTest, UnlinkingEveryAccountLeavesNobodyCurrent) {
  signIn(QStringLiteral("nina"), QStringLiteral("tok-nina"), 46, false);
  signIn(QStringLiteral("omar"), QStringLiteral("tok-omar"), 47);
  login().brokenLinkAccount(QStringLiteral("stranger"), true);  // on neither list: only logged
  // Without forced deletion both accounts move from the in-app list to the check list, in the
  // order they signed in, and nobody stays current.
  login().brokenLinkAllInAppsAccountsNeedForceDelete(false);
  EXPECT_FALSE(login().inAppAccounts().has_value());
  EXPECT_EQ(login().needCheckRemoteDeleteAccounts(), (QStringList{"nina", "omar"}));
  EXPECT_EQ(login().loginAccountName(), "");
  // The in-app list is already gone here, so this call has only the check list to work on. It must
  // cover those names too, deleting their data and emptying that list.
  login().brokenLinkAllInAppsAccountsNeedForceDelete(true);
  EXPECT_FALSE(login().needCheckRemoteDeleteAccounts().has_value());
  EXPECT_EQ(prefs().getTokenByAccountName("omar"), "");
}

TEST_F(LoginManagerAccountsTest, ClearedDevicesAreDeletedAndOthersKept) {
  signIn(QStringLiteral("pia"), QStringLiteral("tok-pia"), 48, false);
  signIn(QStringLiteral("quin"), QStringLiteral("tok-quin"), 49, false);
  // Moves this account to the check list while the other two stay in the in-app list, so the
  // remote check below has to go through both lists.
  login().brokenLinkAccount(QStringLiteral("quin"), false);
  signIn(QStringLiteral("rosa"), QStringLiteral("tok-rosa"), 50, false);
  // The user id is passed as text and has to match the 49 given at sign-in; only this one of the
  // three accounts is marked as cleared on the service.
  emulator->control("account.clearDevice", {{"userId", "49"}, {"deviceId", "dev-1"}});
  emulator->clearRequests();
  recordtest::LogCapture log;
  login().inAppAccountsRemoteDeleteCheck();
  ASSERT_TRUE(log.waitFor(QStringLiteral("checkIsClear quin isClear YES")));
  ASSERT_TRUE(log.waitFor(QStringLiteral("checkIsClear pia isClear NO")));
  ASSERT_TRUE(log.waitFor(QStringLiteral("checkIsClear rosa isClear NO")));
  // One request for each account: two from the in-app list and one from the check list, although
  // none of them was made current.
  EXPECT_EQ(emulator->requests(QStringLiteral("/web/")).size(), 3);
  // The wipe runs in the background; dropping the name from the check list is its last step.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !login().needCheckRemoteDeleteAccounts().has_value(); }));
  EXPECT_EQ(prefs().getEmailByAccountName("quin"), "");
  EXPECT_EQ(prefs().getEmailByAccountName("pia"), "pia@example.com");
  EXPECT_EQ(login().inAppAccounts(), (QStringList{"pia", "rosa"}));

  // Without a user id nothing is asked.
  prefs().setAccountID(-1, QStringLiteral("pia"));
  emulator->clearRequests();
  login().checkIsClear(QStringLiteral("pia"));
  // The line prints the user id and then the device id, so "-1 dev-1" shows that the device was
  // known and only the user id was lacking.
  EXPECT_TRUE(log.waitFor(QStringLiteral("checkIsClear fail -1 dev-1")));
  EXPECT_TRUE(emulator->requests(QStringLiteral("/web/")).isEmpty());
}

// Every wipe of an account (logout with deletion, the idle logout, unlinking with deletion) leaves
// no keychain item of the account, as the Secret Service itself lists them; the other accounts'
// items stay.
TEST_F(LoginManagerAccountsTest, WipesLeaveNoKeychainItemOfTheAccount) {
  // The test reads the items back from the Secret Service itself, so it is skipped where none can
  // be used.
  SKIP_WITHOUT_SECRET_SERVICE();
  testsupport::SecretServiceKeychain keychain;
  // Forgets values cached earlier, so that reads after this point go to the keychain set up on the
  // line above.
  prefs().clearCacheForTesting();
  // What a sign-in with key sync leaves besides the sign-in reply.
  const auto signInWithSecrets = [&](const QString& name, qint64 userId, bool current) {
    signIn(name, QStringLiteral("tok-") + name, userId, current);
    AccountPreferenceManager& p = prefs();
    // ASSERT_TRUE returns without a value when it fails, so this lambda has to return void. Each
    // setter reports whether it stored its item.
    ASSERT_TRUE(p.setAccountKyberKemPrikey(QStringLiteral("kem-") + name, name));
    ASSERT_TRUE(p.setECPrikey(QStringLiteral("x25519-") + name, name));
    ASSERT_TRUE(p.setJWTToken(QStringLiteral("jwt-") + name, name));
    ASSERT_TRUE(p.API_setV5BackendJWTToken(QStringLiteral("jwt5-") + name, name));
    ASSERT_TRUE(p.setKeyZipString(QStringLiteral("zip-") + name, name));
    ASSERT_TRUE(p.setLoginVerifyCode(QStringLiteral("code-") + name, name));
    ASSERT_TRUE(
        p.setAccountKeyChainPassword(QStringLiteral("pay-") + name, QStringLiteral("K_PREF_PAY_PASSWORD"), name));
  };
  // The bystander: listed but never made current. Its items are recorded once here and compared as
  // a whole after each wipe, so a wipe that removes too much fails as well.
  signInWithSecrets(QStringLiteral("walt"), 60, false);
  const std::optional<QStringList> walt = keychain.accountsOf(QStringLiteral("walt"));
  ASSERT_TRUE(walt.has_value());
  // Shows that the lookup finds a known item, named as key, hyphen and account. Without this, an
  // empty answer after a wipe could just mean that the lookup finds nothing.
  ASSERT_TRUE(walt->contains(QStringLiteral("K_PREF_KEM_ACCOUNT_PRI_KEY-walt"))) << qPrintable(walt->join(' '));

  // Each wipe acts on the current account, which the loop signs in just before calling it. The
  // entries run in turn on the same session, so each has to leave it fit for the next sign-in.
  const struct {
    const char* name;
    bool logsOut;  // the service hears of it
    std::function<void()> wipe;
  } wipes[] = {
      {"logout with deletion", true, [] { login().logoutCurrentAccount(true); }},
      {"idle logout", true,
       [] {
         IdleLogout::idleCheck_setIdeleCheckTime(300);
         // An idle time of 301 seconds against the limit of 300 is over it by one, which is enough
         // to log out; exactly 300 would not be.
         IdleLogout idle([](std::function<void(double)> answer) { answer(301); });
         std::optional<bool> loggedOut;
         idle.idleCheck_idleCheckTimer([&](bool done) { loggedOut = done; });
         // The callback writes to a local variable and the IdleLogout object is local too, so the
         // lambda must not return before the answer is in.
         EXPECT_TRUE(testsupport::spinUntil([&] { return loggedOut.has_value(); }, 15000));
         EXPECT_TRUE(loggedOut.value_or(false));
         // The limit is a stored setting that the fixture does not reset, so it is switched off
         // again here for whatever runs next.
         IdleLogout::idleCheck_setIdeleCheckTime(IdleLogout::kIdleCheckOff);
       }},
      {"unlinking with deletion", false, [] { login().brokenLinkAccount(login().loginAccountName(), true); }},
  };
  qint64 userId = 61;
  for (const auto& w : wipes) {
    SCOPED_TRACE(w.name);
    const QString name = QStringLiteral("vera%1").arg(userId);
    // The name is built before the id is incremented, so the first round signs in "vera61" with id
    // 61 and the next "vera62" with 62. A fresh name each time keeps one round's leftovers from
    // being taken for another's.
    signInWithSecrets(name, userId++, true);
    ASSERT_FALSE(keychain.accountsOf(name).value_or(QStringList()).isEmpty());
    // Otherwise the logout request of the round before would satisfy the wait for one request
    // below.
    emulator->clearRequests();

    w.wipe();

    // The logout's own request, made in the background, is done by now.
    if (w.logsOut) {
      ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/web/logout/v1"), 1));
    }
    // The lookup may come back without a value. That is ruled out first, so that a missing answer
    // cannot pass for an empty list of items.
    const std::optional<QStringList> left = keychain.accountsOf(name);
    ASSERT_TRUE(left.has_value());
    EXPECT_TRUE(left->isEmpty()) << qPrintable(left->join(' '));
    EXPECT_EQ(keychain.accountsOf(QStringLiteral("walt")), walt);
    // Asks the preferences as well as the keychain: a key still held in their memory would be
    // returned here.
    EXPECT_EQ(prefs().getAccountKyberKemPrikeyByAccountName(name), QStringLiteral(""));
  }
  EXPECT_EQ(login().inAppAccounts(), QStringList{"walt"});
}

// The wipe of a device the service cleared waits on the keychain and the account's files: it
// must get done while the GUI thread is busy and runs none of its events.
TEST_F(LoginManagerAccountsTest, AClearedDeviceIsWipedWithoutTheGuiThread) {
  signIn(QStringLiteral("yara"), QStringLiteral("tok-yara"), 70, false);
  emulator->control("account.clearDevice", {{"userId", "70"}, {"deviceId", "dev-1"}});
  login().checkIsClear(QStringLiteral("yara"));
  // Waits without running the GUI thread's events; leaving the account list is the wipe's last step.
  const auto wiped = [] { return !login().checkAccountNameIsInAppAccounts(QStringLiteral("yara")); };
  // A steady clock is not moved by changes to the system time, so the wait stays bounded at 15
  // seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!wiped() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop ends either because the wipe is done or because time ran out, so the condition is
  // asked once more to tell which. The token can be checked right after it, since the name leaves
  // the list last.
  EXPECT_TRUE(wiped());
  EXPECT_EQ(prefs().getTokenByAccountName(QStringLiteral("yara")), QStringLiteral(""));
}

// The subsystems below the session reach it through the hooks registered at start.
TEST_F(LoginManagerAccountsTest, SocketDeviceEventsAndTokenFailuresReachTheSession) {
  LoginManager::registerSessionHooks();
  signIn(QStringLiteral("sam"), QStringLiteral("tok-sam"), 51);
  // Events are handed straight to this object, which needs only a user name to say whose session
  // they concern.
  auto servicer = std::make_shared<BVSocketServicer>();
  servicer->setUserName(QStringLiteral("sam"));
  // Another device's logout is not ours.
  servicer->recieveUserNotify(QJsonObject{{"type", 12}, {"deviceId", "dev-2"}});
  EXPECT_EQ(login().inAppAccounts(), QStringList{"sam"});
  // The same event type with this computer's device id unlinks the account but keeps its data, as
  // the stored email shows.
  servicer->recieveUserNotify(QJsonObject{{"type", 12}, {"deviceId", "dev-1"}});
  EXPECT_EQ(login().needCheckRemoteDeleteAccounts(), QStringList{"sam"});
  EXPECT_EQ(prefs().getEmailByAccountName("sam"), "sam@example.com");
  EXPECT_TRUE(testsupport::spinUntil([&] { return logouts.load() == 1; }));
  // Removal of this device deletes the account's data.
  servicer->recieveUserNotify(QJsonObject{{"type", 11}, {"deviceId", "dev-1"}});
  // The account had already left the in-app list, so the removal event must also work on one that
  // is only on the check list.
  EXPECT_FALSE(login().needCheckRemoteDeleteAccounts().has_value());
  EXPECT_EQ(prefs().getEmailByAccountName("sam"), "");

  signIn(QStringLiteral("tina"), QStringLiteral("tok-tina"), 52);
  auto& center = platform::NotificationCenter::defaultCenter();
  const QString tokenFail = foundation::kApiReceiveTokenFailNotification;
  center.post(tokenFail, QVariant(), QVariantMap{{"accountName", "someone"}});
  EXPECT_EQ(login().inAppAccounts(), QStringList{"tina"});
  // The list is checked with no wait in between, so the hook has to finish its work within the
  // post call.
  center.post(tokenFail, QVariant(), QVariantMap{{"accountName", "tina"}});
  EXPECT_EQ(login().needCheckRemoteDeleteAccounts(), QStringList{"tina"});
}

// A refused token goes with the session: kept, the next start would sign in with it and be
// logged out at once. Only the refused account's token goes; its data and another's token stay.
TEST_F(LoginManagerAccountsTest, ARefusedTokenIsRemovedWithTheSession) {
  LoginManager::registerSessionHooks();
  signIn(QStringLiteral("vera"), QStringLiteral("tok-vera"), 54, false);
  // The account whose token is refused is the current one; the one signed in before it is there to
  // show that its token survives.
  signIn(QStringLiteral("walt"), QStringLiteral("tok-walt"), 55);
  platform::NotificationCenter::defaultCenter().post(foundation::kApiReceiveTokenFailNotification, QVariant(),
                                                     QVariantMap{{"accountName", "walt"}});
  EXPECT_TRUE(testsupport::spinUntil([&] { return logouts.load() == 1; }));
  // Read again from the keychain, not the preferences' memory.
  prefs().clearCacheForTesting();
  EXPECT_EQ(prefs().getTokenByAccountName("walt"), "");
  EXPECT_TRUE(login().token().isEmpty()) << "the start would sign in again";
  EXPECT_EQ(prefs().getEmailByAccountName("walt"), "walt@example.com");
  EXPECT_EQ(prefs().getTokenByAccountName("vera"), "tok-vera");
}

TEST_F(LoginManagerAccountsTest, TheNewVersionFlagPostsOnlyOnChange) {
  int posted = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto token = center.addObserver(foundation::kUpdateTabbarAppIconBadgeNotification, {}, nullptr,
                                        [&](const platform::Notification&) { ++posted; });
  // The flag lives in the singleton, so its starting value is read rather than assumed. Of the
  // three calls below, the first and the last repeat the value already set, which leaves one
  // change and one post.
  const bool before = login().haveNewVersionInStore();
  login().setHaveNewVersionInStore(before);
  login().setHaveNewVersionInStore(!before);
  login().setHaveNewVersionInStore(!before);
  center.removeObserver(token);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(login().haveNewVersionInStore(), !before);
  // Puts the flag back only after the observer is gone and the count is checked, since this change
  // may post too.
  login().setHaveNewVersionInStore(before);
}

TEST_F(LoginManagerAccountsTest, FeedbackAnswersBecomeCodeAndReply) {
  signIn(QStringLiteral("uma"), QStringLiteral("tok-uma"), 53);
  struct Answer {
    std::atomic<bool> done{false};
    qint64 code = 0;
    std::optional<QJsonObject> reply;
  };
  auto send = [&] {
    // Shared with the callback, which keeps its own reference: a reply that comes after the
    // 15-second wait has given up still writes to a live object.
    auto answer = std::make_shared<Answer>();
    login().sendFeedbackToServer(QStringLiteral("subject"), QStringLiteral("it broke"), {}, nullptr,
                                 [answer](qint64 code, const std::optional<QJsonObject>& reply) {
                                   answer->code = code;
                                   answer->reply = reply;
                                   // Set last, so that a waiter that sees done as true also sees
                                   // the code and reply written before it, even if the callback
                                   // runs on another thread.
                                   answer->done = true;
                                 });
    EXPECT_TRUE(testsupport::spinUntil([&] { return answer->done.load(); }, 15000));
    return answer;
  };
  auto ok = send();
  EXPECT_EQ(ok->code, 1);
  ASSERT_TRUE(ok->reply.has_value());
  EXPECT_EQ(ok->reply->value("status").toInt(), 1);

  const QString path = emulator->lastRequest().value("path").toString();
  // The path is taken from the request just made, so the canned answer hits the same call. Its
  // body is valid JSON, yet a refusal must deliver the HTTP status 413 as the code and no reply at
  // all.
  emulator->respond({{"path", path}, {"status", 413}, {"json", QJsonObject{{"status", 0}}}});
  auto refused = send();
  EXPECT_EQ(refused->code, 413);
  EXPECT_FALSE(refused->reply.has_value());
}

}  // namespace

namespace {

TEST_F(LoginManagerAccountsTest, AnEmptyAvatarKeyDropsTheCachedOwnImage) {
  signIn(QStringLiteral("alice"), QStringLiteral("alice-token"), 701);
  auto& media = DNMRMediaFileManager::instance();
  const QString key = DNMRMediaFileManager::getProfilePhotoFileName();
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  // Stored under the name of the own profile photo, not under a photo key. That name stays the
  // same while the photo key changes, so the image has to be dropped explicitly.
  media.storeImage(image, key);
  EXPECT_TRUE(login().setLoginPhotoKey(QStringLiteral("photo-key-1")));
  EXPECT_FALSE(media.imageFromCacheForKey(key).isNull()) << "another key leaves the cache alone";
  EXPECT_EQ(login().loginPhotoKey(), QStringLiteral("photo-key-1"));
  login().setLoginPhotoKey(QStringLiteral(""));
  EXPECT_TRUE(media.imageFromCacheForKey(key).isNull());
  EXPECT_EQ(login().loginPhotoKey(), QStringLiteral(""));
}

}  // namespace

namespace {

// A clicked notification opens its chat: a service account, a stored group, a person or a bot
// (whose room is made with the bot kind); an unknown group or another type opens nothing.
TEST_F(LoginManagerAccountsTest, AClickedNotificationOpensItsChat) {
  signIn(QStringLiteral("alice"), QStringLiteral("alice-token"), 701);
  // The stored group and the chat rooms live in the database, so it has to be open before the
  // group is created.
  ASSERT_TRUE(DataBaseManager::instance().getDBQueue());
  QStringList opened;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kLocalNotificationProcessNotification, {}, nullptr, [&](const platform::Notification& n) {
        // Flattens every pair of the notification to "key=value", so the list comparison below
        // also fails when an extra pair or a second notification comes along.
        for (auto it = n.userInfo.begin(); it != n.userInfo.end(); ++it)
          opened << it.key() + QLatin1Char('=') + it.value().toString();
      });
  // Only group 55 is stored. The senders "chatroom#55" and "chatroom#56" differ in nothing but
  // that, so the second shows that an unknown group opens nothing.
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 55;
  group->type = 0;
  ASSERT_TRUE(group->create());
  struct Case {
    QVariantMap data;
    QString expected;  // empty: nothing opens
  };
  const std::vector<Case> cases = {
      {{{"type", 2}, {"sender", "official1"}}, QStringLiteral("officialAccountChat=official1")},
      {{{"type", 1}, {"sender", "chatroom#55"}}, QStringLiteral("group=55")},
      {{{"type", 1}, {"sender", "chatroom#56"}}, {}},
      {{{"type", 1}, {"sender", "@helpbot"}}, QStringLiteral("chat=@helpbot")},
      {{{"type", 1}, {"sender", "carol"}}, QStringLiteral("chat=carol")},
      {{{"type", 5}, {"sender", "carol"}}, {}},
  };
  for (const auto& c : cases) {
    opened.clear();
    login().viewcontrollerActionFromNotificationData(c.data);
    if (c.expected.isEmpty()) {
      // With nothing expected there is no event to wait for, so pending work is drained before the
      // list is taken as empty.
      ASSERT_TRUE(testsupport::drainWithNetwork());
      EXPECT_TRUE(opened.isEmpty()) << c.data.value("sender").toString().toStdString();
    } else {
      EXPECT_TRUE(testsupport::spinUntil([&] { return !opened.isEmpty(); }))
          << c.data.value("sender").toString().toStdString();
      EXPECT_EQ(opened, QStringList{c.expected});
    }
  }
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  // Opening the chats also created their rooms: kind 3 for the sender starting with "@", kind 0
  // for the person. The last check shows that the person got no room of the bot kind.
  EXPECT_TRUE(ChatRoom::readByAccountName(QStringLiteral("@helpbot"), 3));
  EXPECT_TRUE(ChatRoom::readByAccountName(QStringLiteral("carol"), 0));
  EXPECT_FALSE(ChatRoom::readByAccountName(QStringLiteral("carol"), 3));
}

}  // namespace
