// A message arriving live, end to end: alice's chat view with bob is open in the active window;
// bob, in a process of his own on the same service emulator, sends a text. It appears in alice's
// view through the hub's notifications alone, is marked read there once alice comes back to the
// window, and bob's own row turns read.
#include <QDateTime>
#include <QTest>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "PeerProcessTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"
#include "ui/im/IMViewController.h"

namespace {

using conversationtest::Identity;

const char kShareVariable[] = "DNMR_IM_LIVE_SHARE";
const QString kPeerText = QStringLiteral("hi alice, this is bob — 👋");

class LiveConversationTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = Identity::make(QStringLiteral("alice"), 741, 1);
    const Identity bob = Identity::make(QStringLiteral("bob"), 742, 2);
    conversationtest::seedOnService(*emulator, alice);
    conversationtest::seedOnService(*emulator, bob);
    share = peertest::Share::write(emulator->deploymentFile(), {{"bob", bob.toJson()}}, &sharePath);
    ASSERT_FALSE(sharePath.isEmpty());
    peertest::removeDatabaseOf(QStringLiteral("alice"));
    ASSERT_TRUE(conversationtest::bringUp(
        alice, testsupport::freshDir(QStringLiteral("alice-keychain")) + QStringLiteral("/keychain.json")));
  }
  void TearDown() override {
    children.collect(HasFailure());
    view.reset();
    testsupport::drain();
    conversationtest::bringDown();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }

  // Alice's room with bob, with one earlier text of his, read.
  static qint64 addRoomWithBob(double time) {
    const auto queue = DataBaseManager::instance().getDBQueue();
    qint64 room = 0;
    EXPECT_TRUE(queue);
    if (!queue) return 0;
    queue->inDatabase([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(
          QStringLiteral("INSERT INTO Contact (account_name, display_name, friend) VALUES ('bob', 'Bob', 1)")));
      const qint64 contact = db.lastInsertRowId();
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO ChatRoom (contact_id, type, last_msg_id, "
                                                  "last_update_time, show) VALUES (?, 0, -1, ?, 1)"),
                                   {contact, time}));
      room = db.lastInsertRowId();
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, server_time, "
                                                  "time, read_count, status, owner, msg) VALUES (?, 0, 1, ?, ?, 1, 2, "
                                                  "'bob', '{\"msg\":\"earlier\"}')"),
                                   {room, time, time}));
    });
    return room;
  }
  bool viewShowsText(const QString& text) const {
    for (const auto& row : view->messages)
      if (row->text == text) return true;
    return false;
  }

  Identity alice;
  peertest::Share share;
  QString sharePath;
  peertest::Children children;
  std::unique_ptr<IMViewController> view;
};

TEST_F(LiveConversationTest, ATextOfThePeerAppearsInTheOpenChatAndIsRead) {
  const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  const qint64 roomId = addRoomWithBob(now - 600);
  ASSERT_GT(roomId, 0);
  ChatRoomPtr room = ChatRoom::readByID(roomId);
  ASSERT_TRUE(room);
  room->updateNewPropertyFromDB();
  view = std::make_unique<IMViewController>();
  view->roomInfo = room;
  view->resize(700, 520);
  view->show();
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
