// The names over a group's rows come from the member contacts, which are read off the GUI thread:
// until they come a member shows the member list's name, then the rows take the contact's.
#include "GroupViewTestSupport.h"
#include "HeldPoolRead.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/group/GroupMemberNames.h"

namespace grouptest {
namespace {

// Holds the read on its pool thread until released, noting the thread it ran on.
struct HeldRead : HeldPoolRead {
  GroupMemberNames::Read read() {
    return [this](const QString& memberJson) {
      enter();
      return GroupMemberNames::readFromPool(memberJson);
    };
  }
};

class GroupMemberNamesTest : public GroupViewTest {
 protected:
  void TearDown() override {
    held.release();
    if (view) testsupport::spinUntil([&] { return !view->memberNames().pending(); });
    GroupMemberNames::setReadForTesting({});
    GroupViewTest::TearDown();
  }
  HeldRead held;
};

TEST_F(GroupMemberNamesTest, RowsShowTheMemberListsNameUntilTheContactsComeOffTheGuiThread) {
  addGroup();
  // alice is a friend under a remark; bob only a member.
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(
        db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, edit_display_name, "
                                        "friend) VALUES ('alice', 'Alice L', 'Alice at work', 1)")));
  });
  addMessage(QStringLiteral("alice"), 0);
  addMessage(QStringLiteral("bob"), 1);
  GroupMemberNames::setReadForTesting(held.read());
  makeView(QSize(640, 480));
  view->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->configedForTesting() && !view->pageReadPending(); }));
  ASSERT_EQ(view->rows.size(), 2);

  // The page is on screen while the contacts are still being read: the member list's names.
  ASSERT_FALSE(view->roomInfo_->hasMemberContacts());
  EXPECT_EQ(view->rows[0]->senderDisplayName, QStringLiteral("Alice"));
  EXPECT_EQ(view->rows[1]->senderDisplayName, QStringLiteral("Bob"));
  // Asked once, however many names were asked meanwhile (the read is asked before it starts on
  // the pool thread).
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() >= 1; }));
  EXPECT_EQ(held.readCount(), 1);

  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->roomInfo_->hasMemberContacts(); }));
  EXPECT_TRUE(held.offGuiThread());
  EXPECT_EQ(view->rows[0]->senderDisplayName, QStringLiteral("Alice at work"));
  EXPECT_EQ(view->rows[1]->senderDisplayName, QStringLiteral("Bob"));
  // The cell on screen is bound again with the contact's name.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    IMTableCellView* cell = view->tableView()->viewAtRow(0, false);
    return cell && cell->nameLabel && cell->nameLabel->text == QStringLiteral("Alice at work");
  }));
  EXPECT_EQ(held.readCount(), 1);
}

TEST_F(GroupMemberNamesTest, ANewMemberListWhileTheReadRunsIsReadAgain) {
  addGroup();
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(
        db.executeUpdate(QStringLiteral("INSERT INTO Contact (account_name, display_name, edit_display_name, "
                                        "friend) VALUES ('carol', 'Carol', 'Carol next door', 1)")));
  });
  GroupMemberNames::setReadForTesting(held.read());
  makeView(QSize(640, 480));
  view->loadViewIfNeeded();
  ASSERT_TRUE(testsupport::spinUntil([&] { return held.readCount() == 1; }));
  // carol joins while the old list is read: its contacts are not taken, the new list is read.
  view->roomInfo_->memberList = QStringLiteral(R"([{"userName":"carol","displayName":"Caz"}])");
  held.release();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->roomInfo_->hasMemberContacts(); }));
  EXPECT_EQ(held.readCount(), 2);
  EXPECT_EQ(view->getDisplayNameFromAccountName(QStringLiteral("carol")), QStringLiteral("Carol next door"));
}

}  // namespace
}  // namespace grouptest
