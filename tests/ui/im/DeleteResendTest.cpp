// Resending from the one-to-one chat view against the service emulator: a text whose sending
// failed, resent from the message menu, leaves its place in the list and reaches the peer's
// message box once, even when Resend is chosen again from a menu opened before.
#include <QAction>

#include "PublishCipherTestSupport.h"
#include "core/database/MessageHooks.h"
#include "core/foundation/BundleEx.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewDelete.h"
#include "ui/im/IMViewMessageMenu.h"

namespace {

class DeleteResendTest : public sendtest::SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    if (HasFatalFailure()) return;
    bob = roomOf(QStringLiteral("bob"));
    ASSERT_TRUE(bob && bob->ownContact);
    giveContactKey(bob->ownContact, 222);
  }
  void TearDown() override {
    view.reset();
    testsupport::drain();
    SendTest::TearDown();
  }
  static double now() { return platform::NetworkClock::sharedNetworkClock().now(); }
  int envelopesFor(qint64 id) {
    int n = 0;
    for (const QJsonObject& envelope : bobsEnvelopes())
      n += envelope.value("type").toInt() == 0 && envelope.value("id").toInteger() == id ? 1 : 0;
    return n;
  }
  QAction* resendItem(const IMMessageUIModelPtr& row, QObject* owner) {
    for (QAction* item : view->messageMenu().createMenuItems(immenu::MenuModel{row, nullptr}, {}, owner))
      if (item->text() == foundation::localized(QStringLiteral("item_msg_resend"))) return item;
    return nullptr;
  }

  ChatRoomPtr bob;
  std::unique_ptr<IMViewController> view;
};

TEST_F(DeleteResendTest, AFailedTextIsResentOnce) {
  // Sent more than 302 s ago and never delivered: shown as failed.
  const ChatPtr failed = ownRow(bob, Chat::kTypeText, 1, {{"msg", "try again"}}, now() - 400);
  view = std::make_unique<IMViewController>();
  view->roomInfo = ChatRoom::readByID(bob->chatRoomId());
  view->roomInfo->updateNewPropertyFromDB();
  view->resize(700, 600);
  view->loadViewIfNeeded();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->pageReadPending(); }));
  IMMessageUIModelPtr row;
  for (const auto& r : view->messages)
    if (r->tag && r->tag->chatId() == failed->chatId()) row = r;
  ASSERT_TRUE(row);

  QObject firstMenu, secondMenu;
  QAction* first = resendItem(row, &firstMenu);
  QAction* stale = resendItem(row, &secondMenu);
  ASSERT_TRUE(first && stale);
  first->trigger();
  EXPECT_FALSE(view->messages.contains(row));
  stale->trigger();

  ASSERT_TRUE(testsupport::spinUntil([&] { return envelopesFor(*failed->chatId()) > 0; }, 30000));
  runOn(manager().internalQueue(), [] {});
  testsupport::drain();
  EXPECT_EQ(envelopesFor(*failed->chatId()), 1);
  // It goes out at the current time.
  const ChatPtr again = Chat::read(*failed->chatId());
  ASSERT_TRUE(again);
  EXPECT_NEAR(again->time.value_or(0), now(), 60);
}

}  // namespace
