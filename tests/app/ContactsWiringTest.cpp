// The contact tab as the application wires it: a chat view's contact card is the contact
// profile, opened on the card's contact with its reason.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/ContactsWiring.h"
#include "core/rooms/Contact.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/contacts/BlockTableCellView.h"
#include "ui/contacts/ContactListLater.h"
#include "ui/contacts/ContactTableCellView.h"
#include "ui/contacts/profile/EditContactLater.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

class ContactsWiringTest : public ::testing::Test {
 protected:
  void SetUp() override { app::installContacts(); }
  void TearDown() override {
    BaseMessageForward::setServices({});
    editcontactlater::setLater({});
    contactlistlater::setLater({});
    ContactTableCellView::setAvatarImageProvider({});
    BlockTableCellView::setAvatarImageProvider({});
    MainViewController::resetHooksForTesting();
  }
};

TEST_F(ContactsWiringTest, AChatViewsContactCardOpensTheProfileOnTheContact) {
  ASSERT_TRUE(BaseMessageForward::services().editContactViewController);
  ASSERT_TRUE(editcontactlater::later().loadAvatarImage);
  IMViewController vc;
  vc.resize(600, 500);
  vc.loadViewIfNeeded();
  auto carol = std::make_shared<Contact>();
  carol->accountName = QStringLiteral("carol");
  carol->displayName = QStringLiteral("Carol");
  carol->isFriend = true;
  vc.showContactInfo(carol, 8, nullptr);
  auto* window = qobject_cast<CustomTittleWindowController*>(vc.editContactWindowController.data());
  ASSERT_TRUE(window);
  auto* profile = qobject_cast<EditContactViewController*>(window->contentViewController());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->selectContact(), carol);
  EXPECT_EQ(profile->reason, 8);
  EXPECT_FALSE(profile->viewAsGroupAdmin);
  EXPECT_TRUE(window->isVisible());
  window->closeWindow();
  testsupport::drain();
}

}  // namespace
