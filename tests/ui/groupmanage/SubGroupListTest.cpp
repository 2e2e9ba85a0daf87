// The sub-group page against the service emulator: the three sections, collapsing, edit mode and
// disbanding, who may create a sub-group, the empty page and opening a sub-group.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>

#include "../../core/groupmanage/GroupManagementServiceFixture.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/groupmanage/rows/GroupTableCellView.h"
#include "ui/groupmanage/rows/GroupTableHeadView.h"
#include "ui/groupmanage/subgroups/SubGroupLater.h"
#include "ui/groupmanage/subgroups/SubGroupListViewController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

using Row = SubGroupListViewController::Row;

// Gives null both when no alert is up and when the alert window is of another class, so callers
// assert the result before they press a button on it.
PopupAlertViewController* upAlert(DNMRAlertBaseViewController& vc) {
  auto* window = qobject_cast<PopupAlertWindowController*>(vc.alertWindowController());
  return window ? window->contentViewController() : nullptr;
}

// Each test starts with two emulator accounts and a main group that the signed-in account owns.
// Sub-groups are left to seedSubGroups, because the empty page needs a group without them.
class SubGroupListTest : public managetest::ServiceGroupTest {
 protected:
  void SetUp() override {
    ServiceGroupTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function. Without this test the
    // lines below would go on with a fixture that is not ready.
    if (HasFatalFailure()) return;
    emulator->addAccount(accountName, managetest::kToken, managetest::kUserId, {{"uuid", "manage-device"}});
    emulator->addAccount(QStringLiteral("bob"), QStringLiteral("bob-token"), 4102, {{"uuid", "bob-device"}});
    const QString jwt = emulator->control("issueJwt", {{"name", accountName}}).toString();
    ASSERT_TRUE(AccountPreferenceManager::instance().API_setV5BackendJWTToken(jwt, accountName));
    // The same device id that addAccount was given for this account above; the two must stay
    // equal.
    ASSERT_TRUE(AccountPreferenceManager::instance().setUUID(QStringLiteral("manage-device"), accountName));
    mainId = seed({{"root", accountName}, {"members", QJsonArray{"bob"}}, {"title", "Club"}});
  }
  void TearDown() override {
    // The opener set in the window test captures that test's locals by reference. Clearing it here
    // keeps later tests from calling into locals that are gone.
    subgrouplater::setLater({});
    ServiceGroupTest::TearDown();
  }
  // Returns the id the emulator gave the new group, or 0 when the answer holds no "id".
  qint64 seed(const QJsonObject& args) {
    return emulator->control("groupcreate.seed", args).toObject().value("id").toInteger();
  }
  // The account is root of the first sub-group only. The other two belong to bob and differ in
  // isPrivate, which decides between the public and the private section.
  void seedSubGroups() {
    joinedId = seed({{"root", accountName}, {"kind", "sub"}, {"mainChatroomId", mainId}, {"title", "Route setters"}});
    publicId = seed({{"root", "bob"}, {"kind", "sub"}, {"mainChatroomId", mainId}, {"title", "Belayers"}});
    privateId =
        seed({{"root", "bob"}, {"kind", "sub"}, {"mainChatroomId", mainId}, {"isPrivate", true}, {"title", "Coaches"}});
  }
  // The main group as stored, the account at `position` in it.
  GroupInfoPtr mainGroup(int position, qint64 adminLevel = 0) {
    // Built in memory instead of read from the database, so a test can pick any position and admin
    // level without touching the group on the emulator.
    auto g = std::make_shared<GroupInfo>();
    g->groupId = mainId;
    g->groupName = QStringLiteral("Club");
    g->type = 0;
    g->relation = 1;
    g->memberCount = 2;
    g->member_admin_level = adminLevel;
    g->memberList =
        QString::fromUtf8(QJsonDocument(QJsonArray{QJsonObject{{"userName", accountName}, {"position", position}},
                                                   QJsonObject{{"userName", "bob"}, {"position", 0}}})
                              .toJson(QJsonDocument::Compact));
    return g;
  }
  // The page gets its group before it is shown. Sub-groups arrive later, so tests that need them
  // must spin until the rows or the empty view appear.
  std::unique_ptr<SubGroupListViewController> shown(const GroupInfoPtr& main) {
    auto page = std::make_unique<SubGroupListViewController>();
    page->mainGroupInfo = main;
    page->resize(420, 640);
    page->show();
    return page;
  }
  static QList<Row::Kind> kinds(const SubGroupListViewController& page) {
    QList<Row::Kind> out;
    for (const Row& row : page.rows()) out.append(row.kind);
    return out;
  }

  // Google Test makes a new fixture for each test, so ids start at 0 and the sub-group ids stay 0
  // unless seedSubGroups runs.
  qint64 mainId = 0, joinedId = 0, publicId = 0, privateId = 0;
};

TEST_F(SubGroupListTest, SectionsListJoinedPublicAndPrivateSubGroups) {
  seedSubGroups();
  const auto page = shown(mainGroup(11));
  EXPECT_TRUE(page->editButtonShown());
  // The distance goes with the edit button: 36 here, where that button is shown, and 16 in
  // WhoMayCreateASubGroup, where it is hidden.
  EXPECT_EQ(page->addButtonTrailing(), 36);
  // Eight rows are four headers with one group under each. Fewer rows mean that the sub-groups
  // have not all arrived.
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->numberOfRows() == 8; }, 15000));
  // The row numbers used in these tests come from this order: 0 and 1 main, 2 and 3 joined, 4 and
  // 5 public, 6 and 7 private, with the header first in each pair.
  EXPECT_EQ(kinds(*page), (QList<Row::Kind>{Row::Header, Row::MainGroup, Row::Header, Row::SubGroup, Row::Header,
                                            Row::SubGroup, Row::Header, Row::SubGroup}));
  EXPECT_EQ(page->joinedSubGroupList.first()->groupId, joinedId);
  EXPECT_EQ(page->joinedSubGroupList.first()->relation, 1);
  EXPECT_EQ(page->publicSubGroupList.first()->groupId, publicId);
  EXPECT_EQ(page->privateSubGroupList.first()->groupId, privateId);
  EXPECT_FALSE(page->emptyViewShown());
  auto* header = qobject_cast<grouprows::GroupTableHeadView*>(page->rowView(0));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->headerLabel->text(), foundation::localized(QStringLiteral("主群")));
  EXPECT_TRUE(header->uncollapsible());
  testsupport::saveSnapshot(page.get(), QStringLiteral("subgroup-list"));

  // Collapsing "joined" drops its rows; the rows after keep their heights.
  EXPECT_FALSE(page->shouldSelectRow(2));
  // Only row 3 goes, so 8 becomes 7. The public header moves from 4 to 3 and its group from 5 to
  // 4, hence the heights 30, 30 and 64 below: a height must follow the row's kind, not its old
  // index.
  EXPECT_EQ(page->numberOfRows(), 7);
  EXPECT_EQ(page->heightOfRow(2), 30);
  EXPECT_EQ(page->heightOfRow(3), 30);
  EXPECT_EQ(page->heightOfRow(4), 64);
  auto* collapsed = qobject_cast<grouprows::GroupTableHeadView*>(page->rowView(2));
  ASSERT_NE(collapsed, nullptr);
  EXPECT_TRUE(collapsed->isCollapsed());
  EXPECT_FALSE(page->shouldSelectRow(0)) << "the main group's header does not collapse";
  EXPECT_EQ(page->numberOfRows(), 7);
}

TEST_F(SubGroupListTest, EditModePicksAndDisbands) {
  seedSubGroups();
  const auto page = shown(mainGroup(11));
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->numberOfRows() == 8; }, 15000));
  page->onEditButton();
  EXPECT_TRUE(page->editBarShown());
  // The edit bar takes up the bottom of the page, so the list must end 50 above it while the bar
  // is shown.
  EXPECT_EQ(page->scrollViewBottom(), 50);
  // Twice on the same row: unpicked again.
  page->shouldSelectRow(5);
  // Row 5 is the public sub-group, which bob owns. The owner of the main group can pick it all the
  // same.
  page->shouldSelectRow(5);
  EXPECT_TRUE(page->editSelectedGroup.isEmpty());
  page->shouldSelectRow(5);
  auto* cell = qobject_cast<grouprows::GroupTableCellView*>(page->rowView(5));
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->selected);
  // Cancelling keeps the pick for the next edit.
  page->onEditCancelButton();
  EXPECT_FALSE(page->editBarShown());
  EXPECT_EQ(page->editSelectedGroup.size(), 1);
  page->onEditButton();
  // The view is asked for again after the mode has changed twice, so the check does not rest on a
  // pointer from before the cancel.
  cell = qobject_cast<grouprows::GroupTableCellView*>(page->rowView(5));
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->selected);

  page->onEditDeleteButton();
  PopupAlertViewController* alert = upAlert(*page);
  ASSERT_NE(alert, nullptr);
  // onButtonTouchUpInside() returns the handler, which is then called with the alert and a button
  // index. Index 0 is the button that goes ahead with disbanding.
  alert->onButtonTouchUpInside()(alert, 0);
  // The toast comes once the request is through, so lastRequest must not be read before it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->toast() != nullptr; }, 15000));
  const QJsonObject body =
      QJsonDocument::fromJson(emulator->lastRequest("/api/v5/sub-chatroom/disband").value("body").toString().toUtf8())
          .object();
  EXPECT_EQ(body.value("subChatroomIds").toArray(), QJsonArray{publicId});
  EXPECT_EQ(body.value("mainChatroomId").toInteger(), mainId);
  // Unlike cancelling, a finished disband drops the pick as well as leaving edit mode, so the next
  // edit does not start with a group that no longer exists.
  EXPECT_FALSE(page->isEditMode);
  EXPECT_FALSE(page->editBarShown());
  EXPECT_TRUE(page->editSelectedGroup.isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->publicSubGroupList.isEmpty(); }, 15000)) << "loaded again";
}

TEST_F(SubGroupListTest, WhoMayCreateASubGroup) {
  QList<QVariantMap> posted;
  // Gathers every request to create a group, so the size of the list tells whether the page let
  // the creation through.
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kPopupCreateGroupNotification, {}, nullptr,
      [&](const platform::Notification& n) { posted.append(n.userInfo); });
  {
    const auto page = shown(mainGroup(0));
    EXPECT_FALSE(page->editButtonShown());
    EXPECT_EQ(page->addButtonTrailing(), 16);
    page->onAddButton();
    PopupAlertViewController* alert = upAlert(*page);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertMsg(), foundation::localized(QStringLiteral("subgroup_dialog_title_enable_creation_first")));
    EXPECT_TRUE(posted.isEmpty());
    // Only the main group was seeded. The empty view depends on the loaded answer, so it has to be
    // waited for.
    ASSERT_TRUE(testsupport::spinUntil([&] { return page->emptyViewShown(); }, 15000)) << "no sub-groups yet";
  }
  // Two separate ways to be allowed: a plain member (position 0) of a group whose admin level is
  // 0x400, and position 9 with the level at 0. Each posts once, which makes the two notifications
  // counted below.
  for (const GroupInfoPtr& allowed : {mainGroup(0, 0x400), mainGroup(9)}) {
    const auto page = shown(allowed);
    page->onAddButton();
    EXPECT_EQ(page->alertWindowController(), nullptr);
  }
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  ASSERT_EQ(posted.size(), 2);
  EXPECT_EQ(posted.first().value("type").toString(), "sub");
  // The notification carries the main group itself as a GroupInfoPtr, not just its id; a receiver
  // has to unpack that type.
  EXPECT_EQ(posted.first().value("mainGroupinfo").value<GroupInfoPtr>()->groupId, mainId);
}

TEST_F(SubGroupListTest, ClickedSubGroupOpensInOneReusedWindow) {
  seedSubGroups();
  const auto page = shown(mainGroup(11));
  ASSERT_TRUE(testsupport::spinUntil([&] { return page->numberOfRows() == 8; }, 15000));
  page->shouldSelectRow(3);
  EXPECT_EQ(page->windowController(), nullptr) << "without the join window nothing opens";

  QList<qint64> opened;
  // Stands in for the join window: it notes which group it was asked for and returns an empty
  // widget as the content.
  subgrouplater::setLater({[&](const GroupInfoPtr& g) -> QWidget* {
    opened.append(g->groupId.value_or(0));
    return new QWidget();
  }});
  EXPECT_TRUE(page->shouldSelectRow(3));
  auto* window = page->windowController();
  ASSERT_NE(window, nullptr);
  // Row 3 is the joined group and row 5 the public one. The opener runs for both, while the window
  // around the content must stay the same object.
  EXPECT_TRUE(page->shouldSelectRow(5));
  EXPECT_EQ(page->windowController(), window);
  EXPECT_EQ(opened, (QList<qint64>{joinedId, publicId}));
  window->close();
}

}  // namespace
