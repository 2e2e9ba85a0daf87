// The common groups window: no bottom bar, and a click on a group closes the window and asks
// for that group's chat.
#include <gtest/gtest.h>
#include <QTest>

#include "ChatRoomActionsTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/contacts/profile/CommonGroupViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

class CommonGroups : public chatlisttest::ChatListActionsTest {};

TEST_F(CommonGroups, AClickOnAGroupClosesTheWindowAndOpensItsChat) {
  addGroup(800, "Hikers", {member("alice", 0, 1), member("bob", 0, 2)});
  addGroup(801, "Readers", {member("alice", 0, 1), member("bob", 0, 2)});
  QList<qint64> opened;
  // The handler notes the group ID of each notification. The test compares the list right after
  // the click without spinning, so the notification has to be delivered during the call.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kLocalNotificationProcessNotification, QVariant(), nullptr,
      [&](const platform::Notification& n) { opened << n.userInfo.value("group").toLongLong(); });
  // Closing may destroy the window, and a QPointer then turns null. That is why the last check
  // accepts either a null or a hidden window, and why the final delete does no harm: deleting null
  // does nothing.
  QPointer<CustomTittleWindowController> window = new CustomTittleWindowController(QStringLiteral("shared"));
  auto* chooser = new CommonGroupViewController;
  window->setContentViewController(chooser);
  // The groups are set first, as reloadDataSource() builds the rows from them.
  chooser->contacts = QList<choose::Entry>{GroupInfo::readByGroupID(800), GroupInfo::readByGroupID(801)};
  chooser->reloadDataSource();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
  EXPECT_TRUE(chooser->bottomView()->isHidden());
  // Row 0 is the list's flat header.
  ASSERT_TRUE(testsupport::spinUntil([&] { return chooser->rows().size() == 3; }));
  // The row is looked up by group ID, so the test does not depend on how the list sorts. Entries
  // that are not groups are skipped, and -1 remains if 801 is missing.
  int row = -1;
  for (int i = 0; i < chooser->rows().size() && row < 0; ++i) {
    const auto entry = chooser->getObjectByRow(i);
    if (entry && choose::groupOf(*entry) && choose::groupOf(*entry)->groupId == 801) row = i;
  }
  ASSERT_GE(row, 0);
  chooser->tableViewSelectionDidChange(row);
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(opened, QList<qint64>{801});
  EXPECT_TRUE(!window || !window->isVisible());
  delete window.data();
}

}  // namespace
