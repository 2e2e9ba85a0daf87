// The create-group window's controls: what step 1 shows for each kind, the name field and its
// placeholder avatar, the steps, the member picker with its search, and the moments the crop
// sheet, calendar and settings pane are asked for.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "CreateGroupWindowTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/NetworkClock.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/groupmanage/rows/CheckListItemView.h"
#include "ui/groupmanage/rows/GroupManagementRows.h"

namespace {

using namespace creategroup;
using createwindowtest::CreateGroupWindowTest;

class CreateGroupWindow : public CreateGroupWindowTest {};

// Each kind is opened in a window of its own and compared with its line of the table. The
// sub-group shows the privacy row but no disband row, the temporary group the reverse, and the
// ordinary group neither.
TEST_F(CreateGroupWindow, EachKindShowsItsOwnRows) {
  const GroupInfoPtr main = storeGroup(90, {"alice", "bob", "carol"});
  // disband and privacy are the expected visibility of the two optional rows. nameKey and
  // managementKey are localization keys, looked up when compared, so the case holds in whichever
  // language the tests run.
  struct Case {
    const char* name;
    int type;
    bool disband;
    bool privacy;
    const char* nameKey;
    const char* managementKey;
  };
  const QList<Case> cases{
      {"ordinary", kTypeNormal, false, false, "group_name_holder", "Group Management"},
      {"temporary", kTypeTemp, true, false, "Temporary group name", "Group Management"},
      {"sub-group", kTypeSub, false, true, "group_name_holder", "window_title_subgroup_management"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The main group goes to the sub-group only; the other kinds get null. open() destroys the
    // window of the round before, so w is good for this round alone.
    CreateGroupViewController& w = open(c.type, c.type == kTypeSub ? main : nullptr);
    EXPECT_EQ(w.disbandTimeView()->isVisible(), c.disband);
    EXPECT_EQ(w.subGroupIsPrivateView()->isVisible(), c.privacy);
    EXPECT_EQ(w.groupNameLabel()->text(), foundation::localized(c.nameKey));
    EXPECT_EQ(w.groupManagementLabel()->text(), foundation::localized(c.managementKey));
    EXPECT_TRUE(w.stepGroupInfoView()->isVisible());
    EXPECT_FALSE(w.stepSelectMemberView()->isVisible());
    // The name is filled in only after the label checks, so that the snapshot shows a form in use.
    w.groupNameField()->setText("Weekend trip");
    testsupport::saveSnapshot(&w, QStringLiteral("create-group-%1").arg(QString::fromLatin1(c.name)));
  }
  // The disband date starts one calendar month on; the sub-group starts public.
  CreateGroupViewController& temp = open(kTypeTemp);
  // The expected text is worked out anew here. Both sides are cut to the day, so the moments
  // between building the window and this line make no difference unless midnight falls between
  // them.
  EXPECT_EQ(temp.disbandTimeButton()->text(), defaultDisbandDate().toString("yyyy/MM/dd"));
  // This replaces the window behind temp, which must not be used from here on.
  CreateGroupViewController& sub = open(kTypeSub, main);
  EXPECT_EQ(sub.subGroupIsPrivateButton()->text(), foundation::localized("Public"));
  EXPECT_EQ(sub.subGroupIsPrivateSubLabel()->text(), foundation::localized("group_creating_content_privacy_public"));
  // Choice 1 is the private one. The flag, the button's text and the explanation under it have to
  // change together, so all three are read again.
  sub.choosePrivacy(1);
  EXPECT_TRUE(sub.isPrivateSubGroup());
  EXPECT_EQ(sub.subGroupIsPrivateButton()->text(), foundation::localized("Private"));
  EXPECT_EQ(sub.subGroupIsPrivateSubLabel()->text(), foundation::localized("group_creating_content_privacy_private"));
}

// The avatar follows the field on each edit and takes two characters at most: "A" gives "A", "Ann"
// gives "An", and clearing the field empties it again.
TEST_F(CreateGroupWindow, TheNameIsLimitedAndItsFirstCharactersShowInTheAvatar) {
  CreateGroupViewController& w = open(kTypeNormal);
  QLineEdit* field = w.groupNameField();
  field->setFocus();
  QTest::keyClicks(field, "A");
  EXPECT_EQ(w.nameAvatarView()->nameLabel->text(), "A");
  QTest::keyClicks(field, "nn");
  EXPECT_EQ(w.nameAvatarView()->nameLabel->text(), "An");
  field->clear();
  EXPECT_EQ(w.nameAvatarView()->nameLabel->text(), "");
  // One character more than the limit is typed. The 61st is dropped, the first 60 stay, and the
  // counter reads 60/60.
  QTest::keyClicks(field, QString(61, QLatin1Char('x')));
  EXPECT_EQ(field->text().size(), 60);
  EXPECT_EQ(w.groupNameCounter()->text(), "60/60");
}

// The two buttons change their meaning with the step: the left one cancels in step 1 and goes back
// in step 2, the right one goes on in step 1 and creates in step 2. The texts are checked along
// with the views for that reason.
TEST_F(CreateGroupWindow, StepsSwitchViewsAndTitlesAndKeepInputs) {
  CreateGroupViewController& w = open(kTypeSub, storeGroup(91, {"bob", "alice"}));
  w.groupNameField()->setText("Inner");
  QTest::mouseClick(w.createBtn(), Qt::LeftButton);
  EXPECT_EQ(w.step(), 2);
  EXPECT_FALSE(w.stepGroupInfoView()->isVisible());
  EXPECT_TRUE(w.stepSelectMemberView()->isVisible());
  EXPECT_EQ(w.cancelBtn()->text(), foundation::localized("Previous Step"));
  EXPECT_EQ(w.createBtn()->text(), foundation::localized("btn_create"));
  EXPECT_EQ(w.memberPicker()->searchTrailing(), 48);
  // The main group's members without alice.
  EXPECT_EQ(names(w.contacts()), QStringList{"bob"});
  // Going back only switches the views. The window is not rebuilt, so the name typed before is
  // still in the field.
  QTest::mouseClick(w.cancelBtn(), Qt::LeftButton);
  EXPECT_EQ(w.step(), 1);
  EXPECT_EQ(w.cancelBtn()->text(), foundation::localized("btn_cancel"));
  EXPECT_EQ(w.createBtn()->text(), foundation::localized("Next Step"));
  EXPECT_EQ(w.groupNameField()->text(), "Inner");

  int closed = 0;
  // The callback is set after the way back, so the count of 1 belongs to the second click on the
  // same button, which closes the window now that step 1 is showing.
  w.closeWindowCompletion = [&] { ++closed; };
  QTest::mouseClick(w.cancelBtn(), Qt::LeftButton);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(w.isVisible());
}

// Choices belong to the contacts and not to the rows shown. bob is chosen in the full list and
// carol in the filtered one, and both must still be chosen once the search is over.
TEST_F(CreateGroupWindow, ChoicesSurviveSearchingAndEscEndsTheSearch) {
  CreateGroupViewController& w = open(kTypeNormal);
  QTest::mouseClick(w.createBtn(), Qt::LeftButton);
  // Fatal if wrong, because the clicks below go by row number and would hit other people in
  // another order.
  ASSERT_EQ(names(w.contacts()), (QStringList{"bob", "carol", "dave"}));
  clickCandidate(0);
  EXPECT_EQ(names(w.selectContacts()), QStringList{"bob"});

  QLineEdit* search = picker().searchTextField();
  search->setFocus();
  // Typed in capitals to show that the search ignores case: "CAR" finds carol.
  QTest::keyClicks(search, "CAR");
  EXPECT_TRUE(picker().cancelSearchBtn()->isVisible());
  ASSERT_EQ(names(picker().searchResults()), QStringList{"carol"});
  EXPECT_EQ(picker().contactListTableView()->numberOfRowsShown(), 1);
  // Rows count within the results while searching, so row 0 is carol here although she is row 1 of
  // the full list. The click lands on the check box this time, where the one for bob landed on the
  // row itself.
  clickCandidate(0, /*onBox=*/true);
  testsupport::saveSnapshot(&w, QStringLiteral("create-group-members-search"));
  // Escape does three things at once: it ends the search, empties the field and brings back all
  // three rows.
  QTest::keyClick(search, Qt::Key_Escape);
  EXPECT_FALSE(picker().searching());
  EXPECT_TRUE(search->text().isEmpty());
  EXPECT_FALSE(picker().cancelSearchBtn()->isVisible());
  EXPECT_EQ(picker().contactListTableView()->numberOfRowsShown(), 3);
  // In the candidates' order, in both lists.
  EXPECT_EQ(names(w.selectContacts()), (QStringList{"bob", "carol"}));
  EXPECT_EQ(picker().selectedContactsListTableView()->numberOfRowsShown(), 2);
  // Cells are filled on demand, so a spare one is bound to row 1 to read what the list would draw
  // for carol. Her mark was set in the filtered list and must show in the full one.
  ContactChooseCellView cell;
  picker().contactListTableView()->bindCell(cell, 1);
  EXPECT_TRUE(cell.checked());

  // The right list's remove button clears the choice.
  GroupMemberTable* right = picker().selectedContactsListTableView();
  // The remove button is a rectangle computed from the row's rectangle, not a widget to click. The
  // spare cell is bound to row 0, bob, and supplies that place in the viewport's coordinates.
  GroupMemberCellView memberCell;
  right->bindCell(memberCell, 0);
  QTest::mouseClick(right->viewport(), Qt::LeftButton, {}, memberCell.deleteBtnRect(right->rowRect(0)).center());
  EXPECT_EQ(names(w.selectContacts()), QStringList{"carol"});
  testsupport::saveSnapshot(&w, QStringLiteral("create-group-members"));
}

// erin is not among alice's friends, yet she joins the candidates and is chosen at once. Her
// display name "Ann" also sorts before Bob, so her first place fits both insertion at the front
// and ordering by name.
TEST_F(CreateGroupWindow, APreselectedStrangerIsAddedChosen) {
  CreateGroupViewController& w = open(kTypeNormal);
  w.setupDefaultSelectContact(person("erin", "Ann"));
  EXPECT_EQ(names(w.contacts()), (QStringList{"erin", "bob", "carol", "dave"}));
  EXPECT_EQ(names(w.selectContacts()), QStringList{"erin"});
  EXPECT_EQ(picker().selectedContactsListTableView()->numberOfRowsShown(), 1);
}

// The calendar and the crop sheet are replaced by hooks that record what they were asked and
// answer in their place; the settings pane is the real one.
TEST_F(CreateGroupWindow, TheCalendarPaneAndCropSheetAreAskedAtTheirMoments) {
  struct Seen {
    QDateTime min, max;
    int calendar = 0;
    QImage cropped;
  } seen;
  // Keeps the calendar's answer function so the test can call it after the click has returned,
  // first as a cancel and then with a date.
  std::function<void(std::optional<QDateTime>)> calendarDone;
  // The hooks are shared by all create-group windows and refer to locals of this test. They are
  // set before the window needs them, and the fixture's TearDown clears them.
  creategrouplater::Later later;
  later.pickDisbandDate = [&](CreateGroupViewController&, const QDateTime& min, const QDateTime& max, const QDateTime&,
                              std::function<void(std::optional<QDateTime>)> done) {
    ++seen.calendar;
    seen.min = min;
    seen.max = max;
    calendarDone = done;
  };
  // Unlike the calendar, this hook answers before it returns, so the avatar can be checked right
  // after the click on the camera button.
  later.cropGroupPhoto = [&](CreateGroupViewController&, const QImage& image, std::function<void(const QImage&)> done) {
    seen.cropped = image;
    QImage square(700, 700, QImage::Format_RGB32);
    square.fill(QColor("#3a7bd5"));
    done(square);
  };
  creategrouplater::setLater(later);

  CreateGroupViewController& w = open(kTypeTemp);
  QTest::mouseClick(w.disbandTimeButton(), Qt::LeftButton);
  ASSERT_EQ(seen.calendar, 1);
  // The range is measured against the network clock, which counts in seconds, hence the factor
  // 1000 below. The earliest date is one day ahead (86400 s), with 5 s allowed for the test's own
  // running time; the latest is two calendar years ahead, compared by day.
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  EXPECT_NEAR(seen.min.toMSecsSinceEpoch() / 1000.0, now + 86400.0, 5.0);
  EXPECT_EQ(seen.max.date(), QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now * 1000)).addYears(2).date());
  const QDateTime before = w.selectedDisbandDate();
  calendarDone(std::nullopt);  // cancelled
  EXPECT_EQ(w.selectedDisbandDate(), before);
  // Handed straight to the answer function, so the hook applies no range. The time of 10:00 is
  // kept in the selected date, while the button shows only the day.
  const QDateTime chosen = QDateTime(QDate(2027, 3, 9), QTime(10, 0));
  calendarDone(chosen);
  EXPECT_EQ(w.selectedDisbandDate(), chosen);
  EXPECT_EQ(w.disbandTimeButton()->text(), "2027/03/09");

  // The settings pane opens once in creating mode and reports its choices here.
  emulator->clearRequests();
  QTest::mouseClick(w.groupManagementContentView(), Qt::LeftButton);
  // Remembered to prove that the second click brings back this same pane. Closing its window only
  // hides it, so the choices made there are not lost.
  GroupManagementViewController* pane = w.groupManagementVC();
  ASSERT_TRUE(pane);
  EXPECT_TRUE(pane->isCreatingGroup);
  EXPECT_TRUE(pane->isTempGroup);
  EXPECT_TRUE(w.groupManagementWindowController()->isVisible());
  EXPECT_EQ(w.groupManagementWindowController()->height(), 743);
  testsupport::saveSnapshot(w.groupManagementWindowController(), QStringLiteral("create-group-management"));
  w.groupManagementWindowController()->closeWindow();
  QTest::mouseClick(w.groupManagementContentView(), Qt::LeftButton);
  EXPECT_EQ(w.groupManagementVC(), pane);
  EXPECT_TRUE(w.groupManagementWindowController()->isVisible());
  pane->selectDeleteTimer(86400);
  pane->selectFrequencyTimer(30);
  // The row is found by its position; the cast gives null if another kind of row stands there, and
  // the test then stops before clicking.
  auto* banAll = qobject_cast<GroupBanAllMemberTableCellView*>(pane->rowView(5));
  ASSERT_TRUE(banAll);
  // Banning everybody is the reverse of the window's switchChat, which is therefore expected to be
  // false afterwards.
  QTest::mouseClick(banAll->bannAllMemberCheckItemView->fullBtn, Qt::LeftButton);
  EXPECT_EQ(w.messageDeleteTime(), 86400);
  EXPECT_EQ(w.speakFrequency(), 30);
  EXPECT_FALSE(w.switchChat());
  (void)testsupport::spinUntil([] { return false; }, 200);
  // The condition above is never true, so the wait lasts its full 200 ms and gives a late request
  // time to arrive. The count runs from clearRequests, just before the pane was opened.
  EXPECT_EQ(emulator->requests("/").size(), 0) << "the pane sends nothing while creating";

  const QString file = testsupport::freshDir("create-photo") + "/photo.png";
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(file));
  // Stands in for the file dialog, which would otherwise wait for a person. TearDown removes it.
  CreateGroupViewController::setImageFileChooserForTesting([&](QWidget*) { return file; });
  QTest::mouseClick(w.cameraButton(), Qt::LeftButton);
  EXPECT_EQ(seen.cropped.size(), QSize(300, 200));
  EXPECT_FALSE(w.avatarData().isEmpty());
  // The hook returned a 700 pixel square, so a width of 600 shows that the photo is scaled down
  // before it is kept for sending.
  EXPECT_EQ(QImage::fromData(w.avatarData()).width(), 600);
  EXPECT_FALSE(w.nameAvatarView()->isVisible());
  EXPECT_FALSE(w.groupAvatarImageView()->pixmap().isNull());
}

// The settings pane has a window of its own, which would stay on the screen if closing the
// create-group window did not close it too. Its controller still exists afterwards and can be
// asked whether it is visible.
TEST_F(CreateGroupWindow, ClosingTheWindowClosesTheSettingsPane) {
  CreateGroupViewController& w = open(kTypeSub, storeGroup(92, {"alice", "bob"}));
  QTest::mouseClick(w.groupManagementContentView(), Qt::LeftButton);
  ASSERT_TRUE(w.groupManagementWindowController());
  EXPECT_FALSE(w.groupManagementVC()->isTempGroup);  // left at its default for a sub-group
  w.closeAction();
  EXPECT_FALSE(w.groupManagementWindowController()->isVisible());
}

}  // namespace
