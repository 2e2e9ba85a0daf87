/*
 * Opens a create-group window for a test and finds the places to click in it. SetUp stores three
 * friends, who become the candidates of the member step; open() then builds the window, and the
 * other helpers act on that window, so open() has to come first. TearDown takes back the hooks and
 * the file chooser, which outlive a window, before the base fixture ends.
 */
#pragma once
// Fixture of the create-group window tests: the creation fixture (alice signed in against the
// emulator) with bob, carol and dave as her friends, and helpers to drive the window.
#include <QLineEdit>
#include <QTest>

#include "core/groupmanage/CreateGroupTestSupport.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/groupmanage/create/CreateGroupCandidateList.h"
#include "ui/groupmanage/create/CreateGroupLater.h"
#include "ui/groupmanage/create/CreateGroupMemberPicker.h"
#include "ui/groupmanage/create/CreateGroupViewController.h"
#include "ui/groupmanage/members/GroupMemberTable.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace createwindowtest {

class CreateGroupWindowTest : public creategrouptest::CreateGroupTest {
 protected:
  void SetUp() override {
    CreateGroupTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function; without this check the
    // friends would be stored on a failed setup.
    if (HasFatalFailure()) return;
    addFriend("bob", "Bob");
    addFriend("carol", "Carol");
    addFriend("dave", "Dave");
  }
  void TearDown() override {
    creategrouplater::setLater({});
    CreateGroupViewController::setImageFileChooserForTesting({});
    // The window goes before the base fixture takes down what it works with.
    vc.reset();
    CreateGroupTest::TearDown();
  }

  // One window at a time: a second call destroys the one before, and references to it end there.
  // It returns once the window is exposed, so clicks reach laid-out controls.
  CreateGroupViewController& open(int type, GroupInfoPtr main = nullptr) {
    vc = std::make_unique<CreateGroupViewController>(type, main);
    vc->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(vc.get()));
    return *vc;
  }
  CreateGroupMemberPicker& picker() { return *vc->memberPicker(); }
  void clickCandidate(int row, bool onBox = false) {
    CreateGroupCandidateList* list = picker().contactListTableView();
    const QRect rect = list->rowRect(row);
    // The two places test two ways of choosing: the check box itself, or the row 60 pixels left of
    // its middle.
    const QPoint at = onBox ? ContactChooseCellView::checkBoxRect(rect).center() : rect.center() - QPoint(60, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  }
  static QStringList names(const QList<ContactPtr>& contacts) {
    QStringList list;
    for (const ContactPtr& c : contacts) list << c->accountName;
    return list;
  }
  // Null when no alert window has been made; it does not tell whether the alert is visible.
  PopupAlertViewController* alert() {
    auto* window = qobject_cast<PopupAlertWindowController*>(vc->alertWindowController());
    return window ? window->contentViewController() : nullptr;
  }

  std::unique_ptr<CreateGroupViewController> vc;
};

}  // namespace createwindowtest
