// The contact tab as the application wires it: a chat view's contact card is the contact
// profile, opened on the card's contact with its reason, and a group administrator's card of a
// member has the group view carry out the member operations.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/ContactsWiring.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/contacts/BlockTableCellView.h"
#include "ui/contacts/ContactListLater.h"
#include "ui/contacts/ContactTableCellView.h"
#include "ui/contacts/profile/EditContactLater.h"
#include "ui/contacts/profile/EditContactViewController.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// Each test wires the contact views through app::installContacts(), then drives a chat or group
// view with showContactInfo and reads the profile back out of the window that view keeps in
// editContactWindowController. The wiring lives in static setters and singletons rather than in
// the views, so it outlasts a test. The keychain is therefore redirected before anything is
// installed, and the teardown puts empty values in the setters.
class ContactsWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The signed-in name is stored in the keychain: a file of this test's own, not the session's
    // Secret Service, where other test processes would find it.
    accounttest::useOwnKeychain();
    app::installContacts();
  }
  void TearDown() override {
    platform::Keychain::resetForTesting();
    BaseMessageForward::setServices({});
    editcontactlater::setLater({});
    contactlistlater::setLater({});
    ContactTableCellView::setAvatarImageProvider({});
    BlockTableCellView::setAvatarImageProvider({});
    Contact::setApplicationImageProvider({});
    MainViewController::resetHooksForTesting();
  }
};

TEST_F(ContactsWiringTest, ADeletedAccountAnswersTheApplicationsDeletedPicture) {
  Contact gone;
  gone.accountName = QStringLiteral("gone");
  gone.isDelete = true;
  const QImage picture = StyleUtil::getImageByName(QString::fromLatin1(Contact::kDeletedAvatarImageName));
  // Two null images compare equal, so without this check a picture that failed to load would let
  // the comparison below pass.
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(gone.avatarImage(), picture);
}

TEST_F(ContactsWiringTest, AChatViewsContactCardOpensTheProfileOnTheContact) {
  // Both hooks come from installContacts(). They are asserted first, so missing wiring is reported
  // here and not as a missing window further down.
  ASSERT_TRUE(BaseMessageForward::services().editContactViewController);
  ASSERT_TRUE(editcontactlater::later().loadAvatarImage);
  IMViewController vc;
  vc.resize(600, 500);
  vc.loadViewIfNeeded();
  auto carol = std::make_shared<Contact>();
  carol->accountName = QStringLiteral("carol");
  carol->displayName = QStringLiteral("Carol");
  carol->isFriend = true;
  // The reason 8 has to arrive unchanged in the profile. The null group is why viewAsGroupAdmin is
  // expected to be false below.
  vc.showContactInfo(carol, 8, nullptr);
  auto* window = qobject_cast<CustomTittleWindowController*>(vc.editContactWindowController.data());
  ASSERT_TRUE(window);
  // qobject_cast gives null both for no content and for content of another class, so the assertion
  // after it covers the two cases.
  auto* profile = qobject_cast<EditContactViewController*>(window->contentViewController());
  ASSERT_TRUE(profile);
  // Compares pointers: the profile must hold this very Contact, not an equal one.
  EXPECT_EQ(profile->selectContact(), carol);
  EXPECT_EQ(profile->reason, 8);
  EXPECT_FALSE(profile->viewAsGroupAdmin);
  EXPECT_TRUE(window->isVisible());
  window->closeWindow();
  testsupport::drain();
}

TEST_F(ContactsWiringTest, AGroupAdministratorsCardOfAMemberHasTheGroupViewAsItsDelegate) {
  // The login name belongs to the process-wide LoginManager, so it is kept here and put back at
  // the end.
  const QString before = LoginManager::instance().loginAccountName();
  LoginManager::instance().setLoginAccountName(QStringLiteral("alice"));
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 77;
  group->type = 0;
  // The expectations follow from these two entries. alice is the signed-in account and has
  // position 9, so the card is an administrator's. bob has a banExpiredTime of 9999, so he counts
  // as banned, and no position, so he is not an administrator.
  group->memberList = QStringLiteral(
      R"([{"userName":"alice","userId":1,"position":9},{"userName":"bob","userId":2,"banExpiredTime":9999}])");
  GroupIMViewController vc;
  vc.roomInfo_ = group;
  auto bob = std::make_shared<Contact>();
  bob->accountName = QStringLiteral("bob");
  bob->userId = 2;
  vc.showContactInfo(bob, 5, group);
  auto* window = qobject_cast<CustomTittleWindowController*>(vc.editContactWindowController.data());
  ASSERT_TRUE(window);
  auto* profile = qobject_cast<EditContactViewController*>(window->contentViewController());
  ASSERT_TRUE(profile);
  EXPECT_TRUE(profile->viewAsGroupAdmin);
  EXPECT_TRUE(profile->selectContactIsBanned());
  EXPECT_FALSE(profile->selectContactIsAdmin());
  // The view is cast to its delegate base so that both sides are pointers of the same type; the
  // address of a base can differ from that of the whole object.
  EXPECT_EQ(profile->groupDelegate(), static_cast<MemberInfoGroupDelegate*>(&vc));
  window->closeWindow();
  LoginManager::instance().setLoginAccountName(before);
  testsupport::drain();
}

}  // namespace
