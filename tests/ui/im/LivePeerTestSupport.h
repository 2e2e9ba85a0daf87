#pragma once
// Fixture of the end-to-end chat view tests with a peer: alice signed in on the service emulator in
// the test process, bob's identity shared with his process (started by the test), and alice's room
// with bob written as plain rows.
#include <QDateTime>

#include "ApiTestSupport.h"
#include "ConversationTestSupport.h"
#include "PeerProcessTestSupport.h"
#include "TestSupport.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/engine/IMManager.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"
#include "ui/im/IMViewController.h"

namespace imtest {

class LivePeerTest : public apitest::EmulatorTest {
 protected:
  // Each test file takes ids of its own, so that no two share a stored identity.
  LivePeerTest(qint64 aliceId, qint64 bobId) : aliceId_(aliceId), bobId_(bobId) {}

  void SetUp() override {
    previousHub_ = MessageHooks::messageUpdateHub();
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    alice = conversationtest::Identity::make(QStringLiteral("alice"), aliceId_, 1);
    const conversationtest::Identity bob = conversationtest::Identity::make(QStringLiteral("bob"), bobId_, 2);
    conversationtest::seedOnService(*emulator, alice);
    conversationtest::seedOnService(*emulator, bob);
    share = peertest::Share::write(emulator->deploymentFile(), {{"bob", bob.toJson()}}, &sharePath);
    ASSERT_FALSE(sharePath.isEmpty());
    peertest::removeDatabaseOf(QStringLiteral("alice"));
    ASSERT_TRUE(conversationtest::bringUp(
        alice, testsupport::freshDir(QStringLiteral("alice-keychain")) + QStringLiteral("/keychain.json")));
    // The real message hub tells the view of the rows stored here. It registers itself only when
    // first made, and an earlier fixture of this process may have put its own hub in its place
    // and left none.
    MessageHooks::setMessageUpdateHub(
        std::shared_ptr<MessageUpdateHub>(&IMManager::instance(), [](MessageUpdateHub*) {}));
  }
  void TearDown() override {
    children.collect(HasFailure());
    view.reset();
    testsupport::drain();
    conversationtest::bringDown();
    MessageHooks::setMessageUpdateHub(previousHub_);
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    apitest::EmulatorTest::TearDown();
    platform::Keychain::resetForTesting();
  }

  // Alice's room with bob, last updated at `time`; with `earlierText`, one earlier text of his,
  // read.
  static qint64 addRoomWithBob(double time, bool earlierText) {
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
      if (!earlierText) return;
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, server_time, "
                                                  "time, read_count, status, owner, msg) VALUES (?, 0, 1, ?, ?, 1, 2, "
                                                  "'bob', '{\"msg\":\"earlier\"}')"),
                                   {room, time, time}));
    });
    return room;
  }
  // The view on that room, shown.
  void showRoom(qint64 roomId) {
    const ChatRoomPtr room = ChatRoom::readByID(roomId);
    ASSERT_TRUE(room);
    room->updateNewPropertyFromDB();
    view = std::make_unique<IMViewController>();
    view->roomInfo = room;
    view->resize(700, 520);
    view->show();
  }

  conversationtest::Identity alice;
  peertest::Share share;
  QString sharePath;
  peertest::Children children;
  std::unique_ptr<IMViewController> view;

 private:
  qint64 aliceId_;
  qint64 bobId_;
  std::shared_ptr<MessageUpdateHub> previousHub_;
};

}  // namespace imtest
