// The web servicer's life: its areas are called at their moments, events reach only a running
// servicer of the right account, and the read timer runs between launch and termination.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/api/RemoteSettingManager.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/PowerEvents.h"

namespace {

using enginetest::EngineTest;
using enginetest::Journal;
using Kind = DNMRIMWebServicer::AreaKind;

// Stands in for a real area and writes its label with each call it gets, so one journal shows the
// order of calls across several areas.
class RecordingArea : public DNMRIMWebServicerArea {
 public:
  RecordingArea(QString name, std::shared_ptr<Journal> journal)
      : name_(std::move(name)), journal_(std::move(journal)) {}
  void launchSchedule() override { journal_->add(name_ + " launch"); }
  void terminateSchedule() override { journal_->add(name_ + " terminate"); }
  // Activation and wake-up both arrive through this method, so the entry takes the notification's
  // name to tell them apart.
  void receiveAppDidBecomeActive(const platform::Notification& n) override { journal_->add(name_ + " " + n.name); }
  void readTimerAction() override { journal_->add(name_ + " tick"); }

 private:
  QString name_;
  std::shared_ptr<Journal> journal_;
};

class DNMRIMWebServicerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    // The new-message check must not reach the network in these tests.
    DNMRIMWebServicer::setNewGetMessageForTesting(false);
    // The answer stays in place for however many checks a test sets off. It reports no new
    // messages, so a cycle ends after one request and the request count equals the number of
    // checks.
    emulator->respond(
        {{"prefix", "/message/have_new_message/"},
         {"times", -1},
         {"json", QJsonObject{{"status", 1}, {"new_messages", QJsonArray()}, {"current_sequence_id", 0}}}});
    // Factories are registered with the class, not with an object, so this must happen before a
    // test makes its servicer.
    for (auto [kind, name] :
         {std::pair{Kind::Read, "read"}, std::pair{Kind::SyncDelete, "syncDelete"}, std::pair{Kind::Draft, "draft"}}) {
      auto journal = this->journal;
      const QString label = QString::fromLatin1(name);
      DNMRIMWebServicer::registerAreaFactory(
          kind, [journal, label](DNMRIMWebServicer&) { return std::make_shared<RecordingArea>(label, journal); });
    }
  }
  // Account and token are set before the launch, which starts the areas and the first new-message
  // check at once. The caller owns the servicer and has to keep the pointer for as long as it
  // should run.
  std::shared_ptr<DNMRIMWebServicer> launched(const QString& account) {
    auto servicer = std::make_shared<DNMRIMWebServicer>();
    servicer->setUserName(account);
    servicer->setToken(tokenOf(account));
    servicer->launchSchedule();
    return servicer;
  }
  // Without an object the notification names no account, and a running servicer takes it as its
  // own.
  static void post(const QString& name, const QVariant& object = {}) {
    platform::NotificationCenter::defaultCenter().post(name, object);
  }
  int haveNewRequests() const { return emulator->requests(QStringLiteral("/message/have_new_message/")).size(); }
};

TEST_F(DNMRIMWebServicerTest, AreasStartInOrderAndStopWithTheServicer) {
  const auto servicer = launched("alice");
  EXPECT_EQ(servicer->state(), DNMRIMWebServicer::kStateRunning);
  EXPECT_EQ(journal->entries(), (QStringList{"read launch", "syncDelete launch", "draft launch"}));
  journal->clear();
  servicer->terminateSchedule();
  EXPECT_EQ(servicer->state(), DNMRIMWebServicer::kStateTerminated);
  // The read area gets no terminate call; its part in stopping is the end of the read timer, which
  // has its own test.
  EXPECT_EQ(journal->entries(), (QStringList{"syncDelete terminate", "draft terminate"}));
  // Never started again.
  servicer->launchSchedule();
  EXPECT_EQ(servicer->state(), DNMRIMWebServicer::kStateTerminated);
}

TEST_F(DNMRIMWebServicerTest, BecomingActiveReachesFourAreasWakingThreeAndNothingAfterTermination) {
  const auto servicer = launched("alice");
  ASSERT_TRUE(testsupport::spinUntil([&] { return haveNewRequests() >= 1; }));
  journal->clear();

  post(foundation::kApplicationDidBecomeActiveNotification);
  EXPECT_EQ(journal->entries(), (QStringList{"read NSApplicationDidBecomeActiveNotification",
                                             "syncDelete NSApplicationDidBecomeActiveNotification",
                                             "draft NSApplicationDidBecomeActiveNotification"}));
  journal->clear();
  post(platform::PowerEvents::kDidWakeNotification);
  // The draft area hears of activation but not of waking, so it is absent here.
  EXPECT_EQ(journal->entries(),
            (QStringList{"read NSWorkspaceDidWakeNotification", "syncDelete NSWorkspaceDidWakeNotification"}));

  servicer->terminateSchedule();
  // Cleared after the termination, whose own entries would otherwise fill the journal. Posting
  // delivers before it returns, as the checks above show, so an empty journal means nobody was
  // called.
  journal->clear();
  post(foundation::kApplicationDidBecomeActiveNotification);
  post(platform::PowerEvents::kDidWakeNotification);
  EXPECT_TRUE(journal->entries().isEmpty());
}

TEST_F(DNMRIMWebServicerTest, AMessageBoxNoticeOfAnotherAccountStartsNoCheck) {
  const auto servicer = launched("alice");
  // The launch's own check: a cycle runs (the scripted answer has nothing new) and ends.
  ASSERT_TRUE(testsupport::spinUntil([&] { return haveNewRequests() == 1 && !servicer->isMessageUpdating(); }));

  post(foundation::kReceiveMessageBoxNotification, QStringLiteral("bob"));
  // A check that must not start leaves nothing to wait for, so pending work and network traffic
  // are run out before the count is read.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(haveNewRequests(), 1);

  post(foundation::kReceiveMessageBoxNotification);  // no object: ours
  EXPECT_TRUE(testsupport::spinUntil([&] { return haveNewRequests() == 2; }));
  // Each notice is posted only after the previous cycle has ended, so that one notice matches one
  // more request: 1, 2, then 3.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !servicer->isMessageUpdating(); }));
  post(foundation::kReceiveMessageBoxNotification, QStringLiteral("alice"));
  EXPECT_TRUE(testsupport::spinUntil([&] { return haveNewRequests() == 3; }));
}

TEST_F(DNMRIMWebServicerTest, TheReadTimerTicksOnlyWhileTheServicerRuns) {
  const auto servicer = launched("alice");
  // Two ticks show that the timer repeats and did not just fire once.
  ASSERT_TRUE(testsupport::spinUntil([&] { return journal->count("read tick") >= 2; }, 5000));
  EXPECT_TRUE(servicer->isReadTimerRunning());
  servicer->terminateSchedule();
  EXPECT_FALSE(servicer->isReadTimerRunning());
  const int ticks = journal->count("read tick");
  testsupport::spinFor(1500);
  EXPECT_EQ(journal->count("read tick"), ticks);
}

TEST_F(DNMRIMWebServicerTest, TheReadSyncCacheSurvivesARestartAndAnUnreadableFileGivesAnEmptyOne) {
  const QString path = DNMRMediaFileManager::getSyncReadCachePathWithName(QStringLiteral("alice"));
  ASSERT_FALSE(path.isEmpty());
  // A file left by an earlier run would make the first launch start with old entries.
  QFile::remove(path);
  {
    const auto servicer = launched("alice");
    EXPECT_TRUE(servicer->syncReadCache().isEmpty());
    // The value is too large for 32 bits and ends in 123 milliseconds, so reading it back
    // unchanged shows that the file keeps it whole. The servicer is gone before the next block, so
    // the second can only get it from disk.
    servicer->setSyncReadCache(QVariantMap{{"user/bob/MessageBox", 1700000000123LL}});
    EXPECT_TRUE(servicer->setSyncReadCacheToDisk());
    servicer->terminateSchedule();
  }
  {
    const auto servicer = launched("alice");
    EXPECT_EQ(servicer->syncReadCache().value("user/bob/MessageBox").toLongLong(), 1700000000123LL);
    servicer->terminateSchedule();
  }
  QFile broken(path);
  // Truncating replaces the good file of the previous block; its entry must not show up again when
  // the new content cannot be parsed.
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write("[1, 2, not json");
  broken.close();
  const auto servicer = launched("alice");
  EXPECT_TRUE(servicer->syncReadCache().isEmpty());
}

}  // namespace
