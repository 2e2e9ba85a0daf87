// The first launch, on the real program: with no database file ("*.sqlite") in the program's
// folder, every user setting and every keychain item of the program is removed before the window
// is chosen, so a token and automatic login left from an earlier installation open the login
// window. Once an account's database exists (the marker file beside it), later launches keep
// them and open the main window.
//
// Profiles are prepared and read back by child processes of this test through the program's own
// settings, keychain and database layers, each on the profile's folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "ProgramRun.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

namespace {

const char kProfileVariable[] = "DNMR_TEST_PROFILE";
const char kStepVariable[] = "DNMR_TEST_PROFILE_STEP";
const char kAccount[] = "alice";
const char kToken[] = "alice-login-token";
const char kOwnKey[] = "K_TEST_SEEDED";
const char kOtherService[] = "org.example.other-program";

// Points this (child) process at the profile's folders; before any of them is used.
void useProfile(const QString& root) {
  const QByteArray base = root.toUtf8();
  qputenv("HOME", base + "/home");
  qputenv("XDG_CONFIG_HOME", base + "/config");
  qputenv("XDG_DATA_HOME", base + "/data");
  qputenv("XDG_CACHE_HOME", base + "/cache");
  qputenv("DNMR_KEYCHAIN_FILE", base + "/keychain.json");
}

// Runs one step of the child below on the profile.
void profileStep(const apptest::Profile& profile, const QString& step) {
  testsupport::runChildTest(
      QStringLiteral("FirstLaunchChild.ProfileStep"),
      {{QString::fromLatin1(kProfileVariable), profile.root}, {QString::fromLatin1(kStepVariable), step}});
}

bool hasDatabaseFile(const apptest::Profile& profile) {
  const QDir folder(profile.root + QStringLiteral("/data/") + platform::Bundle::identifier());
  return !folder.entryList({QStringLiteral("*.sqlite")}, QDir::Files).isEmpty();
}

// Starts the program on the profile and answers the class of its first window.
QString firstWindowOf(const apptest::Profile& profile) {
  apptest::ProgramRun program(profile.environment());
  if (!program.start()) return QStringLiteral("(did not start)");
  const QString window = program.waitForFirstWindow();
  EXPECT_FALSE(window.isEmpty()) << qPrintable(program.output());
  program.terminate();
  return window;
}

TEST(FirstLaunchTest, AFirstLaunchRemovesTheProgramsSettingsAndKeychainItemsBeforeChoosingTheWindow) {
  const apptest::Profile profile = apptest::freshProfile(QStringLiteral("first-launch"));
  profileStep(profile, QStringLiteral("seed"));
  ASSERT_FALSE(hasDatabaseFile(profile));

  EXPECT_EQ(firstWindowOf(profile), QStringLiteral("LoginWindowController"))
      << "a token and automatic login are gone before the window is chosen";
  profileStep(profile, QStringLiteral("expect-reset"));
}

TEST(FirstLaunchTest, OnceAnAccountsDatabaseExistsLaterLaunchesKeepThem) {
  const apptest::Profile profile = apptest::freshProfile(QStringLiteral("later-launch"));
  profileStep(profile, QStringLiteral("seed"));
  EXPECT_EQ(firstWindowOf(profile), QStringLiteral("LoginWindowController"));
  profileStep(profile, QStringLiteral("expect-reset"));

  // A sign-in opens the account's database, which leaves the marker beside it.
  profileStep(profile, QStringLiteral("seed-signed-in"));
  ASSERT_TRUE(hasDatabaseFile(profile));
  for (int launch = 1; launch <= 2; ++launch) {
    EXPECT_EQ(firstWindowOf(profile), QStringLiteral("MainWindowController")) << "launch " << launch;
    profileStep(profile, QStringLiteral("expect-kept"));
  }
}

// The log names each line's thread: the keychain read of the signed-in account and the open of
// its database run on another thread than the one that began the start-up (the GUI thread).
TEST(FirstLaunchTest, TheDatabaseOpenAndKeychainReadsRunOffTheGuiThread) {
  const apptest::Profile profile = apptest::freshProfile(QStringLiteral("off-gui-thread"));
  profileStep(profile, QStringLiteral("seed-signed-in"));
  apptest::ProgramRun program(profile.environment());
  ASSERT_TRUE(program.start());
  ASSERT_EQ(program.waitForFirstWindow(), QStringLiteral("MainWindowController")) << qPrintable(program.output());
  program.terminate();
  const QString output = program.output();
  // "[time] [thread] [level] [file:line] [function] text"
  auto threadOf = [&output](const QString& text) {
    const QRegularExpression line(
        QStringLiteral(R"(\] \[(\d+)\] \[\w+\] \[[^\]]*\] \[[^\]]*\] %1)").arg(QRegularExpression::escape(text)));
    return line.match(output).captured(1);
  };
  const QString gui = threadOf(QStringLiteral("applicationDidFinishLaunching"));
  ASSERT_FALSE(gui.isEmpty()) << qPrintable(output);
  for (const QString& step :
       {QStringLiteral("Init LoginManager"), QStringLiteral("account database opened and its tables checked")}) {
    const QString thread = threadOf(step);
    EXPECT_FALSE(thread.isEmpty()) << qPrintable(step) << " not logged";
    EXPECT_NE(thread, gui) << qPrintable(step);
  }
  profileStep(profile, QStringLiteral("expect-kept"));
}

// Runs only as a child of the tests above: prepares the profile ("seed": a token and automatic
// login for an account, a setting and keychain items of the program and an item of another
// program; "seed-signed-in": the same after the account's database was opened) or checks what a
// launch left of it ("expect-reset", "expect-kept").
TEST(FirstLaunchChild, ProfileStep) {
  const QString root = qEnvironmentVariable(kProfileVariable);
  const QString step = qEnvironmentVariable(kStepVariable);
  if (root.isEmpty()) GTEST_SKIP() << "runs only as a child of the first-launch tests";
  useProfile(root);
  const QString account = QString::fromLatin1(kAccount);
  const QString ownKey = QString::fromLatin1(kOwnKey);
  const QString otherService = QString::fromLatin1(kOtherService);
  platform::UserDefaults& defaults = platform::UserDefaults::standard();
  LoginManager& session = LoginManager::instance();

  if (step.startsWith(QStringLiteral("seed"))) {
    ASSERT_TRUE(session.setLoginAccountName(account));
    ASSERT_TRUE(AccountPreferenceManager::instance().setAccountKeyChainPassword(
        QString::fromLatin1(kToken), QString::fromLatin1(AccountPreferenceManager::kToken), account));
    ASSERT_TRUE(session.setAutoLoginEnable(true));
    ASSERT_TRUE(defaults.setObject(QStringLiteral("seeded"), ownKey));
    ASSERT_TRUE(platform::Keychain::savePassword(otherService, account, "other secret"));
    if (step == QStringLiteral("seed-signed-in")) {
      ASSERT_TRUE(DataBaseManager::instance().getDBQueueWithAccountName(account));
      DataBaseManager::instance().resetForTesting();
    }
    ASSERT_TRUE(defaults.synchronize());
    return;
  }

  const bool reset = step == QStringLiteral("expect-reset");
  ASSERT_TRUE(reset || step == QStringLiteral("expect-kept")) << qPrintable(step);
  const QString service = platform::Keychain::getServiceName();
  const auto storedName =
      platform::Keychain::readPassword(service, QString::fromLatin1(LoginManager::kLoginAccountKeychainAccount));
  const QString token = AccountPreferenceManager::instance().getTokenByAccountName(account);
  if (reset) {
    EXPECT_FALSE(defaults.objectForKey(ownKey).isValid());
    EXPECT_FALSE(session.getAutoLoginEnable());
    EXPECT_EQ(storedName.status, platform::Keychain::Status::NotFound);
    EXPECT_TRUE(token.isEmpty()) << qPrintable(token);
  } else {
    EXPECT_EQ(defaults.stringForKey(ownKey), QStringLiteral("seeded"));
    EXPECT_TRUE(session.getAutoLoginEnable());
    EXPECT_EQ(storedName.secret, QByteArray(kAccount));
    EXPECT_EQ(token, QString::fromLatin1(kToken));
  }
  // Only the program's own service is purged.
  const auto other = platform::Keychain::readPassword(otherService, account);
  EXPECT_EQ(other.status, platform::Keychain::Status::Found);
  EXPECT_EQ(other.secret, QByteArray("other secret"));
}

}  // namespace
