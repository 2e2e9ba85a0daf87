// A post picked in the notification list opens in the post window of the main window whose bell
// opened the list, at the comment and sub-comment the notification names.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLabel>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "app/MainFeatureWindows.h"
#include "core/engine/DNMRIMSystem.h"
#include "ui/main/MainPostWindows.h"
#include "ui/main/MainViewController.h"
#include "ui/notifications/NotificationListServices.h"
#include "ui/notifications/NotificationListWindow.h"

namespace {

// Records what the post window factory is asked to open, in place of a real post window. The test
// puts its factory in first, registers the application's feature windows, then calls the list's
// showPostDetail service as a pick would. The service gets the post as JSON and the two ids as
// strings; the factory gets a parsed post and optional numbers, and both ends are compared. The
// hooks outlive a test, so tear-down closes the list and empties them before the view goes.
struct Opened {
  posts::PostPtr post;
  std::optional<qint64> reply;
  std::optional<qint64> subReply;
};

class NotificationPostWiringTest : public enginetest::EngineTest {
 protected:
  void TearDown() override {
    notificationlist::closeNotificationList();
    mainview::setPostWindows({});
    MainViewController::resetHooksForTesting();
    delete view.data();
    EngineTest::TearDown();
  }

  QPointer<MainViewController> view;
};

TEST_F(NotificationPostWiringTest, APickedPostOpensInTheListOwnersPostWindowAtItsComment) {
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  MainViewController::resetHooksForTesting();
  std::vector<Opened> opened;
  mainview::PostWindows windows;
  windows.makeSinglePost = [&](MainViewController* host, const posts::PostPtr& post, std::optional<qint64> reply,
                               std::optional<qint64> subReply) -> QWidget* {
    // Compared when called, not when captured: the view is made only later in the test.
    EXPECT_EQ(host, view.data());
    opened.push_back({post, reply, subReply});
    return new QLabel(QStringLiteral("post"));
  };
  mainview::setPostWindows(windows);
  app::registerFeatureWindows();
  const auto show = notificationlist::services().showPostDetail;
  ASSERT_TRUE(show);

  const QJsonObject post{{"noteId", 40}, {"roomId", "0"}, {"creatorName", "bob"}, {"type", "post"}};
  // Before any main window opened the list, a pick opens nothing.
  show(post, QStringLiteral("12"), QString());
  EXPECT_TRUE(opened.empty());

  view = new MainViewController;
  view->show();
  view->onNotificationListButton();
  show(post, QStringLiteral("12"), QStringLiteral("15"));
  // An empty string and one that is not a number must both arrive as no id, not as 0.
  show(post, QString(), QStringLiteral("x"));
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(opened.size(), 2u);
  ASSERT_TRUE(opened[0].post);
  EXPECT_EQ(opened[0].post->noteID, 40);
  EXPECT_EQ(opened[0].reply, 12);
  EXPECT_EQ(opened[0].subReply, 15);
  EXPECT_FALSE(opened[1].reply);
  EXPECT_FALSE(opened[1].subReply);
}

}  // namespace
