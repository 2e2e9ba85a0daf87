// The owner leaving a group: the question first, then the chooser of the new owner (never an
// owner), and the hand-over that the service confirms before the group is left.
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include "GroupAdminTestSupport.h"
#include "core/rooms/Contact.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

using grouptest::GroupAdminTest;

// Drives the owner's leave through the view's admin actions, with the service call replaced by a
// recorder. A test sets up a group, calls recordHandOver() and shows the view, then starts at the
// question or directly at the chooser. The helpers reach the question and the chooser through the
// view's window controllers, so they see what the view currently holds. A choice made in the
// chooser ends up in handOvers together with its callbacks, and the test plays the service by
// calling those.
class GroupOwnerTest : public GroupAdminTest {
 protected:
  // Closes alert windows that are still up, for example after a failed check, before the base
  // fixture is torn down. topLevelWidgets() returns a copy of the list, so closing a window does
  // not change the list being walked.
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (qobject_cast<PopupAlertWindowController*>(widget) && widget->isVisible()) widget->close();
    }
    GroupAdminTest::TearDown();
  }
  // Answers the question that is up; its text.
  QString answer(int index) {
    // qobject_cast gives null for a null pointer, so a question that never came up ends as a
    // failed expectation and an empty string, not as a crash.
    auto* window = qobject_cast<PopupAlertWindowController*>(view->alertWindowController());
    PopupAlertViewController* alert = window ? window->contentViewController() : nullptr;
    EXPECT_NE(alert, nullptr);
    if (!alert) return {};
    // The text is copied before the click, because the click answers the question and the alert
    // may be gone afterwards.
    const QString shown = alert->alertLabel()->text();
    // Index 0 presses yes; any other index presses no.
    QTest::mouseClick(index == 0 ? alert->yesButton() : alert->noButton(), Qt::LeftButton);
    testsupport::spinFor(0);
    return shown;
  }
  // Looked up afresh on each call, since the view drops its window when the chooser is closed.
  // Null when there is no window or when it shows another kind of content.
  ChooseContactViewController* chooser() {
    CustomTittleWindowController* window = view->chooseForwardWindowController();
    return window ? qobject_cast<ChooseContactViewController*>(window->contentViewController()) : nullptr;
  }
  // Entries that hold no contact are skipped. Without a chooser the list is empty, so a comparison
  // with expected names fails cleanly.
  QStringList candidateNames() {
    QStringList names;
    if (chooser() && chooser()->contacts)
      for (const choose::Entry& entry : *chooser()->contacts)
        if (const auto contact = choose::contactOf(entry)) names << contact->accountName;
    return names;
  }
  // One recorded request; the callbacks are kept so that a test can report progress or refusal
  // later, at a moment it picks.
  struct HandOver {
    std::shared_ptr<Contact> owner;
    GroupInfoPtr group;
    chatlist::ChatRoomActions::HandOverCallbacks callbacks;
  };
  std::vector<HandOver> handOvers;
  // Sets just the hand-over call. The closure captures the fixture, so it must not outlive it;
  // GroupAdminTest::TearDown() replaces the calls again.
  void recordHandOver() {
    GroupAdminActions::Calls calls;
    calls.transferRootAndLeave = [this](const std::shared_ptr<Contact>& owner, const GroupInfoPtr& group,
                                        chatlist::ChatRoomActions::HandOverCallbacks callbacks) {
      handOvers.push_back({owner, group, std::move(callbacks)});
    };
    GroupAdminActions::setCallsForTesting(calls);
  }
};

TEST_F(GroupOwnerTest, TheOwnerIsAskedAndOnlyYesOpensTheChooser) {
  addGroupWithPositions(11);
  recordHandOver();
  shownView();
  admin().showRootLeaveAlert(view->roomInfo_);
  EXPECT_EQ(answer(1), text(QStringLiteral("You must appoint a new owner before you can leave")));
  EXPECT_EQ(view->chooseForwardWindowController(), nullptr);

  admin().showRootLeaveAlert(view->roomInfo_);
  answer(0);
  CustomTittleWindowController* window = view->chooseForwardWindowController();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->titleStr(), text(QStringLiteral("Designate a owner")));
  ASSERT_TRUE(chooser());
  EXPECT_EQ(chooser()->chooseType, choose::kChooseTypeAll);
  EXPECT_TRUE(chooser()->hideBot && chooser()->hideGroup && chooser()->hideRecent && chooser()->hideFavorite);
  EXPECT_FALSE(chooser()->showSBcontact);
  EXPECT_EQ(chooser()->confirmButtonStr(), text(QStringLiteral("btn_ok")));
  // Every member but the owner, in member-list order.
  EXPECT_EQ(candidateNames(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));

  // Opened again, the same window is used; once closed, the view lets it go.
  admin().showTransferRoot(view->roomInfo_);
  // The same pointer shows that the open window was reused. After the cancel below, it must not be
  // dereferenced.
  EXPECT_EQ(view->chooseForwardWindowController(), window);
  chooser()->cancelBtnAction();
  EXPECT_EQ(view->chooseForwardWindowController(), nullptr);
  admin().showTransferRoot(view->roomInfo_);
  ASSERT_TRUE(chooser());
  EXPECT_EQ(candidateNames(), (QStringList{QStringLiteral("alice"), QStringLiteral("bob")}));
}

TEST_F(GroupOwnerTest, AnotherOwnerIsNeverOfferedAndAnEmptyChoiceDoesNothing) {
  // bob holds position 11 as well.
  addGroupWithPositions(11, 0, 11);
  recordHandOver();
  shownView();
  admin().showTransferRoot(view->roomInfo_);
  EXPECT_EQ(candidateNames(), QStringList{QStringLiteral("alice")});
  // onSendButton is called directly below, and calling an empty std::function would throw, so it
  // is checked first.
  ASSERT_TRUE(chooser() && chooser()->onSendButton);
  chooser()->onSendButton({});
  EXPECT_TRUE(handOvers.empty());
}

TEST_F(GroupOwnerTest, TheChosenMemberTakesOverAndFailuresAreShown) {
  addGroupWithPositions(11);
  recordHandOver();
  // The view member has the base type; this reference gives access to the recorded alerts.
  grouptest::AlertingView& shown = shownView();
  admin().showTransferRoot(view->roomInfo_);
  ASSERT_TRUE(chooser());
  // The account comes first in the member list but is left out as owner, so alice is the first
  // entry.
  const auto alice = choose::contactOf(chooser()->contacts->first());
  chooser()->onSendButton({alice});
  ASSERT_EQ(handOvers.size(), 1u);
  EXPECT_EQ(handOvers[0].owner->accountName, QStringLiteral("alice"));
  // Compares pointers: the view's own group object is handed on.
  EXPECT_EQ(handOvers[0].group, view->roomInfo_);
  // The service's progress and its refusal reach the view.
  handOvers[0].callbacks.dataLoading(true);
  EXPECT_TRUE(view->progressMaskView()->isVisible());
  handOvers[0].callbacks.dataLoading(false);
  handOvers[0].callbacks.errorAlert(QStringLiteral("not now"));
  EXPECT_FALSE(view->progressMaskView()->isVisible());
  EXPECT_EQ(shown.alerts, QStringList{QStringLiteral("not now")});
}

}  // namespace
