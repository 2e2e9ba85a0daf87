// A pin, end to end: alice's chat view with bob is open; bob, in a process of his own on the same
// service emulator, sends a text; alice pins it. The service takes the pin and bob gets it. Once
// the time an unsent pin may take has passed (shortened here), alice's pin is still listed and
// stored, and nothing tells her it failed: both sides keep it.
#include <QDateTime>
#include <QTest>
#include <mutex>

#include "LivePeerTestSupport.h"
#include "OpenAlerts.h"
#include "core/database/records/Chat.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/sending/PersistentIMManager.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatLiveRecords.h"
#include "ui/im/IMViewPins.h"

namespace {

const char kShareVariable[] = "DNMR_IM_LIVE_PIN_SHARE";
const QString kPeerText = QStringLiteral("the meeting moved to 3 pm");
const QString kAliceChecked = QStringLiteral("alice-checked");

class LivePinTest : public imtest::LivePeerTest {
 protected:
  LivePinTest() : LivePeerTest(761, 762) {}
  void TearDown() override {
    if (token) platform::NotificationCenter::defaultCenter().removeObserver(token);
    IMViewPins::setSendingGraceForTesting(std::nullopt);
    testsupport::closeAlerts();
    LivePeerTest::TearDown();
  }

  IMMessageUIModelPtr rowOfPeerText() const {
    for (const auto& row : view->messages)
      if (row->text == kPeerText && row->tag && row->tag->global_id) return row;
    return nullptr;
  }

  platform::NotificationCenter::ObserverToken token = 0;
};

TEST_F(LivePinTest, APinTheServiceTookStaysOnBothSides) {
  const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  const qint64 roomId = addRoomWithBob(now - 600, false);
  ASSERT_GT(roomId, 0);
  showRoom(roomId);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting(); }));

  QProcess* peer = children.start(kShareVariable, sharePath, QStringLiteral("LivePinPeer.Bob"));
  ASSERT_TRUE(peer);
  ASSERT_TRUE(testsupport::spinUntil([&] { return rowOfPeerText() != nullptr; }, 30000));

  // The changed rows the hub announces for the room, after the view has taken them.
  struct Seen {
    std::mutex mutex;
    QSet<qint64> ids;
  };
  const auto seen = std::make_shared<Seen>();
  token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kMessageUpdatedMultiNotification, {}, platform::DispatchQueue::main(),
      [seen](const platform::Notification& n) {
        std::lock_guard lock(seen->mutex);
        for (const QVariant& value : n.userInfo.value(QStringLiteral("chats")).toList())
          if (const auto chat = chatrows::recordOf(value); chat && chat->chatId()) seen->ids.insert(*chat->chatId());
      });

  view->pins().pinMessageByObject(rowOfPeerText());
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->pins().pinChats.size() == 1; }, 10000));
  const qint64 pinId = view->pins().pinChats.first()->chatId().value_or(0);
  // The service took it: the stored row has its server id, and the hub announced the change.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return conversationtest::countMessages(QStringLiteral("id = ? AND global_id IS NOT NULL AND status >= 2"),
                                               {pinId}) == 1;
      },
      15000));
  ASSERT_TRUE(testsupport::spinUntil([&] {
    std::lock_guard lock(seen->mutex);
    return seen->ids.contains(pinId);
  }));
  ASSERT_TRUE(testsupport::drain());

  // Every sending pin now counts as overdue.
  IMViewPins::setSendingGraceForTesting(-1);
  for (int tick = 0; tick < 2; ++tick) {
    view->refreshTimerFired();
    ASSERT_TRUE(testsupport::drain());
  }
  EXPECT_TRUE(testsupport::openAlerts().isEmpty()) << "no failure is told";
  ASSERT_EQ(view->pins().pinChats.size(), 1);
  EXPECT_TRUE(view->pins().pinChats.first()->global_id);
  EXPECT_EQ(conversationtest::countMessages(QStringLiteral("id = ? AND show = 1"), {pinId}), 1);
  testsupport::saveSnapshot(view.get(), QStringLiteral("live-pin-kept"));
  share.mark(kAliceChecked);

  peertest::expectPassed(peertest::finishPeer(*peer, 30000));
  children.processes.clear();
}

// Bob's side, run by the test above in a process of its own: his text goes to alice, her pin of it
// arrives and is still shown after she checked hers.
TEST(LivePinPeer, Bob) {
  const peertest::Share share = peertest::Share::read(kShareVariable);
  if (share.deployment.isEmpty()) GTEST_SKIP() << "runs only as the peer of the live pin test";
  ASSERT_TRUE(peertest::childBringUp(share, QStringLiteral("bob")));
  PersistentIMManager::instance().sendMessage(kPeerText, QStringLiteral("alice"));
  std::shared_ptr<Chat> sent;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        sent = conversationtest::waitForText(QStringLiteral("bob"), kPeerText, 1);
        return sent && sent->global_id;
      },
      15000))
      << "the service took bob's text";
  const QString pinOfText = QStringLiteral("msg_type = 30 AND owner = 'alice' AND show = 1 AND msg LIKE ?");
  const QVariantList pattern = {QStringLiteral("%\"global_id\":%1%").arg(*sent->global_id)};
  EXPECT_TRUE(testsupport::spinUntil([&] { return conversationtest::countMessages(pinOfText, pattern) == 1; }, 20000))
      << "alice's pin reached bob";
  ASSERT_TRUE(share.waitForMark(kAliceChecked));
  EXPECT_EQ(conversationtest::countMessages(pinOfText, pattern), 1);
  conversationtest::bringDown();
}

}  // namespace
