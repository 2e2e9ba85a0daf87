// Hot keys of a group chat in its own window, Esc closing one layer at a time, the editing mode
// holding the send button's text size, and moving the chat to a window of its own.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "../chat/ViewKeyCases.h"
#include "GroupInputTestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/chat/SendMsgButton.h"

namespace {

using groupinputtest::GroupInputTest;

class GroupViewKeys : public GroupInputTest {
 protected:
  void SetUp() override {
    GroupInputTest::SetUp();
    if (HasFatalFailure()) return;
    addGroupWithMembers(
        {{QStringLiteral("ann"), QStringLiteral("Ann")}, {QStringLiteral("bob"), QStringLiteral("Bob")}});
    // The kanban opens through the main window.
    kanbanToken_ = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("D_NOTIFICATION_SHOW_KANBAN"), {}, nullptr,
        [this](const platform::Notification&) { log << QStringLiteral("kanban"); });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(kanbanToken_);
    chatcompose::setSuggestStrip({});
    GroupInputTest::TearDown();
  }
  platform::NotificationCenter::ObserverToken kanbanToken_ = 0;
  // Every later operation logs its name; the layers report whether they were open and close.
  GroupIMViewController::Later keyHooks() {
    GroupIMViewController::Later l;
    l.showSearchView = [this](GroupIMViewController&, bool member) { log << (member ? "searchMember" : "search"); };
    l.closeBaseLayersByESC = [this](GroupIMViewController&) { return !std::exchange(searchOpen, false); };
    // A shown strip hides.
    chatcompose::SuggestStrip strip;
    strip.hide = [](BaseMessageViewController& vc) {
      ChatComposeState& state = vc.composeBar()->state();
      return std::exchange(state.stickerRecommendCollectionHeight, 0) > 0;
    };
    chatcompose::setSuggestStrip(strip);
    return l;
  }
  // As the key monitor posts it: handled before post() returns.
  static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification,
                                                       QVariant::fromValue(static_cast<QEvent*>(&event)));
  }
  QStringList log;
  bool searchOpen = false;
};

TEST_F(GroupViewKeys, EscClosesTheOpenLayersInOnePressAndTheChatOnlyWhenNoneWasOpen) {
  GroupIMViewController::setLater(keyHooks());
  GroupIMViewController& vc = shownInput();
  // The in-chat search takes the press alone.
  type(QStringLiteral("@a"));
  ASSERT_TRUE(vc.mentioningListShown());
  searchOpen = true;
  EXPECT_FALSE(vc.checkShouldCloseChatRoomByESC());
  EXPECT_TRUE(vc.mentioningListShown());
  // The member list and the quote bar close together.
  vc.showSelectMessageView(addMessage(QStringLiteral("bob"), 0), std::monostate());
  ASSERT_FALSE(vc.selectMessageView()->isHidden());
  EXPECT_FALSE(vc.checkShouldCloseChatRoomByESC());
  EXPECT_FALSE(vc.mentioningListShown());
  EXPECT_TRUE(vc.selectMessageView()->isHidden());
  // The suggestions alone, then nothing: the chat may close.
  vc.stickerRecommendCollectionHeight = 80;
  EXPECT_FALSE(vc.checkShouldCloseChatRoomByESC());
  EXPECT_TRUE(vc.checkShouldCloseChatRoomByESC());
}

TEST_F(GroupViewKeys, ShortcutsReachTheChatOnlyWhenItsWindowIsTheActiveOne) {
  GroupIMViewController::setLater(keyHooks());
  const double sent = platform::NetworkClock::sharedNetworkClock().networkDate() - 60;
  GroupChatPtr own = addMessage(accountName, 0, QStringLiteral("mine"));
  own->time = sent;
  own->server_time = sent;
  own->fromDevice = 1;
  own->update();
  GroupIMViewController& vc = shownInput();
  QApplication::setActiveWindow(&vc);
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == &vc; }));
  for (const viewkeycases::Case& c : viewkeycases::cases()) {
    if (!c.group) continue;
    log.clear();
    press(c.key, c.modifiers);
    EXPECT_EQ(log, *c.group) << "key " << c.key << " modifiers " << c.modifiers;
  }
  // The edit key works on an empty input only: here it takes the last own text.
  type(QStringLiteral("x"));
  press(Qt::Key_Up);
  EXPECT_EQ(vc.editingMode, 0);
  vc.textView->clear();
  press(Qt::Key_Up);
  EXPECT_EQ(vc.editingMode, 3);
  EXPECT_EQ(vc.inputText(), QStringLiteral("mine"));
  // Another window in front: nothing.
  QWidget other;
  viewkeycases::anotherWindowInFrontTakesNoKey(other, log,
                                               [](int key, Qt::KeyboardModifiers modifiers) { press(key, modifiers); });
}

TEST_F(GroupViewKeys, EditingHoldsTheTextSizeAndTheChatMovesToAWindowOfItsOwn) {
  GroupIMViewController& vc = shownInput();
  vc.setEditingMode(3);
  EXPECT_FALSE(vc.dragSendMsgButton->mouseDetectEnable());
  vc.setEditingMode(0);
  EXPECT_TRUE(vc.dragSendMsgButton->mouseDetectEnable());

  QVariant posted;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("D_NOTIFICATION_SEPERATED_WINDOW"), {}, nullptr,
      [&](const platform::Notification& n) { posted = n.object; });
  vc.openInWindow();
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  ASSERT_TRUE(posted.value<GroupInfoPtr>());
  EXPECT_EQ(posted.value<GroupInfoPtr>()->groupId, vc.roomInfo_->groupId);
}

}  // namespace
