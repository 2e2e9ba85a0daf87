// Tags as the program wires them: the tag windows open on the main window's requests and go with
// its other feature windows, and the profile and the settings window get their tag pages.
#include <QApplication>

#include "ChatRoomActionsTestSupport.h"
#include "TestSupport.h"
#include "app/TagsSearchWiring.h"
#include "core/rooms/Tag.h"
#include "ui/contacts/profile/EditContactLater.h"
#include "ui/groupsettings/window/GroupSettingsLater.h"
#include "ui/main/MainViewController.h"
#include "ui/tags/ContactTagSelectViewController.h"
#include "ui/tags/CreateTagViewController.h"
#include "ui/tags/EditTagViewController.h"
#include "ui/tags/conversation/AnonymousGroupTagsViewController.h"

namespace {

class TagsSearchWiringTest : public chatlisttest::ChatListActionsTest {
 protected:
  // Finds a T that is either a visible top-level window itself or sits somewhere beneath one, and
  // gives null when there is none. Only the window's visibility is tested, not that of a T found
  // inside it.
  template <typename T>
  static T* shown() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible()) continue;
      if (auto* found = qobject_cast<T*>(widget)) return found;
      if (auto* found = widget->findChild<T*>()) return found;
    }
    return nullptr;
  }
};

TEST_F(TagsSearchWiringTest, TagWindowsOpenOnTheirRequestsAndCloseWithTheFeatureWindows) {
  MainViewController::FeatureWindows features;
  int closedBefore = 0;
  // Set before tagWindows runs, so the wiring finds a handler already in place. The count of
  // exactly 1 below shows that this handler still runs, and runs once.
  features.closeFeatureWindows = [&](MainViewController*) { ++closedBefore; };
  app::tagWindows(features);
  auto tag = std::make_shared<Tag>();
  tag->tag_id = 41;
  tag->tag_name = QStringLiteral("Climbing");
  features.showCreateTag(nullptr, {});
  features.showEditTag(nullptr, {{QStringLiteral("tag"), QVariant::fromValue(tag)}});
  // Both windows must be up at the same moment. This also gives the check after closing its
  // meaning, since windows that never opened would pass it too.
  ASSERT_TRUE(
      testsupport::spinUntil([] { return shown<CreateTagViewController>() && shown<EditTagViewController>(); }));
  features.closeFeatureWindows(nullptr);
  EXPECT_EQ(closedBefore, 1);
  EXPECT_TRUE(
      testsupport::spinUntil([] { return !shown<CreateTagViewController>() && !shown<EditTagViewController>(); }));
}

TEST_F(TagsSearchWiringTest, TheProfileAndTheSettingsWindowGetTheirTagPages) {
  app::installTagsAndSearch();
  // Stored first because readByGroupID(830) below reads this group back.
  addGroup(830, "Tagged", {member("alice", 11, 1), member("bob", 0, 2)});
  auto contact = std::make_shared<Contact>();
  contact->accountName = QStringLiteral("bob");
  ASSERT_TRUE(editcontactlater::later().contactTagSelectViewController);
  // The page comes back without an owner here, so the unique_ptr deletes it when the test ends.
  std::unique_ptr<QWidget> select(editcontactlater::later().contactTagSelectViewController(contact));
  EXPECT_NE(qobject_cast<ContactTagSelectViewController*>(select.get()), nullptr);
  ASSERT_TRUE(groupsettingslater::later().tagsPage);
  std::unique_ptr<QWidget> page(
      groupsettingslater::later().tagsPage(ChatroomSettingRoom(GroupInfo::readByGroupID(830))));
  EXPECT_NE(qobject_cast<AnonymousGroupTagsViewController*>(page.get()), nullptr);
  // The hooks outlive this test, so both sets are emptied for the tests that follow in the same
  // process.
  editcontactlater::setLater({});
  groupsettingslater::setLater({});
}

}  // namespace
