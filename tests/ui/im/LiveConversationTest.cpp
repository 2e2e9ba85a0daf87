// A message arriving live, end to end: alice's chat view with bob is open in the active window;
// bob, in a process of his own on the same service emulator, sends a text. It appears in alice's
// view through the hub's notifications alone, is marked read there once alice comes back to the
// window, and bob's own row turns read.
#include <QDateTime>
#include <QTest>

#include "LivePeerTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/sending/PersistentIMManager.h"

namespace {

const char kShareVariable[] = "DNMR_IM_LIVE_SHARE";
const QString kPeerText = QStringLiteral("hi alice, this is bob — 👋");

class LiveConversationTest : public imtest::LivePeerTest {
 protected:
  LiveConversationTest() : LivePeerTest(741, 742) {}

  bool viewShowsText(const QString& text) const {
    for (const auto& row : view->messages)
      if (row->text == text) return true;
    return false;
  }
};

TEST_F(LiveConversationTest, ATextOfThePeerAppearsInTheOpenChatAndIsRead) {
  const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  const qint64 roomId = addRoomWithBob(now - 600, true);
  ASSERT_GT(roomId, 0);
  showRoom(roomId);
  ASSERT_FALSE(HasFatalFailure());
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting() && viewShowsText("earlier"); }));

  QProcess* peer = children.start(kShareVariable, sharePath, QStringLiteral("LiveConversationPeer.Bob"));
  ASSERT_TRUE(peer);

  // Only the hub's notifications bring the row into the open view.
  EXPECT_TRUE(testsupport::spinUntil([&] { return viewShowsText(kPeerText); }, 15000));
  EXPECT_EQ(view->tableView()->numberOfRows(), view->messages.size());
  const std::shared_ptr<Chat> stored = conversationtest::waitForText(QStringLiteral("bob"), kPeerText, 1000);
  ASSERT_TRUE(stored);
  // Rows that arrive while the window stays active are read when the window becomes the active one
  // again (the user comes back to it): the room is marked read and the read time goes to bob.
  QWidget elsewhere;
  elsewhere.resize(200, 100);
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const auto again = conversationtest::reload(stored);
        return again && again->readCount.value_or(0) > 0;
      },
      5000))
      << "alice's row is marked read";
  ASSERT_TRUE(testsupport::drain());
  testsupport::saveSnapshot(view.get(), QStringLiteral("live-conversation-peer-text"));

  peertest::expectPassed(peertest::finishPeer(*peer, 20000));
  children.processes.clear();
}

// Bob's side, run by the test above in a process of its own.
TEST(LiveConversationPeer, Bob) {
  const peertest::Share share = peertest::Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as the peer of the live conversation test";
  ASSERT_TRUE(peertest::childBringUp(share, QStringLiteral("bob")));
  PersistentIMManager::instance().sendMessage(kPeerText, QStringLiteral("alice"));
  std::shared_ptr<Chat> sent;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        sent = conversationtest::waitForText(QStringLiteral("bob"), kPeerText, 1);
        return sent && sent->sendStatus.value_or(0) >= 2;
      },
      10000))
      << "the service took bob's text";
  // Alice's read receipt reaches bob's row.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const auto again = sent ? conversationtest::reload(sent) : nullptr;
        return again && again->readCount.value_or(0) > 0;
      },
      12000))
      << "bob's row is read";
  conversationtest::bringDown();
}

}  // namespace
