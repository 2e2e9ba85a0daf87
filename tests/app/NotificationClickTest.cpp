// A clicked desktop notification as the application delegate handles it: the main window comes
// forward, from hidden or minimised, and opens the chat the notification names, a person's or a
// group's; and the delegate tells the notifications whether the application is the active one.
#include <gtest/gtest.h>

#include <QTest>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/AppDelegate.h"
#include "core/database/DataBaseManager.h"
#include "core/groups/GroupInfo.h"
#include "core/notifications/NotificationManager.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "ui/im/IMViewController.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/MainWindowController.h"

namespace {

// Stands for the group chat view of a later subsystem.
class GroupChatView : public QWidget {
 public:
  explicit GroupChatView(chatlist::ChatListRow shown) : room(std::move(shown)) {}
  chatlist::ChatListRow room;
};

class NotificationClickTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    MainViewController::resetHooksForTesting();
    MainViewController::ChatViews views;
    views.makeChatView = [](MainViewController*, const chatlist::ChatListRow& room, bool,
                            const std::shared_ptr<MessageProtocol>&) -> QWidget* { return new GroupChatView(room); };
    views.roomOf = [](QWidget* view) -> std::optional<chatlist::ChatListRow> {
      if (auto* chat = dynamic_cast<GroupChatView*>(view)) return chat->room;
      return std::nullopt;
    };
    MainViewController::setChatViews(views);
    inDB([&](database::Connection& db) {
      Contact::autoAddContact(QStringLiteral("bob"), std::nullopt, db);
      auto group = std::make_shared<GroupInfo>();
      group->groupId = 4242;
      group->groupName = QStringLiteral("Builders");
      group->relation = 1;
      ASSERT_TRUE(group->createWithDB(db));
    });
    content = new MainViewController;
    window = new MainWindowController(content);
    window->resize(1000, 700);
    delegate.changeMainWindowController(window);
  }
  void TearDown() override {
    content->workQueue()->sync([] {});
    delete window;
    ASSERT_TRUE(testsupport::drain());
    MainViewController::resetHooksForTesting();
    NotificationManager::setApplicationActive(false);
    recordtest::SignedInTest::TearDown();
  }

  // Clicks a notification of the room key, shown for `account` (the signed-in one when null, none
  // when empty); the room the right pane shows once the work is done.
  std::optional<chatlist::ChatListRow> click(const QString& roomKey, const QString& account = QString()) {
    QVariantMap userInfo{
        {QStringLiteral("data"), QVariantMap{{QStringLiteral("sender"), roomKey}, {QStringLiteral("type"), 1}}}};
    const QString shownFor = account.isNull() ? accountName : account;
    if (!shownFor.isEmpty()) userInfo.insert(QString::fromLatin1(NotificationManager::kAccountKey), shownFor);
    delegate.notificationActivated(userInfo);
    EXPECT_TRUE(testsupport::drain());
    content->workQueue()->sync([] {});
    EXPECT_TRUE(testsupport::drain());
    return content->roomOfChatView(content->rightViewController());
  }

  AppDelegate delegate;
  QPointer<MainViewController> content;
  QPointer<MainWindowController> window;
};

TEST_F(NotificationClickTest, APersonsNotificationBringsTheHiddenWindowForwardWithTheChat) {
  ASSERT_FALSE(window->isVisible());
  const auto shown = click(QStringLiteral("bob"));
  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(shown);
  const ChatRoomPtr room = chatlist::rowRoom(*shown);
  ASSERT_TRUE(room);
  ASSERT_TRUE(room->ownContact);
  EXPECT_EQ(room->ownContact->accountName, "bob");
  EXPECT_TRUE(qobject_cast<IMViewController*>(content->rightViewController()));
  testsupport::saveSnapshot(window, QStringLiteral("NotificationClickOpensPersonChat"));
}

TEST_F(NotificationClickTest, AGroupsNotificationRestoresTheMinimisedWindowWithTheGroup) {
  window->show();
  window->showMinimized();
  ASSERT_TRUE(window->isMinimized());
  const auto shown = click(QStringLiteral("chatroom#4242"));
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(shown);
  const GroupInfoPtr group = chatlist::rowGroup(*shown);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->groupId, 4242);
}

// A group that is not stored opens nothing, though the window still comes forward.
TEST_F(NotificationClickTest, AnUnknownGroupOpensNoChat) {
  window->show();
  window->showMinimized();
  EXPECT_FALSE(click(QStringLiteral("chatroom#77")));
  EXPECT_FALSE(window->isMinimized());
  EXPECT_FALSE(content->roomOfChatView(content->rightViewController()));
}

// Shown for an account that is no longer signed in (the user switched since), or for no account,
// a notification opens nothing: the peer's name would open a chat of the account signed in now.
TEST_F(NotificationClickTest, ANotificationOfAnotherAccountOpensNothing) {
  for (const QString& shownFor : {QStringLiteral("someone-else"), QStringLiteral("")}) {
    SCOPED_TRACE(shownFor.toStdString());
    EXPECT_FALSE(click(QStringLiteral("bob"), shownFor));
    EXPECT_FALSE(window->isVisible());
  }
  EXPECT_FALSE(click(QStringLiteral("chatroom#4242"), QStringLiteral("someone-else")));
  // The signed-in account's own notification still opens its chat.
  EXPECT_TRUE(click(QStringLiteral("bob")));
}

TEST_F(NotificationClickTest, TheDelegateTellsWhetherTheApplicationIsActive) {
  delegate.setActivationChecksForTesting([] {});
  delegate.applicationDidBecomeActive();
  EXPECT_TRUE(NotificationManager::applicationActive());
  delegate.applicationWillResignActive();
  EXPECT_FALSE(NotificationManager::applicationActive());
}

}  // namespace
