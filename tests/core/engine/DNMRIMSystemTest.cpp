// The engine registry: which servicers an account gets, with what credentials, in what order,
// and how tokens, clearing and restarting reach them.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "core/groups/BroadcastChat.h"

namespace {

using enginetest::EngineTest;
using enginetest::RecordingServicer;

// The kinds whose factories the fixture replaces with recorders. The web servicer is not among
// them: tests get the real one from its own getter and judge it by its state, as it leaves no
// journal entries. The order here is not the start order, since the safe box stands fifth but
// launches last.
const char* const kRecordedKinds[] = {DNMRIMSystem::kSocketServicer,         DNMRIMSystem::kDownloadFileServicer,
                                      DNMRIMSystem::kMessageReceiveServicer, DNMRIMSystem::kRetainMessageServicer,
                                      DNMRIMSystem::kSafeBoxServicer,        DNMRIMSystem::kTagServicer,
                                      DNMRIMSystem::kPostServicer,           DNMRIMSystem::kStickerServicer};

// Tests see the registry from two sides: the journal, where each recording servicer writes what it
// was told in the order it was told, and the registry's getters, which show what it holds at that
// moment.
class DNMRIMSystemTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the rest would run on a half-built fixture.
    if (HasFatalFailure()) return;
    for (const char* kind : kRecordedKinds) {
      const QString name = QString::fromLatin1(kind);
      // The factories stay with the shared registry, so each captures the journal's shared pointer
      // by value. Capturing this instead would tie them to the lifetime of one test object.
      auto journal = this->journal;
      system().registerServicerFactory(name,
                                       [name, journal] { return std::make_shared<RecordingServicer>(name, journal); });
    }
    // This stored address is the one expected in the safe box servicer's email entry. It belongs
    // to alice, the signed-in account, even when bob is the account that starts.
    ASSERT_TRUE(AccountPreferenceManager::instance().setAccountKeyChainPassword(
        QStringLiteral("alice@example.org"), AccountPreferenceManager::kEmail, QStringLiteral("alice")));
  }
  static DNMRIMSystem& system() { return DNMRIMSystem::defaultIMSystem(); }
  QStringList launches() const { return journal->entries().filter(QStringLiteral(" launch ")); }
};

TEST_F(DNMRIMSystemTest, AnAccountStartsEveryKindInOrderWithItsCredentialsAndTheSafeBoxLast) {
  system().start();
  system().startWithAccountName(QStringLiteral("bob"));
  const QString bobId = QString::number(AccountPreferenceManager::instance().getAccountID("bob"));
  const QString aliceId = QString::number(AccountPreferenceManager::instance().getAccountID("alice"));
  // A launch entry reads account, token, account ID and login UUID. The first four launches carry
  // the UUID; the tag, post, sticker and safe box servicers are started without one, which shows
  // as a dash.
  const QStringList expected{
      QStringLiteral("DNMRSafeBoxServicer email alice@example.org"),
      QStringLiteral("BVSocketServicer launch bob %1 %2 %3").arg(tokenOf("bob"), bobId, uuidOf("bob")),
      QStringLiteral("DNMRIMDownloadFileServicer launch bob %1 %2 %3").arg(tokenOf("bob"), bobId, uuidOf("bob")),
      QStringLiteral("DNMRIMMessageReceiveServicer launch bob %1 %2 %3").arg(tokenOf("bob"), bobId, uuidOf("bob")),
      QStringLiteral("DNMRIMRetainMessageServicer launch bob %1 %2 %3").arg(tokenOf("bob"), bobId, uuidOf("bob")),
      QStringLiteral("DNMRTagServicer launch bob %1 %2 -").arg(tokenOf("bob"), bobId),
      QStringLiteral("DNMRPostServicer launch bob %1 %2 -").arg(tokenOf("bob"), bobId),
      // The sticker servicer is the signed-in account's, whichever account starts.
      QStringLiteral("DNMRStickerServicer preProcess"),
      QStringLiteral("DNMRStickerServicer launch alice %1 %2 -").arg(tokenOf("alice"), aliceId),
      QStringLiteral("DNMRSafeBoxServicer launch bob %1 %2 -").arg(tokenOf("bob"), bobId),
  };
  // The whole list is compared, so an extra, missing or reordered entry fails the test as surely
  // as a wrong credential.
  EXPECT_EQ(journal->entries(), expected);

  // Each getter answers a servicer of its own kind for bob, and nothing for another account.
  EXPECT_TRUE(system().getIMWebServicerWithAccountName("bob"));
  // The web servicer writes nothing to the journal, so its running state is the evidence that it
  // was launched too.
  EXPECT_EQ(system().getIMWebServicerWithAccountName("bob")->state(), DNMRIMWebServicer::kStateRunning);
  // The sticker servicer is found under bob as well, although it was launched with alice's name:
  // the lookup goes by the account that was started, not by the name the servicer carries.
  for (const char* kind : kRecordedKinds) {
    EXPECT_TRUE(system().getServicer(QString::fromLatin1(kind), "bob")) << kind;
    EXPECT_FALSE(system().getServicer(QString::fromLatin1(kind), "carol")) << kind;
  }
  EXPECT_NE(system().getSocketServicer("bob"), system().getPostServicerWithAccountName("bob"));
  EXPECT_FALSE(system().getIMWebServicerWithAccountName("carol"));
  // The recording receiver is not a message-box receiver.
  EXPECT_FALSE(system().getMessageReceiveServicerWithAccountName("bob"));
}

// The socket starts first, and its connect report drives the reconnect pass, which sends what was
// left unsent through the web servicer: a connect while the others were still being made lost
// those messages until the next connect.
TEST_F(DNMRIMSystemTest, EveryServicerOfTheAccountIsThereWhenTheFirstStarts) {
  const QString socketKind = QString::fromLatin1(DNMRIMSystem::kSocketServicer);
  QStringList missing;
  bool launched = false;
  auto journal = this->journal;
  // This replaces the socket factory from SetUp, so it must be registered before the account
  // starts. It captures the test's locals by reference and may run only while the test is on the
  // stack.
  system().registerServicerFactory(socketKind, [&, journal] {
    auto socket = std::make_shared<RecordingServicer>(socketKind, journal);
    // The hook runs inside the first launch and asks the registry for each kind, the socket
    // included. That passes only if all servicers are made and stored before any of them is
    // launched.
    socket->onLaunch = [&] {
      launched = true;
      for (const char* kind : kRecordedKinds)
        if (!system().getServicer(QString::fromLatin1(kind), "bob")) missing << QString::fromLatin1(kind);
      if (!system().getIMWebServicerWithAccountName("bob")) missing << QStringLiteral("web");
    };
    return socket;
  });
  system().start();
  system().startWithAccountName(QStringLiteral("bob"));
  // The list of missing kinds would also be empty if the hook had never run, so the launch itself
  // is checked first.
  EXPECT_TRUE(launched);
  EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(u','));
}

TEST_F(DNMRIMSystemTest, WithoutAnAccountNameNothingIsMadeOrStarted) {
  system().startWithAccountName(QString());
  EXPECT_TRUE(journal->entries().isEmpty());
  EXPECT_TRUE(system().accountNames().isEmpty());
}

TEST_F(DNMRIMSystemTest, ANewTokenReachesEveryServicerAndRestartsOnlyTheSocket) {
  system().start();
  system().startWithAccountName(QStringLiteral("alice"));
  // Dropping the entries of the start leaves only what the token updates cause.
  journal->clear();
  system().updateTokenWithAccountName(QStringLiteral("carol"), QStringLiteral("t2"));  // no table: nothing
  EXPECT_TRUE(journal->entries().isEmpty());

  system().updateTokenWithAccountName(QStringLiteral("alice"), QStringLiteral("t2"));
  // The old connection is ended before the new launch, and that launch already carries t2, so the
  // token has to be set before the restart. Account ID and UUID stay the same.
  EXPECT_EQ(journal->entries(), (QStringList{QStringLiteral("BVSocketServicer terminate alice"),
                                             QStringLiteral("BVSocketServicer launch alice t2 %1 %2")
                                                 .arg(AccountPreferenceManager::instance().getAccountID("alice"))
                                                 .arg(uuidOf("alice"))}));
  // The other kinds take the new token in place: they hold t2 here, yet the journal above has no
  // entry from them.
  for (const char* kind : kRecordedKinds) {
    EXPECT_EQ(system().getServicer(QString::fromLatin1(kind), "alice")->token(), QStringLiteral("t2")) << kind;
  }
  EXPECT_EQ(system().getIMWebServicerWithAccountName("alice")->token(), QStringLiteral("t2"));
}

TEST_F(DNMRIMSystemTest, ClearStopsEveryServicerOfEveryAccountAndDropsTheBroadcastCache) {
  system().start();
  system().startWithAccountName(QStringLiteral("alice"));
  system().startWithAccountName(QStringLiteral("bob"));
  // Held across clear(), because the getters find nothing afterwards and the final state could not
  // be read.
  const auto aliceWeb = system().getIMWebServicerWithAccountName("alice");
  const auto bobWeb = system().getIMWebServicerWithAccountName("bob");
  // The cache is asked about the key alone, so a null row still counts as present.
  system().broadcastCacheAdd(QStringLiteral("upload-1"), nullptr);
  EXPECT_TRUE(system().broadcastCacheContains(QStringLiteral("upload-1")));
  journal->clear();

  system().clear();
  for (const char* kind : kRecordedKinds) {
    const QString name = QString::fromLatin1(kind);
    // No sticker servicer ever records bob's name, so the count for bob would be 0. The sum below
    // covers this kind: two for alice's own and one for bob's make 3.
    if (name == QLatin1String(DNMRIMSystem::kStickerServicer)) continue;
    EXPECT_EQ(journal->count(name + " terminate alice"), 1) << kind;
    EXPECT_EQ(journal->count(name + " terminate bob"), 1) << kind;
  }
  // Both sticker servicers carry the signed-in account's name; the signed-in account's own is
  // told twice, as the registry stops it first.
  EXPECT_EQ(journal->count(QStringLiteral("DNMRStickerServicer terminate alice")), 3);
  EXPECT_EQ(aliceWeb->state(), DNMRIMWebServicer::kStateTerminated);
  EXPECT_EQ(bobWeb->state(), DNMRIMWebServicer::kStateTerminated);
  EXPECT_TRUE(system().accountNames().isEmpty());
  EXPECT_FALSE(system().getSocketServicer("alice"));
  // Clearing removes the cache itself rather than emptying it, and a lookup without a cache must
  // still answer false.
  EXPECT_FALSE(system().broadcastCache().has_value());
  EXPECT_FALSE(system().broadcastCacheContains(QStringLiteral("upload-1")));
}

TEST_F(DNMRIMSystemTest, StartingARunningAccountAgainStopsItsOldServicers) {
  system().start();
  system().startWithAccountName(QStringLiteral("alice"));
  const auto oldWeb = system().getIMWebServicerWithAccountName("alice");
  journal->clear();
  system().startWithAccountName(QStringLiteral("alice"));
  // A terminated web servicer cannot be launched again, so a restart has to stop the old one and
  // put a new object in its place.
  EXPECT_EQ(oldWeb->state(), DNMRIMWebServicer::kStateTerminated);
  EXPECT_EQ(journal->count(QStringLiteral("BVSocketServicer terminate alice")), 1);
  const auto newWeb = system().getIMWebServicerWithAccountName("alice");
  ASSERT_TRUE(newWeb);
  EXPECT_NE(newWeb, oldWeb);
  EXPECT_EQ(newWeb->state(), DNMRIMWebServicer::kStateRunning);
}

TEST_F(DNMRIMSystemTest, BroadcastRowsAskTheCacheWhetherTheirSendIsUnderWay) {
  system().start();
  auto row = std::make_shared<BroadcastChat>();
  row->sender = QStringLiteral("alice");  // the signed-in account
  row->sendStatus = 0;
  row->messageType = 0;  // text
  // A pending row whose send is not under way counts as failed; in the cache it is still going.
  EXPECT_TRUE(row->checkChatIsExpired());
  // The row is stored under its own upload key, since that is how the row's check finds it. Only
  // cache membership changes between the three checks; the row's status stays 0 throughout.
  system().broadcastCacheAdd(row->upload_key(), row);
  EXPECT_FALSE(row->checkChatIsExpired());
  system().broadcastCacheRemove(row->upload_key());
  EXPECT_TRUE(row->checkChatIsExpired());
}

}  // namespace
