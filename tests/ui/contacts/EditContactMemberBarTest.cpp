// The member pills of the profile: what they show for the flags, that a flag changes only once
// the opener confirms, the removal's question, and the bar outside admin mode.
#include <QAbstractButton>
#include <QLabel>

#include "EditContactTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Format.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/chat/MemberInfoGroupDelegate.h"
#include "ui/contacts/profile/EditContactTexts.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"

namespace {

using editcontacttest::EditContactTest;

// An opener that keeps each operation's completion for the test to answer.
class RecordingDelegate : public QObject, public MemberInfoGroupDelegate {
 public:
  // One request as the profile made it. `done` is kept unanswered, so the test chooses when the
  // profile hears back and with which result.
  struct Call {
    QString op;
    ContactPtr contact;
    bool value = false;
    Done done;
  };
  // Only records the request. Until a test runs the stored `done` the request stays open, which is
  // what makes the pill's waiting state observable.
  void memberInfoSetAdminStateForContact(const ContactPtr& contact, bool setAdmin, Done done) override {
    calls.append({QStringLiteral("admin"), contact, setAdmin, std::move(done)});
  }
  void memberInfoSetBannedStateForContact(const ContactPtr& contact, bool setBanned, Done done) override {
    calls.append({QStringLiteral("ban"), contact, setBanned, std::move(done)});
  }
  // A kick has no on or off state, so `value` is a fixed true here and says nothing about the
  // request.
  void memberInfoKickMemberForContact(const ContactPtr& contact, Done done) override {
    calls.append({QStringLiteral("kick"), contact, true, std::move(done)});
  }
  QList<Call> calls;
};

class EditContactMemberBarTest : public EditContactTest {
 protected:
  // The cast is unchecked, so the widget passed in must really be a LayerView, as the pills are.
  qreal borderWidth(QWidget* pill) { return static_cast<foundation::LayerView*>(pill)->layer().borderWidth; }
  QColor borderColor(QWidget* pill) { return static_cast<foundation::LayerView*>(pill)->layer().borderColor; }

  // Mode, flags and delegate are set first and the member last, so the refresh that show() waits
  // for already sees them. Calling it again in the same test moves the same window to another
  // member.
  void openAsAdmin(const ContactPtr& member, bool isAdmin, bool isBanned, bool showRemove) {
    profile->viewAsGroupAdmin = true;
    profile->viewShowRemoveUser = showRemove;
    profile->setSelectContactIsAdmin(isAdmin);
    profile->setSelectContactIsBanned(isBanned);
    // RecordingDelegate derives from both QObject and the interface, so one object fills both
    // arguments.
    profile->setGroupDelegate(&delegate, &delegate);
    show(member);
  }
  // TearDown deletes the window before the fixture's members are destroyed, so the delegate is
  // still alive while the window goes.
  RecordingDelegate delegate;
};

// With both flags on, each flag pill has to offer the opposite action: the ban pill unblocks and
// the admin pill takes the role away.
TEST_F(EditContactMemberBarTest, ABannedAdministratorShowsTheRedUnblockPillAndTheRemoveAdminPill) {
  openAsAdmin(person(QStringLiteral("vera")), true, true, true);
  // Outside admin mode the same constraint is expected to be 60, so the member pills take 32 more.
  EXPECT_EQ(profile->remarkToTStatusConstraint, 92);
  EXPECT_TRUE(profile->setAdminView->isVisible());
  EXPECT_TRUE(profile->groupBanView->isVisible());
  EXPECT_TRUE(profile->removeMemberView->isVisible());
  EXPECT_EQ(profile->groupBanButton->text(), foundation::localized(editcontact::kUnblockedMessagesKey));
  EXPECT_TRUE(profile->bannedIconImageView->isVisible());
  EXPECT_EQ(borderWidth(profile->groupBanView), 1);
  // Only the colour tells the two borders apart, since both are 1 wide: pure red for the ban pill
  // of a banned member, near black for the admin pill.
  EXPECT_EQ(borderColor(profile->groupBanView), QColor(0xff, 0, 0));
  EXPECT_EQ(profile->setAdminButton->text(), foundation::localized(editcontact::kRemoveAdminKey));
  EXPECT_EQ(borderWidth(profile->setAdminView), 1);
  EXPECT_EQ(borderColor(profile->setAdminView), QColor(0x03, 0x07, 0x1A));
  testsupport::saveSnapshot(window, QStringLiteral("edit-contact-admin-view"));
}

// One window goes through four requests: admin refused, admin granted, ban granted, and a ban
// change answered too late. Each adds one entry to delegate.calls, so the indexes 0 to 3 name them
// in that order.
TEST_F(EditContactMemberBarTest, APillWaitsForTheOpenerAndKeepsItsFlagWhenRefused) {
  ContactPtr wes = person(QStringLiteral("wes"));
  openAsAdmin(wes, false, false, false);
  EXPECT_EQ(profile->setAdminButton->text(), foundation::localized(editcontact::kSetupAdminKey));
  EXPECT_FALSE(profile->removeMemberView->isVisible()) << "the edition did not ask for removal";

  // Refused (the admin limit): the pill waits disabled, then shows the old flag again.
  QTest::mouseClick(profile->setAdminButton, Qt::LeftButton);
  ASSERT_EQ(delegate.calls.size(), 1);
  EXPECT_EQ(delegate.calls[0].op, QStringLiteral("admin"));
  EXPECT_EQ(delegate.calls[0].contact, wes);
  // The value is the state asked for, not the current one: wes is no administrator, so the request
  // carries true.
  EXPECT_TRUE(delegate.calls[0].value);
  EXPECT_FALSE(profile->setAdminButton->isEnabled());
  EXPECT_EQ(profile->setAdminButton->text(), foundation::localized(editcontact::kSetupAdminKey));
  // Calls the handler directly, because a click on a disabled button would not reach it. The
  // handler itself has to turn away a second request while the first is open.
  profile->onSetAdminButton();
  EXPECT_EQ(delegate.calls.size(), 1) << "one request at a time";
  delegate.calls[0].done(false);
  EXPECT_TRUE(profile->setAdminButton->isEnabled());
  EXPECT_FALSE(profile->selectContactIsAdmin());
  EXPECT_EQ(profile->setAdminButton->text(), foundation::localized(editcontact::kSetupAdminKey));

  // Confirmed: the flag flips.
  profile->onSetAdminButton();
  // An assertion that stops the test, because the next line indexes calls[1] and must not run if
  // the request was never made.
  ASSERT_EQ(delegate.calls.size(), 2);
  delegate.calls[1].done(true);
  EXPECT_TRUE(profile->selectContactIsAdmin());
  EXPECT_EQ(profile->setAdminButton->text(), foundation::localized(editcontact::kRemoveAdminKey));

  // The ban the same way.
  QTest::mouseClick(profile->groupBanButton, Qt::LeftButton);
  ASSERT_EQ(delegate.calls.size(), 3);
  EXPECT_EQ(delegate.calls[2].op, QStringLiteral("ban"));
  EXPECT_TRUE(delegate.calls[2].value);
  // The ban is asked for but not yet answered, so the icon must still show the old state. It
  // follows the confirmation, not the press.
  EXPECT_FALSE(profile->bannedIconImageView->isVisible());
  delegate.calls[2].done(true);
  EXPECT_TRUE(profile->selectContactIsBanned());
  EXPECT_TRUE(profile->bannedIconImageView->isVisible());
  EXPECT_EQ(profile->groupBanButton->text(), foundation::localized(editcontact::kUnblockedMessagesKey));

  // A reply that comes after the opener moved the window to another member changes nothing.
  profile->onGroupBanButton();
  // wes is banned by now, so this press asks to lift the ban. The answer is held back until the
  // window shows someone else.
  ASSERT_EQ(delegate.calls.size(), 4);
  openAsAdmin(person(QStringLiteral("xena")), false, false, false);
  // xena starts unbanned. If the late success flipped the flag of whoever is on show, she would
  // end up banned.
  delegate.calls[3].done(true);
  EXPECT_FALSE(profile->selectContactIsBanned());
}

// The question is asked twice: answer 1 declines and must leave the delegate untouched, answer 0
// agrees and must send exactly one kick.
TEST_F(EditContactMemberBarTest, RemovalAsksFirstAndNoSendsNothing) {
  ContactPtr yuri = person(QStringLiteral("yuri"));
  openAsAdmin(yuri, false, false, true);
  QTest::mouseClick(profile->removeMemberButton, Qt::LeftButton);
  // The question names the member by searchKey(), so the expected text is built from that and not
  // from the display name.
  EXPECT_EQ(testsupport::confirmText(profile),
            platform::stringWithFormat(foundation::localized(editcontact::kConfirmKickKey), yuri->searchKey()));
  ASSERT_TRUE(testsupport::answerConfirm(profile, 1));
  // Gives the event loop a turn to deliver the answer. Without it the list could be empty only
  // because the answer had not been handled yet.
  testsupport::spinFor(0);
  EXPECT_TRUE(delegate.calls.isEmpty());
  profile->onRemoveMemberBtn();
  ASSERT_TRUE(testsupport::answerConfirm(profile, 0));
  testsupport::spinFor(0);
  ASSERT_EQ(delegate.calls.size(), 1);
  EXPECT_EQ(delegate.calls[0].op, QStringLiteral("kick"));
  EXPECT_EQ(delegate.calls[0].contact, yuri);
}

// Uses show() instead of openAsAdmin(), so admin mode, both flags and the delegate keep the values
// a new profile starts with.
TEST_F(EditContactMemberBarTest, OutsideAdminModeOnlyTheCommonGroupsPillShows) {
  show(person(QStringLiteral("zoe"), false));
  EXPECT_FALSE(profile->setAdminView->isVisible());
  EXPECT_FALSE(profile->groupBanView->isVisible());
  EXPECT_FALSE(profile->removeMemberView->isVisible());
  EXPECT_FALSE(profile->bannedIconImageView->isVisible());
  EXPECT_TRUE(profile->commonGroupView->isVisible());
  EXPECT_EQ(profile->adminControlViewH, 40);
  EXPECT_EQ(profile->commonGroupViewTopConstraint, 2);
  EXPECT_EQ(profile->remarkToTStatusConstraint, 60);
  EXPECT_EQ(profile->commonGroupButton->text(), foundation::localized(editcontact::kJointGroupKey));
  // Without a delegate a press sends nothing and changes nothing.
  profile->onSetAdminButton();
  EXPECT_FALSE(profile->selectContactIsAdmin());
}

// Goes through one request instead of the separate setters. The window is shown and settled by
// hand, because the fixture's show() would select a contact a second time.
TEST_F(EditContactMemberBarTest, AChatViewsRequestFillsTheInputsAndFindsTheDelegate) {
  forwarding::ContactCardRequest request;
  request.contact = person(QStringLiteral("amy"));
  request.reason = 5;
  request.viewAsGroupAdmin = true;
  // The two flags differ on purpose: if they were swapped on the way in, the admin check below
  // would fail.
  request.selectContactIsAdmin = true;
  request.selectContactIsBanned = false;
  request.viewShowRemoveUser = true;
  profile->applyRequest(request);
  window->show();
  settle();
  EXPECT_EQ(profile->reason, 5);
  EXPECT_TRUE(profile->viewAsGroupAdmin);
  EXPECT_TRUE(profile->selectContactIsAdmin());
  EXPECT_TRUE(profile->removeMemberView->isVisible());
  EXPECT_EQ(profile->groupDelegate(), nullptr) << "no chat view in the request";
}

}  // namespace
