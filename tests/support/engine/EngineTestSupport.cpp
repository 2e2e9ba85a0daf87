/*
 * Gives the engine tests a signed-in account whose fetched pages are recorded instead of
 * processed. Servicers registered here are built by factories when an account's engine starts, so
 * a test picks its recording servicers first and starts the engine afterwards. Pages then reach
 * the recording receiver, which writes rows into the account's own database and a line into the
 * journal shared with the fixture. The engine's managers are process-wide singletons, so set-up
 * and teardown must bring them back to a known state around each test.
 */
#include "EngineTestSupport.h"
#include "support/account/AccountTestSupport.h"

#include <gtest/gtest.h>

#include "NetworkDrain.h"

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/engine/BVSocketServicer.h"
#include "core/engine/GetMessageManager.h"

namespace enginetest {

namespace {
// Both the writer and the reader run this, so reading back before any page has arrived gives an
// empty list, not an error about a missing table. No column is unique, so a page delivered twice
// shows up as duplicate rows.
const char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS TestReceived (topic TEXT NOT NULL, sequence_id INTEGER NOT NULL, route TEXT)";
}

// All routes end here, told apart only by the route text. False tells the engine the page was not
// taken. A refusal leaves a "refused" line in the journal, while a failed SQL statement returns
// false without one.
bool RecordingReceiver::take(const char* route, const engine::FetchedPage& page, const QString& topic,
                             database::Connection& db) {
  if (refuse.load()) {
    journal_->add(QStringLiteral("refused %1 %2").arg(QString::fromLatin1(route), topic));
    return false;
  }
  if (beforeRecord) beforeRecord(page);
  if (inUnit && !inUnit(page, db)) {
    journal_->add(QStringLiteral("refused %1 %2").arg(QString::fromLatin1(route), topic));
    return false;
  }
  if (!db.executeUpdate(QString::fromLatin1(kCreateTable), {})) return false;
  for (const auto& result : page) {
    if (!db.executeUpdate(QStringLiteral("INSERT INTO TestReceived (topic, sequence_id, route) VALUES (?, ?, ?)"),
                          {result->topic, result->sequenceId, QString::fromLatin1(route)})) {
      return false;
    }
  }
  // Route "chatRoom", topic "t1" and three results give "page chatRoom t1 3". The line is added
  // while the page's unit of work is still open, so it can be seen before the rows are committed.
  journal_->add(QStringLiteral("page %1 %2 %3").arg(QString::fromLatin1(route), topic).arg(page.size()));
  return true;
}

QList<QPair<QString, qint64>> RecordingReceiver::stored(const QString& account) {
  QList<QPair<QString, qint64>> out;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) return out;
  queue->inDatabase([&](database::Connection& db) {
    db.executeUpdate(QString::fromLatin1(kCreateTable), {});
    // Ordering by rowid returns the rows in the order they were inserted, which lets tests check
    // page order.
    auto rs = db.executeQuery(QStringLiteral("SELECT topic, sequence_id FROM TestReceived ORDER BY rowid"), {});
    while (rs.next())
      out.append({rs.stringForColumn(QStringLiteral("topic")), rs.longLongIntForColumn(QStringLiteral("sequence_id"))});
  });
  return out;
}

void EngineTest::SetUp() {
  accounttest::freshStores();
  apitest::EmulatorTest::SetUp();
  // A fatal assertion in the base set-up only leaves that function, so it has to be checked for
  // here.
  if (HasFatalFailure()) return;
  for (const QString& name : {QStringLiteral("alice"), QStringLiteral("bob")}) {
    accounttest::removeDatabaseOf(name);
  }
  // A read still running from before (a window made with the fixture, for the account the
  // session's keychain named then) may have opened a queue or pool on the files just removed;
  // kept, it would go on reading that gone file instead of the one signing in makes.
  DataBaseManager::instance().resetForTesting();
  addAccount(QStringLiteral("alice"));
  addAccount(QStringLiteral("bob"));
  signIn(QStringLiteral("alice"));
  // Pushes would make fetches happen at moments the tests do not choose: the web socket is opt-in.
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer), {});
}

void EngineTest::TearDown() {
  // A fetch still writing a page must end before the servicers and databases go.
  for (const QString& account : {QStringLiteral("alice"), QStringLiteral("bob")}) {
    // An account that was never started has no servicer and is skipped. The wait is bounded, so a
    // stuck fetch delays teardown but cannot hang it.
    if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
      testsupport::spinUntil([&] { return !web->isMessageUpdating(); }, 10000);
  }
  DNMRIMSystem::defaultIMSystem().clear();
  // The system outlives the fixture: a factory left registered would build servicers for the next
  // test that write into this test's journal.
  for (const char* kind :
       {DNMRIMSystem::kSocketServicer, DNMRIMSystem::kDownloadFileServicer, DNMRIMSystem::kMessageReceiveServicer,
        DNMRIMSystem::kRetainMessageServicer, DNMRIMSystem::kSafeBoxServicer, DNMRIMSystem::kTagServicer,
        DNMRIMSystem::kPostServicer, DNMRIMSystem::kStickerServicer}) {
    DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(kind), {});
  }
  for (auto kind : {DNMRIMWebServicer::AreaKind::Read, DNMRIMWebServicer::AreaKind::SyncDelete,
                    DNMRIMWebServicer::AreaKind::Draft}) {
    DNMRIMWebServicer::registerAreaFactory(kind, {});
  }
  // Undoes the override made by fetchByNewMessageCheckAs.
  DNMRIMWebServicer::setNewGetMessageForTesting(std::nullopt);
  // Let queued engine work of this test finish before the databases go.
  testsupport::spinUntil([] {
    return !GetMessageManager::instance().isGetMessageStateProcessing() &&
           !GetMessageManager::instance().isGetTopicMessageProcessing();
  });
  apitest::EmulatorTest::TearDown();
  DataBaseManager::instance().resetForTesting();
  LoginManager::instance().setLoginAccountName(QStringLiteral(""));
  AccountPreferenceManager::instance().clearCacheForTesting();
  platform::Keychain::resetForTesting();
}

void EngineTest::addAccount(const QString& account) {
  // The counter lives as long as the process, so ids are not reused between tests: the first test
  // gets 501 and 502, the next 503 and 504.
  static qint64 nextUserId = 500;
  const qint64 userId = ++nextUserId;
  emulator->addAccount(account, tokenOf(account), userId, {{"uuid", uuidOf(account)}});
  auto& prefs = AccountPreferenceManager::instance();
  ASSERT_TRUE(prefs.setAccountKeyChainPassword(tokenOf(account), AccountPreferenceManager::kToken, account));
  ASSERT_TRUE(prefs.setUUID(uuidOf(account), account));
  ASSERT_TRUE(prefs.setAccountPreference(userId, AccountPreferenceManager::kAccountID, account));
}

void EngineTest::signIn(const QString& account) {
  // The name goes first because getDBQueue takes no account and works for the one logged in.
  LoginManager::instance().setLoginAccountName(account);
  ASSERT_TRUE(DataBaseManager::instance().getDBQueue());
}

void EngineTest::fetchByNewMessageCheckAs(const QString& account) {
  DNMRIMWebServicer::setNewGetMessageForTesting(false);
  signIn(account);
  useRecordingReceiver();
}

std::shared_ptr<DNMRIMWebServicer> EngineTest::startEngineUntilIdle(const QString& account) {
  DNMRIMSystem::defaultIMSystem().start();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(account);
  auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
  // Non-fatal, since a fatal assertion cannot be used in a function that returns a value; callers
  // may get null.
  EXPECT_TRUE(web);
  if (web) {
    EXPECT_TRUE(waitFetchIdle(*web));
  }
  return web;
}

// Each of the two waits gets the full time-out, so a call can take up to twice timeoutMs, 60
// seconds by default.
bool EngineTest::waitFetchIdle(DNMRIMWebServicer& web, int timeoutMs) {
  if (!testsupport::drainWithNetwork(timeoutMs)) return false;
  return testsupport::spinUntil([&] { return !web.isMessageUpdating(); }, timeoutMs);
}

std::shared_ptr<RecordingReceiver> EngineTest::useRecordingReceiver() {
  // The factory captures shared pointers rather than the fixture, so it stays valid however long
  // it is registered.
  auto journal = this->journal;
  auto last = lastReceiver_;
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(
      QString::fromLatin1(DNMRIMSystem::kMessageReceiveServicer), [journal, last] {
        auto receiver = std::make_shared<RecordingReceiver>(journal);
        *last = receiver;
        return receiver;
      });
  // Null until a servicer has been made; after the start, receiver() gives the current one. With
  // several accounts started, the latest replaces the earlier ones.
  return *last;
}

void EngineTest::useWebSocket() {
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(QString::fromLatin1(DNMRIMSystem::kSocketServicer),
                                                          [] { return std::make_shared<BVSocketServicer>(); });
}

// No handle is kept to these servicers; tests see their calls through the journal.
void EngineTest::useRecordingRetained() {
  auto journal = this->journal;
  DNMRIMSystem::defaultIMSystem().registerServicerFactory(
      QString::fromLatin1(DNMRIMSystem::kRetainMessageServicer),
      [journal] { return std::make_shared<RecordingRetained>(journal); });
}

std::shared_ptr<RecordingReceiver> EngineTest::receiver() const {
  return *lastReceiver_;
}

}  // namespace enginetest
