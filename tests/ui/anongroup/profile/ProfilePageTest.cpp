// The profile page against the service emulator: a group's name by its managers only, the own
// nickname in an anonymous group, an ordinary group's rename (taken, and refused), and a contact's name.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../../../core/anongroup/AnonymousGroupTestSupport.h"
#include "OpenAlerts.h"
#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "ui/anongroup/profile/AnonymousGroupProfileViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/NameAvatarView.h"

namespace {

// Types into the one name field of the profile page and follows the text to the service, the
// record and the page's header. The same page serves three subjects, chosen by setRoomInfo: a
// group, the own nickname in a group, and a contact. The save button marks the state: it is
// visible while editing and hidden again once a save is done, so tests wait on it for success and
// on an alert's text for refusal. Where a refusal is needed the emulator is given a fixed answer
// first.
constexpr qint64 kRoom = 5001;

class ProfilePageTest : public anontest::AnonymousServiceTest {
 protected:
  void SetUp() override {
    AnonymousServiceTest::SetUp();
    // Stops when the base SetUp failed fatally, as that failure does not end this function by
    // itself.
    if (HasFatalFailure()) return;
    page = std::make_unique<AnonymousGroupProfileViewController>();
  }
  void TearDown() override {
    testsupport::closeAlerts();
    page.reset();
    AnonymousServiceTest::TearDown();
  }
  // The anonymous room on the service with the account its owner, and the local record in which
  // the account goes by "anonymous_me" at `position`.
  GroupInfoPtr anonymousRoom(int position, const QString& name = QStringLiteral("Night owls")) {
    emulator->control("chatroom.create", {{"id", kRoom}, {"root", accountName}, {"title", name}});
    const GroupInfoPtr group = storeGroup(kRoom);
    group->groupName = name;
    group->anonymous_name = QStringLiteral("anonymous_me");
    // The own entry is found by its userName, which has to equal the anonymous_name set above. Its
    // displayName "Owl" is the nickname the own-profile mode shows.
    group->memberList =
        QStringLiteral(R"([{"userId":1,"userName":"anonymous_me","displayName":"Owl","position":%1}])").arg(position);
    return group;
  }
  // Replaces the text by key events, as a user would, so the page sees an edit. The selection is
  // made after the click because a click in the field would drop it. An empty text sends no keys
  // and leaves the old one in place.
  void type(const QString& text) {
    page->groupNameInputView->setFocus();
    QTest::mouseClick(page->groupNameInputView, Qt::LeftButton);
    page->groupNameInputView->selectAll();
    QTest::keyClicks(page->groupNameInputView, text);
  }

  std::unique_ptr<AnonymousGroupProfileViewController> page;
};

TEST_F(ProfilePageTest, OnlyManagersMayEditAGroupsNameAndPhoto) {
  // Positions 9, 10 and 11 may edit. The 3 shows that a position other than 0 is not enough, and
  // because the page is reused, it also shows that the rights given by the case before are taken
  // back.
  const QList<QPair<int, bool>> cases{{0, false}, {9, true}, {10, true}, {11, true}, {3, false}};
  for (const auto& [position, editable] : cases) {
    SCOPED_TRACE(position);
    const GroupInfoPtr group = std::make_shared<GroupInfo>();
    group->groupId = kRoom;
    group->type = 1;
    group->groupName = QStringLiteral("N");
    group->anonymous_name = QStringLiteral("anonymous_me");
    group->memberList = QStringLiteral(R"([{"userName":"anonymous_me","position":%1}])").arg(position);
    page->setRoomInfo(group, AnonymousGroupProfileViewController::kGroupProfileMode);
    // Called by hand because the page is not shown in this test. For the same reason the checks
    // use isHidden: isVisible would be false for every child of an unshown page.
    page->getInfo();
    EXPECT_EQ(page->canEdit(), editable);
    EXPECT_EQ(page->groupNameInputView->isReadOnly(), !editable);
    EXPECT_EQ(page->avatarBtn->isHidden(), !editable);
    EXPECT_EQ(page->nameAvatarContentView->nameLabel->text(), QStringLiteral("N"));
    EXPECT_TRUE(page->secondColumnView->isHidden());
  }
}

TEST_F(ProfilePageTest, AManagerRenamesTheAnonymousGroup) {
  const GroupInfoPtr group = anonymousRoom(9);
  page->setRoomInfo(group, AnonymousGroupProfileViewController::kGroupProfileMode);
  page->resize(420, 320);
  page->show();
  EXPECT_EQ(page->groupNameTitleLabel->text(), foundation::localized(QStringLiteral("Secret Chat Name")));
  // The header shows the first two characters of the name, "Ni" for "Night owls", and follows the
  // typing to "Ea" before anything is saved.
  EXPECT_EQ(page->nameAvatarContentView->nameLabel->text(), QStringLiteral("Ni"));
  type(QStringLiteral("Early birds"));
  EXPECT_FALSE(page->saveButton->isHidden()) << "save shows while editing";
  EXPECT_EQ(page->nameAvatarContentView->nameLabel->text(), QStringLiteral("Ea"));
  testsupport::saveSnapshot(page.get(), QStringLiteral("anongroup-profile-group-editing"));
  QTest::mouseClick(page->saveButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->saveButton->isHidden(); }, 15000));
  // The service is asked for its own title, so the rename is proved there as well as on the local
  // record.
  EXPECT_EQ(emulator->control("chatroom.room", {{"id", kRoom}}).toObject().value("title").toString(),
            QStringLiteral("Early birds"));
  EXPECT_EQ(group->groupName, QStringLiteral("Early birds"));
}

TEST_F(ProfilePageTest, TheOwnNicknameRefusedAsTakenStaysInEditing) {
  // Position 0 would bar the account from the group's name, yet the own nickname can be edited.
  const GroupInfoPtr group = anonymousRoom(0);
  page->setRoomInfo(group, AnonymousGroupProfileViewController::kOwnProfileMode);
  page->show();
  // The own member contact comes off the GUI thread; the field is editable once it is in.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !page->membersLoading(); }));
  EXPECT_EQ(page->groupNameInputView->text(), QStringLiteral("Owl"));
  EXPECT_TRUE(page->canEdit());
  emulator->respond(
      {{"path", "/brisvane/anonymous-room/user/setting"}, {"status", 200}, {"json", QJsonObject{{"status", 38}}}});
  type(QStringLiteral("Taken"));
  // Return in the field saves just as the button does.
  QTest::keyClick(page->groupNameInputView, Qt::Key_Return);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !testsupport::confirmText(page.get()).isEmpty(); }, 15000));
  EXPECT_EQ(testsupport::confirmText(page.get()), QStringLiteral("This nickname is already taken"));
  EXPECT_FALSE(page->saveButton->isHidden());
  EXPECT_EQ(page->groupNameInputView->text(), QStringLiteral("Taken"));
  testsupport::closeAlerts();

  // Without a member entry of its own the field is empty.
  group->memberList = QStringLiteral("[]");
  group->memberContactArray.reset();
  group->memberListDict.reset();
  page->getInfo();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !page->membersLoading(); }));
  EXPECT_TRUE(page->groupNameInputView->text().isEmpty());
  EXPECT_FALSE(page->selfContact());
  testsupport::saveSnapshot(page.get(), QStringLiteral("anongroup-profile-own-nickname"));
}

TEST_F(ProfilePageTest, ABlankGroupNameIsNotSent) {
  // Position 9 may edit, so it is the blank text and not a missing right that keeps the request
  // back.
  const GroupInfoPtr group = anonymousRoom(9);
  page->setRoomInfo(group, AnonymousGroupProfileViewController::kGroupProfileMode);
  page->show();
  type(QStringLiteral("   "));
  QTest::mouseClick(page->saveButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests("/brisvane/anonymous-room/").isEmpty());
}

TEST_F(ProfilePageTest, AContactNameEqualToTheShownOneSendsNothingAndAnEmptyOneFallsBack) {
  // The contact has both a name of its own, "Bob B", and an edited one, "Bobby"; the field shows
  // the edited one first.
  auto contact = std::make_shared<Contact>();
  contact->accountName = QStringLiteral("bob");
  contact->displayName = QStringLiteral("Bob B");
  contact->editDisplayName = QStringLiteral("Bobby");
  inDB([&](database::Connection& db) { EXPECT_TRUE(contact->createWithDB(db)); });
  emulator->addAccount(QStringLiteral("bob"), QStringLiteral("bob-token"), 5302);
  page->setRoomInfo(contact);
  page->show();
  EXPECT_FALSE(page->secondColumnView->isHidden());
  EXPECT_EQ(page->groupNameInputView->text(), QStringLiteral("Bobby"));
  type(QStringLiteral("Bobby"));
  QTest::mouseClick(page->saveButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::drain());
  // Checked before the second half, whose cleared name changes the contact. The hidden save button
  // shows that an unchanged name still ends the editing.
  EXPECT_TRUE(emulator->requests("/brisvane/v2/user/contact/person/setting").isEmpty());
  EXPECT_TRUE(page->saveButton->isHidden());

  page->groupNameInputView->setFocus();
  // The field is cleared directly since the type helper cannot enter an empty text.
  page->groupNameInputView->clear();
  QTest::mouseClick(page->saveButton, Qt::LeftButton);
  // The edited name becomes null, not just empty, and searchKey then gives the contact's own name
  // again.
  ASSERT_TRUE(testsupport::spinUntil([&] { return contact->editDisplayName.isNull(); }, 15000));
  EXPECT_EQ(contact->searchKey(), QStringLiteral("Bob B"));
  testsupport::saveSnapshot(page.get(), QStringLiteral("anongroup-profile-contact"));
}

// The settings window's other pages (the members page and its header) are made from the same
// record: once the service took the new name, the record and the page's own header carry it.
TEST_F(ProfilePageTest, AnOrdinaryGroupRenameTheServiceTookIsShownAtOnce) {
  emulator->control("groups.create", {{"id", kRoom}, {"root", accountName}, {"title", "Night owls"}});
  const GroupInfoPtr group = storeGroup(kRoom, 0, 0);
  group->groupName = QStringLiteral("Night owls");
  // The own entry stands under the account name here, where the anonymous room uses the anonymous
  // one.
  group->memberList = QStringLiteral(R"([{"userName":"%1","position":11}])").arg(accountName);
  page->setRoomInfo(group, AnonymousGroupProfileViewController::kGroupProfileMode);
  page->show();
  ASSERT_TRUE(page->canEdit());
  EXPECT_EQ(page->nameAvatarContentView->nameLabel->text(), QStringLiteral("Ni"));
  type(QStringLiteral("Early birds"));
  QTest::mouseClick(page->saveButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->saveButton->isHidden(); }, 15000))
      << testsupport::confirmText(page.get()).toStdString();
  EXPECT_EQ(group->groupName, QStringLiteral("Early birds"));
  EXPECT_EQ(page->nameAvatarContentView->nameLabel->text(), QStringLiteral("Ea"));
}

TEST_F(ProfilePageTest, AnOrdinaryGroupRenameWithoutTheRightShowsBothPermissionTexts) {
  const GroupInfoPtr group = storeGroup(kRoom, 0, 0);
  // Position 9 passes the page's own check, so the field can be edited and the request goes out;
  // the refusal comes from the service, as status 31 in an answer with HTTP status 200.
  group->memberList = QStringLiteral(R"([{"userName":"%1","position":9}])").arg(accountName);
  emulator->respond({{"path", "/AccountSystem/dunmar/chatroom_service/change_title"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 31}}}});
  page->setRoomInfo(group, AnonymousGroupProfileViewController::kGroupProfileMode);
  page->show();
  EXPECT_TRUE(page->canEdit());
  type(QStringLiteral("Renamed"));
  QTest::mouseClick(page->saveButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !testsupport::confirmText(page.get()).isEmpty(); }, 15000));
  // Both texts arrive in one alert, joined by a line break, so one comparison covers the two of
  // them and their order.
  EXPECT_EQ(testsupport::confirmText(page.get()),
            foundation::localized(QStringLiteral("No permission")) + QLatin1Char('\n') +
                foundation::localized(QStringLiteral("Only group admin and creator have permissions")));
  EXPECT_FALSE(page->saveButton->isHidden()) << "the field stays in editing";
}

}  // namespace
