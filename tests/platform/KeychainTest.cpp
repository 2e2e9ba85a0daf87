/*
 * Checks how Keychain saves, reads, deletes and purges secrets, first in its JSON file store and
 * then in a Secret Service reached through libsecret. The store in use is state shared by the
 * whole process, so tests select one explicitly and reset it afterwards. Cases that need a
 * different bus or keyring start this same executable again with one KeychainChild test, an
 * environment variable telling that test it was meant to run. Throughout, NotFound means the store
 * was read and lacks the item, while Unavailable means it could not be read.
 */
#include "platform/Keychain.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"

using platform::Keychain;
using Status = platform::Keychain::Status;

namespace {

// The explicit length is needed because the text begins with a zero byte, at which a length-less
// constructor would stop: 4 bytes, " pass" 5, the newline 1, "phrase" 6 and the closing zero 1
// make 17. It shows that secrets survive as bytes, including ones that are not valid UTF-8.
const QByteArray kBinarySecret = QByteArray("\x00\x01\xfe\xff pass\nphrase\x00", 17);

// A new UUID per call keeps tests from meeting each other's items, or a user's, in a shared store.
QString uniqueService() {
  return "com.dunmar.test." + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Returns the permission bits without the file type, so a regular file with st_mode 0100600 gives
// 0600. A path that cannot be examined gives -1, which equals no mode a test expects.
int modeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The exit code stays -1 unless the process ended normally, so a crashed or killed child cannot
// look successful.
struct ChildRun {
  int exitCode = -1;
  QString output;
};

// Runs one test of this executable in a new process (optionally under a wrapper command).
ChildRun runChild(const QString& test, const QProcessEnvironment& env, const QStringList& wrapper = {}) {
  // A wrapper comes first and receives the executable and its filter as arguments; without one,
  // the executable itself is the command.
  QStringList command = wrapper;
  command << QCoreApplication::applicationFilePath() << "--gtest_filter=" + test;
  QProcess child;
  child.setProcessEnvironment(env);
  // Log warnings and the test report may go to different streams; merged, both can be searched in
  // one string.
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(command.first(), command.mid(1));
  ChildRun run;
  // After 90 seconds the child is killed and waited for, so its remaining output can still be read
  // and added after the note.
  if (!child.waitForFinished(90000)) {
    child.kill();
    child.waitForFinished();
    run.output = "child timed out\n";
  }
  run.output += QString::fromUtf8(child.readAll());
  if (child.exitStatus() == QProcess::NormalExit) run.exitCode = child.exitCode();
  return run;
}

// Exit code 0 is not enough, because a run whose only test was skipped, or whose filter matched
// none, ends with 0 as well. The report must therefore also say that one test passed and mention
// no skip.
void expectChildPassed(const ChildRun& run) {
  EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
  EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << qPrintable(run.output);
  EXPECT_FALSE(run.output.contains("SKIPPED")) << qPrintable(run.output);
}

// Set to 1 where a Secret Service is expected to be present, so that its absence fails the run
// instead of quietly skipping tests.
bool secretServiceRequired() {
  return qEnvironmentVariable("DNMR_REQUIRE_SECRET_SERVICE") == "1";
}

// A macro, not a function, because FAIL and GTEST_SKIP return from the function they stand in, and
// it is the calling test or SetUp that has to end. The do-while makes it a single statement.
#define SKIP_OR_FAIL_WITHOUT(condition, message)                                            \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      if (secretServiceRequired()) FAIL() << (message);                                     \
      GTEST_SKIP() << (message) << " (DNMR_REQUIRE_SECRET_SERVICE=1 makes this a failure)"; \
    }                                                                                       \
  } while (0)

// ---------------------------------------------------------------------------------------------
// Service names.

TEST(KeychainNames, ServiceNamesComeFromTheBundle) {
  // The service name is the bundle identifier, a dot and K_KEYCHAIN_NAME, with "name" standing in
  // when the key is absent. A key that is present but empty is kept, giving "com.example.app."
  // with nothing after the dot. The old name ignores the key; a null entry leaves it unchecked.
  const struct {
    const char* config;
    const char* service;
    const char* oldService;
  } cases[] = {
      {R"({"CFBundleIdentifier": "com.example.app", "K_KEYCHAIN_NAME": "vault"})", "com.example.app.vault",
       "com.example.app.kBrisvaneServiceName"},
      {R"({"CFBundleIdentifier": "com.example.app"})", "com.example.app.name", "com.example.app.kBrisvaneServiceName"},
      {R"({"CFBundleIdentifier": "com.example.app", "K_KEYCHAIN_NAME": ""})", "com.example.app.", nullptr},
  };
  for (const auto& c : cases) {
    const QString path = testsupport::freshDir() + "/bundle.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.config);
    // Closing flushes the buffered text; the configuration is read from disk right after.
    file.close();
    ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
    EXPECT_EQ(Keychain::getServiceName(), c.service) << c.config;
    if (c.oldService) {
      EXPECT_EQ(Keychain::getOLDServiceName(), c.oldService) << c.config;
    }
  }
  // A null path drops the override, so later tests in this process see the built-in identifier
  // again, as the next line confirms.
  platform::Bundle::overrideConfigurationFile(QString());
  EXPECT_EQ(Keychain::getServiceName(), "com.dunmar.desktop.name");
}

// ---------------------------------------------------------------------------------------------
// The file store.

class KeychainFileStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The "store" folder is not made here: the store has to create it, and that is what lets a
    // later test check the mode it gives the folder.
    folder_ = testsupport::freshDir("kc") + "/store";
    path_ = folder_ + "/keychain.json";
    Keychain::useFileStoreForTesting(path_);
  }
  // Forgets the chosen store, so that the next test does not go on using this file.
  void TearDown() override { Keychain::resetForTesting(); }

  QString folder_;
  QString path_;
};

TEST_F(KeychainFileStore, RoundTripUpdateAndDelete) {
  const QString service = uniqueService();
  // 5000 bytes followed by the 17 binary ones, 5017 in all.
  const QByteArray large = QByteArray(5000, 'x') + kBinarySecret;
  // Every round uses the same service and account, so the NotFound at its start also proves that
  // the round before left nothing behind. The empty secret must read as Found with no bytes,
  // distinct from a missing item.
  for (const QByteArray& secret : {kBinarySecret, QByteArray(), large}) {
    EXPECT_EQ(Keychain::readPassword(service, "acct").status, Status::NotFound);
    ASSERT_TRUE(Keychain::savePassword(service, "acct", secret));
    Keychain::ReadResult read = Keychain::readPassword(service, "acct");
    EXPECT_EQ(read.status, Status::Found);
    EXPECT_EQ(read.secret, secret);

    // Saving to an existing account replaces its secret.
    ASSERT_TRUE(Keychain::savePassword(service, "acct", "second"));
    EXPECT_EQ(Keychain::readPassword(service, "acct").secret, "second");

    EXPECT_EQ(Keychain::deletePassword(service, "acct"), Status::Found);
    // The first delete reports Found because it removed something; a second one finds nothing and
    // is not an error of the store.
    EXPECT_EQ(Keychain::deletePassword(service, "acct"), Status::NotFound);
    EXPECT_EQ(Keychain::readPassword(service, "acct").status, Status::NotFound);
  }
}

TEST_F(KeychainFileStore, PurgeRemovesOnlyThatService) {
  const QString a = uniqueService();
  const QString b = uniqueService();
  ASSERT_TRUE(Keychain::savePassword(a, "one", "1"));
  ASSERT_TRUE(Keychain::savePassword(a, "two", "2"));
  // The same account name as in the first service, so a purge that matched on accounts alone would
  // be noticed.
  ASSERT_TRUE(Keychain::savePassword(b, "one", "b1"));

  EXPECT_TRUE(Keychain::purgeService(a));
  EXPECT_EQ(Keychain::readPassword(a, "one").status, Status::NotFound);
  EXPECT_EQ(Keychain::readPassword(a, "two").status, Status::NotFound);
  EXPECT_EQ(Keychain::readPassword(b, "one").secret, "b1");
  EXPECT_TRUE(Keychain::purgeService(a));  // nothing left: still fine
}

TEST_F(KeychainFileStore, FileAndFolderArePrivateAndLeaveNoTemporaries) {
  ASSERT_TRUE(Keychain::savePassword(uniqueService(), "acct", kBinarySecret));
  // The second save meets an existing file, so the checks below cover replacing the file as well
  // as creating it.
  ASSERT_TRUE(Keychain::savePassword(uniqueService(), "acct", "more"));
  EXPECT_EQ(modeOf(path_), 0600);
  EXPECT_EQ(modeOf(folder_), 0700);
  // Hidden entries are listed too, so a leftover temporary or lock file with a leading dot would
  // show up.
  EXPECT_EQ(QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"keychain.json"});
}

TEST_F(KeychainFileStore, DamagedFileIsUnavailableAndLeftIntact) {
  const QString service = uniqueService();
  ASSERT_TRUE(Keychain::savePassword(service, "acct", "secret"));
  QFile file(path_);
  // WriteOnly truncates, so the valid store is replaced by JSON that breaks off inside a string.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\"truncated");
  file.close();

  // Nothing can be said about any account when the file cannot be parsed, so an account that was
  // never saved gives the same status as one that was.
  EXPECT_EQ(Keychain::readPassword(service, "acct").status, Status::Unavailable);
  EXPECT_EQ(Keychain::readPassword(service, "other").status, Status::Unavailable);
  // Every change must be refused, since writing a new store here would discard whatever could
  // still be recovered. The last check compares the bytes to prove that nothing was written.
  EXPECT_FALSE(Keychain::savePassword(service, "acct", "new"));
  EXPECT_EQ(Keychain::deletePassword(service, "acct"), Status::Unavailable);
  EXPECT_FALSE(Keychain::purgeService(service));
  EXPECT_EQ(readAll(path_), "{\"truncated");
}

TEST_F(KeychainFileStore, ConcurrentWritersLoseNothing) {
  const QString service = uniqueService();
  std::vector<std::thread> writers;
  for (int t = 0; t < 6; ++t) {
    // The thread number is captured by value because the loop goes on changing it; the service
    // name can be a reference since all threads are joined before it goes away.
    writers.emplace_back([t, &service] {
      for (int i = 0; i < 8; ++i)
        Keychain::savePassword(service, QString("a%1-%2").arg(t).arg(i), QByteArray::number(t * 100 + i));
    });
  }
  // Results are read only after all writers have ended. Six threads with eight accounts each make
  // 48 items in one file; were two writers to load, change and store it at the same time, one
  // would drop the other's item. Each value is distinct: thread 3, item 5 is account "a3-5" with
  // secret "305".
  for (std::thread& w : writers) w.join();
  for (int t = 0; t < 6; ++t)
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(Keychain::readPassword(service, QString("a%1-%2").arg(t).arg(i)).secret,
                QByteArray::number(t * 100 + i));
}

// ---------------------------------------------------------------------------------------------
// Choosing the store.

TEST(KeychainBackend, EnvironmentVariableForcesTheFileStore) {
  const QString path = testsupport::freshDir() + "/forced/keychain.json";
  // Set before the reset, because the store is chosen at the first use that follows it.
  qputenv("DNMR_KEYCHAIN_FILE", path.toUtf8());
  Keychain::resetForTesting();
  EXPECT_EQ(Keychain::backend(), Keychain::Backend::FileStore);
  EXPECT_EQ(Keychain::fileStorePath(), path);
  EXPECT_TRUE(Keychain::savePassword(uniqueService(), "acct", "x"));
  EXPECT_TRUE(QFile::exists(path));
  // A file store asked for by the variable is a deliberate choice, so a missing item in it is not
  // marked as a fallback.
  EXPECT_FALSE(Keychain::readPassword(uniqueService(), "acct").fallback);
  // Removed before resetting, or the next choice in this process would be forced to this file
  // again.
  qunsetenv("DNMR_KEYCHAIN_FILE");
  Keychain::resetForTesting();
}

// Without any session bus the file store is chosen, with one warning; a Secret Service that was
// chosen but cannot be reached is Unavailable, never NotFound.
TEST(KeychainBackend, DeadSessionBus) {
  // A separate process is used because the bus address has to be in place before anything
  // connects, and because no store may have been chosen yet.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + testsupport::freshDir() + "/no-bus-here");
  env.insert("DNMR_KEYCHAIN_CHILD", "dead-bus");
  // An inherited value would force the file store, and the child would never try the Secret
  // Service.
  env.remove("DNMR_KEYCHAIN_FILE");
  const ChildRun run = runChild("KeychainChild.DeadBus", env);
  expectChildPassed(run);
  // The child makes many Keychain calls, yet the warning must appear once, not once per call.
  EXPECT_EQ(run.output.count("the Secret Service is unavailable"), 1) << qPrintable(run.output);
}

TEST(KeychainChild, DeadBus) {
  // In an ordinary run of all tests the variable is absent and this body is skipped, since it
  // relies on the environment its parent prepares.
  if (qEnvironmentVariable("DNMR_KEYCHAIN_CHILD") != "dead-bus")
    GTEST_SKIP() << "runs as the child of KeychainBackend.DeadBus";
  EXPECT_FALSE(Keychain::secretServiceAnswers());
  EXPECT_EQ(Keychain::backend(), Keychain::Backend::FileStore);
  const QString expectedFile = platform::AppFolders::appSupport() + "/com.dunmar.desktop.keychain/keychain.json";
  EXPECT_EQ(Keychain::fileStorePath(), expectedFile);
  const QString service = uniqueService();
  ASSERT_TRUE(Keychain::savePassword(service, "acct", "kept"));
  EXPECT_EQ(Keychain::readPassword(service, "acct").secret, "kept");
  // A missing item of the fallback file says nothing of the Secret Service that did not answer.
  const Keychain::ReadResult absent = Keychain::readPassword(service, "absent");
  // The status alone looks like an ordinary miss; the fallback flag tells the caller that the item
  // may still exist in the Secret Service.
  EXPECT_EQ(absent.status, Status::NotFound);
  EXPECT_TRUE(absent.fallback);
  EXPECT_EQ(modeOf(expectedFile), 0600);
  EXPECT_EQ(modeOf(QFileInfo(expectedFile).absolutePath()), 0700);

  // The Secret Service chosen but unreachable: the leftover file must not answer for it.
  Keychain::useSecretServiceForTesting(expectedFile);
  // The file holds this very account with "kept", so an answer of Found would mean the file had
  // been read in place of the service.
  EXPECT_EQ(Keychain::readPassword(service, "acct").status, Status::Unavailable);
  EXPECT_EQ(Keychain::readPassword(service, "absent").status, Status::Unavailable);
  EXPECT_FALSE(Keychain::savePassword(service, "acct", "new"));
  EXPECT_EQ(Keychain::deletePassword(service, "acct"), Status::Unavailable);
  EXPECT_FALSE(Keychain::purgeService(service));
  Keychain::useFileStoreForTesting(expectedFile);
  // Still the old secret: neither the refused save nor the refused delete and purge touched the
  // file.
  EXPECT_EQ(Keychain::readPassword(service, "acct").secret, "kept");
  EXPECT_FALSE(Keychain::readPassword(service, "absent").fallback);  // a store chosen on purpose
}

// ---------------------------------------------------------------------------------------------
// The real Secret Service (run under scripts/with-secret-service.sh).

// Items of the service (and account, when given) in the Secret Service, whatever their schema.
int countItems(const QString& service, const QString& account = QString()) {
  // Asks libsecret directly instead of going through Keychain, so that duplicates show up which a
  // read of one item would hide. Returns -1 on failure, which no expected count equals.
  GError* error = nullptr;
  SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (!secrets) {
    g_clear_error(&error);
    return -1;
  }
  // The table owns its keys and values through g_free, which is why each string inserted is a
  // fresh g_strdup copy.
  GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(attributes, g_strdup("service"), g_strdup(service.toUtf8().constData()));
  // Tests for null, not for empty: leaving the account out counts the whole service, while an
  // empty account name is searched for as such.
  if (!account.isNull()) g_hash_table_insert(attributes, g_strdup("account"), g_strdup(account.toUtf8().constData()));
  // Without SECRET_SEARCH_ALL the search would return at most one match and could not reveal a
  // duplicate. The null schema leaves only the attributes to match on.
  GList* items = secret_service_search_sync(secrets, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
  // Must be evaluated before the error is cleared and the list is freed.
  const int count = error ? -1 : static_cast<int>(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  g_clear_error(&error);
  g_hash_table_unref(attributes);
  g_object_unref(secrets);
  return count;
}

class KeychainSecretService : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping or failing here leaves service_ empty, and the test body does not run.
    SKIP_OR_FAIL_WITHOUT(Keychain::secretServiceAnswers(),
                         "no Secret Service answers; run under scripts/with-secret-service.sh");
    leftover_ = testsupport::freshDir("leftover") + "/keychain.json";
    Keychain::useSecretServiceForTesting(leftover_);
    service_ = uniqueService();
  }
  void TearDown() override {
    // TearDown runs even after a skip in SetUp; the empty name then keeps it from touching a
    // Secret Service that is not there. Otherwise the service is selected again first, because a
    // test may have ended with the file store in use.
    if (!service_.isEmpty()) {
      Keychain::useSecretServiceForTesting(leftover_);
      Keychain::purgeService(service_);
    }
    Keychain::resetForTesting();
  }

  // Puts an item into the leftover file, as a run without the Secret Service would have.
  void seedLeftover(const QString& account, const QByteArray& secret) {
    // Switches to the file only for the save and then back, so a test calling this goes on with
    // the Secret Service. The account must be checked through the service afterwards, not through
    // the file.
    Keychain::useFileStoreForTesting(leftover_);
    ASSERT_TRUE(Keychain::savePassword(service_, account, secret));
    Keychain::useSecretServiceForTesting(leftover_);
  }

  QString leftover_;
  QString service_;
};

TEST_F(KeychainSecretService, RoundTripAndUpdateKeepOneItem) {
  EXPECT_EQ(Keychain::readPassword(service_, "acct").status, Status::NotFound);
  ASSERT_TRUE(Keychain::savePassword(service_, "acct", kBinarySecret));
  Keychain::ReadResult read = Keychain::readPassword(service_, "acct");
  EXPECT_EQ(read.status, Status::Found);
  EXPECT_EQ(read.secret, kBinarySecret);

  ASSERT_TRUE(Keychain::savePassword(service_, "acct", "updated"));
  EXPECT_EQ(Keychain::readPassword(service_, "acct").secret, "updated");
  // An update has to replace the item in place; a second item with the same attributes would make
  // later reads ambiguous.
  EXPECT_EQ(countItems(service_, "acct"), 1);

  // Accounts are told apart.
  ASSERT_TRUE(Keychain::savePassword(service_, "other", "o"));
  EXPECT_EQ(Keychain::readPassword(service_, "acct").secret, "updated");
  // One item for "acct" and one for "other"; the update above added none.
  EXPECT_EQ(countItems(service_), 2);
  EXPECT_FALSE(QFile::exists(leftover_)) << "the Secret Service in use writes no file";
}

TEST_F(KeychainSecretService, DeleteOneItem) {
  // Deleting what was never saved reports NotFound, which shows that the service was reachable and
  // searched.
  EXPECT_EQ(Keychain::deletePassword(service_, "acct"), Status::NotFound);
  ASSERT_TRUE(Keychain::savePassword(service_, "acct", "s"));
  ASSERT_TRUE(Keychain::savePassword(service_, "keep", "k"));
  EXPECT_EQ(Keychain::deletePassword(service_, "acct"), Status::Found);
  EXPECT_EQ(Keychain::readPassword(service_, "acct").status, Status::NotFound);
  EXPECT_EQ(Keychain::readPassword(service_, "keep").secret, "k");
}

TEST_F(KeychainSecretService, PurgeRemovesOnlyThatService) {
  // TearDown purges only service_, so this second service has to be purged by the test itself.
  const QString other = uniqueService();
  ASSERT_TRUE(Keychain::savePassword(service_, "one", "1"));
  ASSERT_TRUE(Keychain::savePassword(service_, "two", "2"));
  ASSERT_TRUE(Keychain::savePassword(other, "one", "other"));

  EXPECT_TRUE(Keychain::purgeService(service_));
  // Counted through libsecret, so items that Keychain merely failed to find would still be seen.
  EXPECT_EQ(countItems(service_), 0);
  EXPECT_EQ(Keychain::readPassword(other, "one").secret, "other");
  EXPECT_TRUE(Keychain::purgeService(other));
  EXPECT_EQ(countItems(other), 0);
}

TEST_F(KeychainSecretService, LeftoverItemIsReturnedAndMovedIntoTheService) {
  // Two leftovers are seeded, but only "acct" is read, to show that a read moves just the item it
  // was asked for.
  seedLeftover("acct", kBinarySecret);
  seedLeftover("later", "l");

  Keychain::ReadResult read = Keychain::readPassword(service_, "acct");
  EXPECT_EQ(read.status, Status::Found);
  EXPECT_EQ(read.secret, kBinarySecret);
  // The read itself has created the service's item, besides returning the secret.
  EXPECT_EQ(countItems(service_, "acct"), 1);

  // Gone from the file, the other leftover untouched.
  Keychain::useFileStoreForTesting(leftover_);
  EXPECT_EQ(Keychain::readPassword(service_, "acct").status, Status::NotFound);
  EXPECT_EQ(Keychain::readPassword(service_, "later").secret, "l");
  Keychain::useSecretServiceForTesting(leftover_);

  // The file no longer holds this account, so this second read can only be answered by the Secret
  // Service.
  EXPECT_EQ(Keychain::readPassword(service_, "acct").secret, kBinarySecret);
  EXPECT_EQ(Keychain::deletePassword(service_, "acct"), Status::Found);
  // With both copies gone there is nothing left to move in again; a copy remaining in the file
  // would reappear here.
  EXPECT_EQ(Keychain::readPassword(service_, "acct").status, Status::NotFound);
}

// A copy left in the file must never come back once the service's item is changed or removed,
// nor be met by a later run that has to fall back to the file.
TEST_F(KeychainSecretService, StaleLeftoverNeverComesBack) {
  seedLeftover("saved", "old");
  // The save has to remove the file's copy as well as write the service's item; the switch to the
  // file store below looks for that copy directly.
  ASSERT_TRUE(Keychain::savePassword(service_, "saved", "new"));
  Keychain::useFileStoreForTesting(leftover_);
  EXPECT_EQ(Keychain::readPassword(service_, "saved").status, Status::NotFound);
  Keychain::useSecretServiceForTesting(leftover_);
  EXPECT_EQ(Keychain::readPassword(service_, "saved").secret, "new");
  EXPECT_EQ(Keychain::deletePassword(service_, "saved"), Status::Found);
  // Were "old" still in the file, this read would find it and move it back into the service just
  // after the deletion.
  EXPECT_EQ(Keychain::readPassword(service_, "saved").status, Status::NotFound);

  seedLeftover("deleted", "old");
  // The item exists only in the file here, and removing it there counts as Found.
  EXPECT_EQ(Keychain::deletePassword(service_, "deleted"), Status::Found);
  EXPECT_EQ(Keychain::readPassword(service_, "deleted").status, Status::NotFound);

  seedLeftover("purged", "old");
  // A purge covers the file too, even though the service holds no item for this account.
  EXPECT_TRUE(Keychain::purgeService(service_));
  EXPECT_EQ(Keychain::readPassword(service_, "purged").status, Status::NotFound);
}

// A locked collection is Unavailable, never NotFound. It runs in a keyring of its own, since a
// locked keyring cannot be opened again here without a prompt.
TEST(KeychainLocked, LockedCollectionIsUnavailable) {
  const QString script = testsupport::sourcePath("scripts/with-secret-service.sh");
  // The script needs both programs, so their absence is settled here as a skip or failure instead
  // of surfacing as an unexplained child error.
  const bool tools = !QStandardPaths::findExecutable("dbus-run-session").isEmpty() &&
                     !QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty();
  SKIP_OR_FAIL_WITHOUT(tools, "dbus-run-session and gnome-keyring-daemon are needed for a private keyring");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DNMR_KEYCHAIN_CHILD", "locked");
  env.remove("DNMR_KEYCHAIN_FILE");
  // The script is the wrapper: it gets this executable and the filter as its arguments, so the
  // child's lock affects only the private keyring and not the one the other tests use.
  expectChildPassed(runChild("KeychainChild.LockedCollection", env, {"bash", script}));
}

// A Secret Service without a default collection that cannot make one (no login keyring, no
// display for its prompt) counts as none: the fallback file holds the items, never a failure.
TEST(KeychainNoDefaultCollection, CountsAsNoSecretService) {
  const QString script = testsupport::sourcePath("scripts/with-secret-service.sh");
  const bool tools = !QStandardPaths::findExecutable("dbus-run-session").isEmpty() &&
                     !QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty();
  SKIP_OR_FAIL_WITHOUT(tools, "dbus-run-session and gnome-keyring-daemon are needed for a private keyring");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DNMR_KEYCHAIN_CHILD", "no-default-collection");
  // The child builds its leftover path from this variable.
  env.insert("DNMR_KEYCHAIN_CHILD_FOLDER", testsupport::freshDir());
  env.remove("DNMR_KEYCHAIN_FILE");
  const ChildRun run = runChild("KeychainChild.NoDefaultCollection", env, {"bash", script, "--no-default-collection"});
  expectChildPassed(run);
  // Two separate messages are expected, one giving the reason and one the outcome, each a single
  // time despite the repeated calls in the child.
  EXPECT_EQ(run.output.count("no default collection and none could be made"), 1) << qPrintable(run.output);
  EXPECT_EQ(run.output.count("the Secret Service is unavailable"), 1) << qPrintable(run.output);
}

// Returns false both when no service can be reached and when the default alias points to no
// collection, so the child first asserts that the service answers.
bool hasDefaultCollection() {
  SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  if (!secrets) return false;
  SecretCollection* collection =
      secret_collection_for_alias_sync(secrets, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
  const bool found = collection != nullptr;
  if (collection) g_object_unref(collection);
  g_object_unref(secrets);
  return found;
}

TEST(KeychainChild, NoDefaultCollection) {
  if (qEnvironmentVariable("DNMR_KEYCHAIN_CHILD") != "no-default-collection")
    GTEST_SKIP() << "runs as the child of KeychainNoDefaultCollection.CountsAsNoSecretService";
  // Answering and being able to store are different things: the service is reachable here, and
  // only the default collection is missing.
  ASSERT_TRUE(Keychain::secretServiceAnswers());
  ASSERT_FALSE(hasDefaultCollection());
  const QString leftover = qEnvironmentVariable("DNMR_KEYCHAIN_CHILD_FOLDER") + "/keychain.json";

  // The Secret Service chosen on purpose, as before: it cannot take a new item.
  Keychain::useSecretServiceForTesting(leftover);
  const QString service = uniqueService();
  // A store selected explicitly is not swapped for the file, so the save fails and says so.
  EXPECT_FALSE(Keychain::savePassword(service, "acct", "secret"));

  // Chosen at first use, it counts as none.
  Keychain::resetForTesting();
  // The reset lets the choice be made anew, and now the missing collection counts; the same save
  // that failed above succeeds in the file.
  EXPECT_EQ(Keychain::backend(), Keychain::Backend::FileStore);
  const QString file = Keychain::fileStorePath();
  EXPECT_EQ(file, platform::AppFolders::appSupport() + "/com.dunmar.desktop.keychain/keychain.json");
  ASSERT_TRUE(Keychain::savePassword(service, "acct", kBinarySecret));
  const Keychain::ReadResult found = Keychain::readPassword(service, "acct");
  EXPECT_EQ(found.status, Status::Found);
  EXPECT_EQ(found.secret, kBinarySecret);
  // As with a dead bus, a miss here says nothing about the Secret Service, so it carries the
  // fallback mark.
  EXPECT_TRUE(Keychain::readPassword(service, "absent").fallback);
  EXPECT_EQ(modeOf(file), 0600);
  EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()), 0700);
  // Trying and falling back must not have left a new collection behind.
  EXPECT_FALSE(hasDefaultCollection());
  // The fallback file lies in the application's own support folder, not in a fresh test folder, so
  // the item is removed again.
  EXPECT_TRUE(Keychain::purgeService(service));
}

bool lockDefaultCollection() {
  GError* error = nullptr;
  SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (!secrets) return false;
  SecretCollection* collection =
      secret_collection_for_alias_sync(secrets, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  bool locked = false;
  if (collection) {
    // The list only borrows the collection: g_list_free releases the list nodes, and the reference
    // is dropped separately.
    GList* objects = g_list_append(nullptr, collection);
    // The call returns how many objects were locked; with one in the list, only 1 means success.
    locked = secret_service_lock_sync(secrets, objects, nullptr, nullptr, &error) == 1;
    g_list_free(objects);
    g_object_unref(collection);
  }
  g_clear_error(&error);
  g_object_unref(secrets);
  return locked;
}

TEST(KeychainChild, LockedCollection) {
  if (qEnvironmentVariable("DNMR_KEYCHAIN_CHILD") != "locked")
    GTEST_SKIP() << "runs as the child of KeychainLocked.LockedCollectionIsUnavailable";
  ASSERT_TRUE(Keychain::secretServiceAnswers());
  const QString leftover = testsupport::freshDir() + "/keychain.json";
  Keychain::useSecretServiceForTesting(leftover);
  const QString service = uniqueService();
  // Saved while the collection is still open, and read back, so that the Unavailable after locking
  // can only come from the lock.
  ASSERT_TRUE(Keychain::savePassword(service, "acct", "s"));
  ASSERT_EQ(Keychain::readPassword(service, "acct").status, Status::Found);
  // A leftover copy must not answer for a locked service either.
  Keychain::useFileStoreForTesting(leftover);
  ASSERT_TRUE(Keychain::savePassword(service, "left", "l"));
  Keychain::useSecretServiceForTesting(leftover);

  // Everything that needs an open collection has to stand above this line, as nothing below
  // unlocks it.
  ASSERT_TRUE(lockDefaultCollection());
  EXPECT_EQ(Keychain::readPassword(service, "acct").status, Status::Unavailable);
  // An account that was never saved also gives Unavailable; NotFound could lead a caller to
  // believe that a secret is gone when it is merely locked away.
  EXPECT_EQ(Keychain::readPassword(service, "absent").status, Status::Unavailable);
  // The file does hold "left", yet its copy may not be returned while the service's own state
  // cannot be determined.
  EXPECT_EQ(Keychain::readPassword(service, "left").status, Status::Unavailable);
  EXPECT_FALSE(Keychain::savePassword(service, "acct", "new"));
  // Creating a new item is refused just like changing an existing one.
  EXPECT_FALSE(Keychain::savePassword(service, "fresh", "new"));
  EXPECT_EQ(Keychain::deletePassword(service, "acct"), Status::Unavailable);
  EXPECT_EQ(Keychain::deletePassword(service, "absent"), Status::Unavailable);
  EXPECT_FALSE(Keychain::purgeService(service));
}

}  // namespace
