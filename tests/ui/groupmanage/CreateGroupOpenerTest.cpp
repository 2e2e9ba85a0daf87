// The main window's opener of the create-group window and the window's answer to signing out.
#include <gtest/gtest.h>

#include "CreateGroupWindowTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/groupmanage/create/CreateGroupWindow.h"

namespace {

using namespace creategroup;
using createwindowtest::CreateGroupWindowTest;

class CreateGroupOpener : public CreateGroupWindowTest {};

TEST_F(CreateGroupOpener, OneWindowIsMadeAndReusedUntilItCloses) {
  CreateGroupWindow opener;
  opener.open({{"type", "temp"}}, nullptr);
  ASSERT_TRUE(opener.viewController());
  CreateGroupViewController* first = opener.viewController();
  EXPECT_EQ(first->createGroupType(), kTypeTemp);
  EXPECT_EQ(opener.windowController()->titleStr(), foundation::localized("item_create_group"));
  EXPECT_TRUE(opener.windowController()->isVisible());

  // A second opening sets the kind and the contact on the open window only.
  const GroupInfoPtr main = storeGroup(97, {"alice", "bob"});
  auto stranger = person("erin", "Erin");
  opener.open(
      {{"type", "sub"}, {"mainGroupinfo", QVariant::fromValue(main)}, {"contact", QVariant::fromValue(stranger)}},
      nullptr);
  EXPECT_EQ(opener.viewController(), first);
  EXPECT_EQ(first->createGroupType(), kTypeSub);
  EXPECT_EQ(first->mainGroupinfo(), main);
  EXPECT_TRUE(first->disbandTimeView()->isVisible());  // the controls stay as built
  EXPECT_EQ(names(first->selectContacts()), QStringList{"erin"});

  // Closed, it is forgotten; the next opening builds a new one.
  first->closeAction();
  EXPECT_FALSE(opener.viewController());
  opener.open({{"type", "sub"}, {"mainGroupinfo", QVariant::fromValue(main)}}, nullptr);
  ASSERT_TRUE(opener.viewController());
  EXPECT_EQ(opener.windowController()->titleStr(), foundation::localized("window_title_create_subgroup"));
  EXPECT_EQ(names(opener.viewController()->contacts()), QStringList{"bob"});
  opener.closeAll();
  EXPECT_FALSE(opener.windowController());

  opener.open({{"type", "party"}}, nullptr);
  EXPECT_FALSE(opener.windowController());
}

TEST_F(CreateGroupOpener, SigningOutStepsBackThenCloses) {
  CreateGroupViewController& w = open(kTypeNormal);
  int closed = 0;
  w.closeWindowCompletion = [&] { ++closed; };
  QTest::mouseClick(w.createBtn(), Qt::LeftButton);
  QTest::mouseClick(w.createBtn(), Qt::LeftButton);  // nobody chosen: an alert is up
  ASSERT_TRUE(alert());
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kUserLogoutNotification);
  ASSERT_TRUE(testsupport::spinUntil([&] { return w.step() == 1; }));
  EXPECT_FALSE(alert());
  EXPECT_EQ(closed, 0);
  center.post(foundation::kUserLogoutNotification);
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed == 1; }));
}

}  // namespace
