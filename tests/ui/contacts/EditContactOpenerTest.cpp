// Opening the profile from a list or window: one window per owner, reused for the next contact
// and forgotten once closed.
#include "EditContactTestSupport.h"
#include "ui/contacts/profile/ContactProfileOpener.h"

namespace {

using editcontacttest::EditContactTest;

// Follows one owner through its window's life: refused without a contact, opened, reused for a
// second contact, closed, then opened anew.
TEST_F(EditContactTest, AnOwnerKeepsOneProfileWindowAndForgetsItWhenItCloses) {
  QWidget owner;
  EXPECT_EQ(contactprofile::open(&owner, nullptr, 0), nullptr);
  ContactPtr first = person(QStringLiteral("ann"));
  ContactPtr second = person(QStringLiteral("ben"));
  CustomTittleWindowController* window = contactprofile::open(&owner, first, 0);
  ASSERT_NE(window, nullptr);
  auto* shown = qobject_cast<EditContactViewController*>(window->contentViewController());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->selectContact(), first);
  // Reuse must also carry the new contact and reason into the existing profile, which the next two
  // checks read.
  EXPECT_EQ(contactprofile::open(&owner, second, 4), window) << "the open window is reused";
  EXPECT_EQ(shown->selectContact(), second);
  EXPECT_EQ(shown->reason, 4);

  QPointer<CustomTittleWindowController> closed(window);
  window->closeWindow();
  // The lookup must be empty right after closeWindow(), before waiting for the window's
  // destruction.
  EXPECT_EQ(contactprofile::openWindow(&owner), nullptr);
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed.isNull(); }));
  CustomTittleWindowController* again = contactprofile::open(&owner, first, 0);
  ASSERT_NE(again, nullptr);
  // Compared with the lookup rather than the old pointer, since a new window may get the old
  // address.
  EXPECT_EQ(contactprofile::openWindow(&owner), again);
}

}  // namespace
