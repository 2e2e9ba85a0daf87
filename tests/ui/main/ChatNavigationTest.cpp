// Chats into the right pane of the main window: the chat views made for each kind of room, the
// same chat chosen again, the previous chat, quick successive choices and search results.
#include "ChatNavigationTestSupport.h"
#include "core/database/records/Chat.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/shell/WelcomeViewControler.h"

namespace chatnavtest {
namespace {

// Stands for the contact list: counts how often its selection is cleared.
class CountingContactList : public QWidget {
  Q_OBJECT

 public:
  int deselected = 0;

 public Q_SLOTS:
  void deselectAllItem() { ++deselected; }
};

TEST_F(ChatNavigationTest, ARoomOpensItsReloadedChatViewInThePaneAndTheSameRoomChangesNothing) {
  openWindow();
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));
  setStoredInputText(alice, QStringLiteral("{\"type\":0,\"text\":\"draft\"}"));

  view->chatroomOrGroupDidSelect(ChatListRow(alice));
  ASSERT_TRUE(waitShown(alice));
  IMViewController* chat = shownChat();
  // The chosen record itself, read again from its row before the view was made.
  EXPECT_EQ(chat->roomInfo, alice);
  EXPECT_EQ(alice->inputText, QStringLiteral("{\"type\":0,\"text\":\"draft\"}"));
  EXPECT_EQ(chat->delegate(), static_cast<BaseMessageViewControllerDelegate*>(view.data()));
  EXPECT_FALSE(chat->seperatedInWindow());
  EXPECT_TRUE(chat->isViewLoaded());
  EXPECT_EQ(chat->parentWidget(), view->rightContainerView());
  ASSERT_TRUE(testsupport::spinUntil([&] { return chat->size() == view->rightContainerView()->size(); }));
  EXPECT_TRUE(view->isRightViewController(ChatListRow(alice)));
  testsupport::saveSnapshot(window.get(), QStringLiteral("ChatNavigation-pane-with-chat"));

  // Chosen again: the same view, the record not read again (once the first showing's listing
  // write has reported back).
  settle();
  setStoredInputText(alice, QStringLiteral("{\"type\":0,\"text\":\"later\"}"));
  QPointer<IMViewController> first = chat;
  view->chatroomOrGroupDidSelect(ChatListRow(alice));
  settle();
  EXPECT_EQ(shownChat(), first.data());
  EXPECT_EQ(alice->inputText, QStringLiteral("{\"type\":0,\"text\":\"draft\"}"));
  EXPECT_FALSE(view->lastRoomInfo());

  // Another room replaces it; the one that left is released.
  const ChatRoomPtr bob = makeRoom(QStringLiteral("bob"));
  view->chatroomOrGroupDidSelect(ChatListRow(bob));
  ASSERT_TRUE(waitShown(bob));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !first; }));
  EXPECT_FALSE(view->isRightViewController(ChatListRow(alice)));
}

TEST_F(ChatNavigationTest, TheSameChatAgainStillClearsTheContactListAndBringsTheMainWindowForward) {
  QPointer<CountingContactList> contacts;
  MainViewController::setContactListFactory([&contacts](MainViewController*) -> QWidget* {
    contacts = new CountingContactList;
    return contacts;
  });
  openWindow();
  view->tabbarButtonDidSelectIndex(1);
  ASSERT_TRUE(contacts);
  view->tabbarButtonDidSelectIndex(0);
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));
  view->goToChatRoom(ChatListRow(alice), false);
  ASSERT_TRUE(waitShown(alice));
  EXPECT_EQ(contacts->deselected, 1);
  QPointer<IMViewController> shown = shownChat();

  auto other = std::make_unique<QWidget>();
  other->show();
  other->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
  view->goToChatRoom(ChatListRow(alice), false);
  EXPECT_EQ(contacts->deselected, 2);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  settle();
  EXPECT_EQ(shownChat(), shown.data());
}

TEST_F(ChatNavigationTest, ThePreviousChatIsTheOneToOneOrGroupChatThatLeftThePane) {
  openWindow();
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));
  const ChatRoomPtr bob = makeRoom(QStringLiteral("bob"));
  const GroupInfoPtr team = group(41, QStringLiteral("Team"));
  const TagPtr news = broadcast(9, QStringLiteral("News"));
  const auto previousId = [&]() -> QString {
    const std::optional<ChatListRow> last = view->lastRoomInfo();
    if (!last) return QStringLiteral("none");
    return QStringLiteral("%1:%2")
        .arg(static_cast<int>(chatlist::rowKind(*last)))
        .arg(chatlist::rowId(*last).value_or(-1));
  };
  const QString aliceId = QStringLiteral("0:%1").arg(*alice->chatRoomId());
  const QString bobId = QStringLiteral("0:%1").arg(*bob->chatRoomId());

  // Each step: what is chosen, then the previous chat.
  struct Step {
    ChatListRow room;
    QString previous;
  };
  const std::vector<Step> steps = {
      {ChatListRow(alice), QStringLiteral("none")},  // the welcome pane is no chat
      {ChatListRow(bob), aliceId},                   // one-to-one to one-to-one
      {ChatListRow(team), bobId},                    // one-to-one to group
      {ChatListRow(news), bobId},                    // to a broadcast list: unchanged
      {ChatListRow(alice), bobId},                   // from a broadcast list: unchanged
      {ChatListRow(team), aliceId},
      {ChatListRow(bob), QStringLiteral("1:41")},  // group to one-to-one
  };
  for (const Step& step : steps) {
    view->goToChatRoom(step.room, false);
    settle();
    ASSERT_TRUE(shownRoom() && chatlist::sameChat(*shownRoom(), step.room))
        << chatlist::rowShownName(step.room).toStdString();
    EXPECT_EQ(previousId(), step.previous) << chatlist::rowShownName(step.room).toStdString();
  }
  // The group and the list came from the registered factory, for the pane.
  ASSERT_EQ(chatViewsMade.size(), 3u);
  EXPECT_EQ(chatlist::rowGroup(chatViewsMade.at(0).room), team);
  EXPECT_EQ(chatlist::rowTag(chatViewsMade.at(1).room), news);
  for (const MadeView& made : chatViewsMade) EXPECT_FALSE(made.separated);
}

TEST_F(ChatNavigationTest, QuickSuccessiveChoicesShowTheLastOneOnly) {
  openWindow();
  const ChatRoomPtr shown = makeRoom(QStringLiteral("shown"));
  const ChatRoomPtr a = makeRoom(QStringLiteral("a"));
  const ChatRoomPtr b = makeRoom(QStringLiteral("b"));
  const ChatRoomPtr c = makeRoom(QStringLiteral("c"));
  view->goToChatRoom(ChatListRow(shown), false);
  ASSERT_TRUE(waitShown(shown));
  QPointer<IMViewController> shownView = shownChat();

  // Three rooms in a row: only the last one gets a view.
  view->goToChatRoom(ChatListRow(a), false);
  view->goToChatRoom(ChatListRow(b), false);
  view->goToChatRoom(ChatListRow(c), false);
  settle();
  ASSERT_TRUE(waitShown(c));
  EXPECT_EQ(view->rightContainerView()->findChildren<IMViewController*>().size(), 1);
  EXPECT_EQ(chatlist::rowRoom(*view->lastRoomInfo()), shown);

  // A room still being read, then a broadcast list (made at once): the list stays.
  const TagPtr news = broadcast(3, QStringLiteral("News"));
  view->goToChatRoom(ChatListRow(a), false);
  view->goToChatRoom(ChatListRow(news), false);
  settle();
  ASSERT_TRUE(shownRoom());
  EXPECT_EQ(chatlist::rowTag(*shownRoom()), news);

  // A room still being read, then the chat on screen again: the chat on screen stays.
  view->goToChatRoom(ChatListRow(c), false);
  ASSERT_TRUE(waitShown(c));
  QPointer<IMViewController> cView = shownChat();
  view->goToChatRoom(ChatListRow(b), false);
  view->goToChatRoom(ChatListRow(c), false);
  settle();
  EXPECT_EQ(shownChat(), cView.data());
}

TEST_F(ChatNavigationTest, GroupsAndBroadcastListsWithoutTheirChatViewsChangeNothing) {
  MainViewController::ChatViews none;
  MainViewController::setChatViews(none);
  openWindow();
  QWidget* welcome = view->rightViewController();
  ASSERT_TRUE(welcome->inherits("WelcomeViewControler"));
  for (const ChatListRow& row :
       {ChatListRow(group(5, QStringLiteral("G"))), ChatListRow(broadcast(6, QStringLiteral("B")))}) {
    view->goToChatRoom(row, false);
    view->openInNewWindow(row, false);
    settle();
    EXPECT_EQ(view->rightViewController(), welcome);
    EXPECT_TRUE(view->windowsArray().isEmpty());
  }
  // A null record does nothing at all.
  view->goToChatRoom(ChatListRow(ChatRoomPtr()), true);
  view->openInNewWindow(ChatListRow(GroupInfoPtr()), false);
  EXPECT_EQ(view->rightViewController(), welcome);
  EXPECT_TRUE(view->windowsArray().isEmpty());
}

TEST_F(ChatNavigationTest, ContactAndTagListChoicesOpenTheChatAsTheyAre) {
  openWindow();
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));
  setStoredInputText(alice, QStringLiteral("{\"type\":0,\"text\":\"unread\"}"));
  view->objectDidSelect(ChatListRow(alice));
  // Made at once, without reading the room again, and no previous chat is recorded.
  IMViewController* chat = shownChat();
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->roomInfo, alice);
  EXPECT_TRUE(alice->inputText.isEmpty());
  view->objectDidSelect(ChatListRow(group(8, QStringLiteral("G"))));
  ASSERT_EQ(chatViewsMade.size(), 1u);
  EXPECT_FALSE(view->lastRoomInfo());
  // The same group again: nothing new.
  view->objectDidSelect(ChatListRow(group(8, QStringLiteral("G"))));
  EXPECT_EQ(chatViewsMade.size(), 1u);
}

TEST_F(ChatNavigationTest, SearchResultsOpenAtTheirMessageOrJumpInTheChatShown) {
  // A main view that is not on screen: its new chat views keep their target until shown.
  auto* content = new MainViewController;
  view = content;
  window = std::make_unique<MainWindowController>(content);
  const ChatRoomPtr alice = makeRoom(QStringLiteral("alice"));
  auto target = std::make_shared<Chat>();
  target->chatroomId = static_cast<int>(*alice->chatRoomId());

  view->searchChatroomOrGroupDidSelect(ChatListRow(alice), target);
  IMViewController* chat = shownChat();
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->firstLoadTargetChat, target);
  EXPECT_FALSE(view->lastRoomInfo());

  // The chat shown: the same view jumps, nothing new is made.
  QPointer<IMViewController> first = chat;
  view->searchChatroomOrGroupDidSelect(ChatListRow(alice), std::make_shared<Chat>());
  EXPECT_EQ(shownChat(), first.data());

  // A group: a new view of it opens at the message; shown, it is asked to jump.
  const GroupInfoPtr team = group(12, QStringLiteral("Team"));
  auto groupTarget = std::make_shared<Chat>();
  view->searchChatroomOrGroupDidSelect(ChatListRow(team), groupTarget);
  ASSERT_EQ(chatViewsMade.size(), 1u);
  EXPECT_EQ(chatViewsMade.at(0).target, groupTarget);
  view->searchChatroomOrGroupDidSelect(ChatListRow(team), groupTarget);
  EXPECT_EQ(chatViewsMade.size(), 1u);
  ASSERT_EQ(scrolledTo.size(), 1u);
  EXPECT_EQ(scrolledTo.at(0).first, view->rightViewController());
  EXPECT_EQ(scrolledTo.at(0).second, groupTarget);

  // A broadcast list is no search result.
  view->searchChatroomOrGroupDidSelect(ChatListRow(broadcast(2, QStringLiteral("B"))), groupTarget);
  EXPECT_EQ(chatViewsMade.size(), 1u);
}

}  // namespace
}  // namespace chatnavtest

#include "ChatNavigationTest.moc"
