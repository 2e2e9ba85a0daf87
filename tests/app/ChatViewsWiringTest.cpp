// The main window with the application's group and broadcast chat views: a chosen group,
// ordinary or anonymous, fills the right pane with its GroupIMViewController (the group read again
// from its row, the main view as delegate); a search result opens the group at its message and
// jumps in the view already shown; a window of its own gets a view of its own; the window becoming
// the active one marks the group read; a chosen broadcast list gets its BroadcastIMViewController.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "ChatWindowTestSupport.h"
#include "MessageRows.h"
#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/ChatViewsWiring.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Tag.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/shell/WelcomeViewControler.h"

namespace {

using chatlist::ChatListRow;

constexpr qint64 kGroupId = 31;
constexpr qint64 kAnonymousId = 32;

class ChatViewsWiringTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    MainViewController::resetHooksForTesting();
    app::installChatViews();
    GroupIMViewController::ReadCalls calls;
    calls.sendReadTimeToGroup = [this](const GroupInfoPtr& group) {
      readTimesSent.push_back(group->groupId.value_or(-1));
    };
    GroupIMViewController::setReadCallsForTesting(calls);
    ASSERT_NO_FATAL_FAILURE(chatwindowtest::addGroup(kGroupId, 0, QStringLiteral("Builders")));
    ASSERT_NO_FATAL_FAILURE(chatwindowtest::addGroup(kAnonymousId, 1, QStringLiteral("Quiet corner")));
    content = new MainViewController;
    window = new MainWindowController(content);
    ASSERT_TRUE(chatwindowtest::showActive(window, {1100, 760}));
  }
  void TearDown() override {
    ASSERT_TRUE(chatwindowtest::close(content, window));
    MainViewController::resetHooksForTesting();
    GroupIMViewController::setReadCallsForTesting({});
    recordtest::SignedInTest::TearDown();
  }

  // A text of `sender` in the group, unread unless `read`.
  GroupChatPtr addMessage(qint64 groupId, int n, bool read) {
    GroupChatPtr chat = messagerows::group<GroupChat>(static_cast<int>(groupId))
                            .sender(QStringLiteral("alice"))
                            .kind(0)
                            .text(QJsonDocument(QJsonObject{{QStringLiteral("msg"), QStringLiteral("text %1").arg(n)}})
                                      .toJson(QJsonDocument::Compact))
                            .status(2)
                            .readCount(read ? 1 : 0)
                            .time(1'700'000'000 + 60.0 * n)
                            .serverTime(1'700'000'000 + 60.0 * n)
                            .globalId(groupId * 1000 + n)
                            .build();
    EXPECT_TRUE(chat->create());
    return chat;
  }
  static GroupInfoPtr record(qint64 id) { return GroupInfo::readByGroupID(id); }

  GroupIMViewController* shownGroup() const {
    return content ? qobject_cast<GroupIMViewController*>(content->rightViewController()) : nullptr;
  }
  bool waitShown(qint64 id) {
    return testsupport::spinUntil([&] {
      GroupIMViewController* chat = shownGroup();
      return chat && chat->roomInfo_ && chat->roomInfo_->groupId == id && chat->configedForTesting() &&
             !chat->pageReadPending();
    });
  }
  void settle() {
    ASSERT_TRUE(testsupport::drain());
    content->workQueue()->sync([] {});
    ASSERT_TRUE(testsupport::drain());
  }

  std::vector<qint64> readTimesSent;
  QPointer<MainViewController> content;
  QPointer<MainWindowController> window;
};

TEST_F(ChatViewsWiringTest, AChosenGroupFillsThePaneWithItsReloadedViewAndTheViewNamesItsGroup) {
  struct Case {
    qint64 id;
    QString senderId;
  };
  const QString me = accountName;
  for (const Case& c : {Case{kGroupId, me}, Case{kAnonymousId, QStringLiteral("masked-me")}}) {
    SCOPED_TRACE(c.id);
    const GroupInfoPtr group = record(c.id);
    ASSERT_TRUE(group);
    // Changed in the row behind the record's back: the opener reads it again.
    group->groupName = QStringLiteral("stale name");
    content->chatroomOrGroupDidSelect(ChatListRow(group));
    ASSERT_TRUE(waitShown(c.id));
    GroupIMViewController* chat = shownGroup();
    EXPECT_EQ(chat->roomInfo_, group);
    EXPECT_NE(group->groupName, QStringLiteral("stale name"));
    EXPECT_EQ(chat->senderId(), c.senderId);
    EXPECT_EQ(chat->delegate(), static_cast<BaseMessageViewControllerDelegate*>(content.data()));
    EXPECT_FALSE(chat->seperatedInWindow());
    EXPECT_TRUE(chat->isViewLoaded());
    EXPECT_EQ(chat->parentWidget(), content->rightContainerView());
    EXPECT_TRUE(content->isRightViewController(ChatListRow(group)));
    const std::optional<ChatListRow> shown = content->roomOfChatView(chat);
    ASSERT_TRUE(shown);
    EXPECT_EQ(chatlist::rowGroup(*shown), group);
  }
  testsupport::saveSnapshot(window, QStringLiteral("ChatViewsWiring-pane-with-group"));

  // The same group again keeps its view; a one-to-one pane widget is no group view.
  QPointer<GroupIMViewController> anonymous = shownGroup();
  content->chatroomOrGroupDidSelect(ChatListRow(anonymous->roomInfo_));
  settle();
  EXPECT_EQ(shownGroup(), anonymous.data());
  EXPECT_FALSE(content->roomOfChatView(content->rightContainerView()));
}

TEST_F(ChatViewsWiringTest, ASearchResultOpensTheGroupAtItsMessageAndJumpsInTheShownView) {
  for (int n = 0; n < 60; ++n) addMessage(kGroupId, n, true);
  const GroupChatPtr early = GroupChat::readByGlobalID(kGroupId * 1000 + 5, 1);
  ASSERT_TRUE(early);
  content->searchChatroomOrGroupDidSelect(ChatListRow(record(kGroupId)), early);
  ASSERT_TRUE(waitShown(kGroupId));
  GroupIMViewController* chat = shownGroup();
  // Opened around the result, not at the newest page, and the result is highlighted.
  ASSERT_TRUE(testsupport::spinUntil([&] { return chat->yellowBGChat != nullptr; }));
  EXPECT_EQ(chat->yellowBGChat->global_id, early->global_id);
  EXPECT_FALSE(chat->firstLoadTargetChat);
  EXPECT_TRUE(chat->haveMoreNewMessage);

  // Another result of the shown group: the same view jumps there.
  const GroupChatPtr later = GroupChat::readByGlobalID(kGroupId * 1000 + 40, 1);
  ASSERT_TRUE(later);
  content->searchChatroomOrGroupDidSelect(ChatListRow(record(kGroupId)), later);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return chat->yellowBGChat && chat->yellowBGChat->global_id == later->global_id; }));
  EXPECT_EQ(shownGroup(), chat);
}

TEST_F(ChatViewsWiringTest, AWindowOfItsOwnGetsAViewOfItsOwn) {
  content->openInNewWindow(ChatListRow(record(kGroupId)), false);
  ASSERT_EQ(content->windowsArray().size(), 1);
  auto* chat = qobject_cast<GroupIMViewController*>(content->windowsArray().at(0)->contentViewController());
  ASSERT_TRUE(chat);
  EXPECT_TRUE(chat->seperatedInWindow());
  EXPECT_EQ(chat->roomInfo_->groupId, kGroupId);
  EXPECT_EQ(chat->delegate(), static_cast<BaseMessageViewControllerDelegate*>(content.data()));
  EXPECT_TRUE(chat->isViewLoaded());
  EXPECT_EQ(content->windowsArray().at(0)->windowTitle(), QStringLiteral("Builders"));
}

TEST_F(ChatViewsWiringTest, TheActiveMainWindowMarksTheShownGroupRead) {
  addMessage(kGroupId, 1, true);
  content->chatroomOrGroupDidSelect(ChatListRow(record(kGroupId)));
  ASSERT_TRUE(waitShown(kGroupId));
  settle();
  // Arrived while the group was on screen and the window was not the active one.
  addMessage(kGroupId, 2, false);
  ASSERT_EQ(GroupChat::unreadMessagesByGroup(static_cast<int>(kGroupId)), 1);
  readTimesSent.clear();
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(content, &activate);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return GroupChat::unreadMessagesByGroup(static_cast<int>(kGroupId)) == 0; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !readTimesSent.empty(); }));
  EXPECT_EQ(readTimesSent.front(), kGroupId);
}

TEST_F(ChatViewsWiringTest, ABroadcastListFillsThePaneWithItsViewAndOtherRoomsGetNoneHere) {
  QWidget* before = content->rightViewController();
  ASSERT_TRUE(qobject_cast<WelcomeViewControler*>(before));
  auto list = std::make_shared<Tag>();
  list->tag_id = 7;
  list->tag_name = QStringLiteral("Announcements");
  list->member_count = 3;
  content->chatroomOrGroupDidSelect(ChatListRow(list));
  settle();
  auto* shown = qobject_cast<BroadcastIMViewController*>(content->rightViewController());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->roomInfo_, list);
  EXPECT_EQ(shown->delegate(), content.data());
  const std::optional<ChatListRow> named = content->roomOfChatView(shown);
  ASSERT_TRUE(named);
  EXPECT_EQ(chatlist::rowTag(*named), list);
  // Choosing the same list again keeps the view.
  content->chatroomOrGroupDidSelect(ChatListRow(list));
  settle();
  EXPECT_EQ(content->rightViewController(), shown);
  EXPECT_FALSE(app::makeChatView(content, ChatListRow(std::make_shared<ChatRoom>()), false, nullptr));
  EXPECT_FALSE(content->roomOfChatView(before));
}

}  // namespace
