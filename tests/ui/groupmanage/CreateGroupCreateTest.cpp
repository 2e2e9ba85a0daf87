// The create button against the emulator: nobody chosen, the same-members warning and its two
// answers, a success that closes the window and switches to the contacts tab, and a failure
// that keeps the window with its inputs and tells why.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "CreateGroupWindowTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"

namespace {

using namespace creategroup;
using createwindowtest::CreateGroupWindowTest;

// Notifications posted while it lives.
struct Posted {
  // The observer keeps a pointer to this object, so it must stay where it was made. Create it
  // before the action under test: notices posted earlier are not seen.
  explicit Posted(const QString& name) {
    token = platform::NotificationCenter::defaultCenter().addObserver(
        name, {}, {}, [this](const platform::Notification& n) { seen << n; });
  }
  ~Posted() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
  QList<platform::Notification> seen;
  platform::NotificationCenter::ObserverToken token = 0;
};

class CreateGroupCreate : public CreateGroupWindowTest {
 protected:
  // Step 2 with the named candidates chosen.
  CreateGroupViewController& choose(int type, const QStringList& accounts) {
    // The same button serves both steps: this first click only moves from step 1 to step 2, and
    // the next one creates the group.
    CreateGroupViewController& w = open(type);
    QTest::mouseClick(w.createBtn(), Qt::LeftButton);
    for (int row = 0; row < w.contacts().size(); ++row)
      if (accounts.contains(w.contacts().at(row)->accountName)) clickCandidate(row);
    // A name that is not among the candidates is skipped by the loop without a word; this count
    // catches it.
    EXPECT_EQ(names(w.selectContacts()).size(), accounts.size());
    return w;
  }
};

TEST_F(CreateGroupCreate, NobodyChosenIsToldAndNothingIsSent) {
  CreateGroupViewController& w = open(kTypeNormal);
  QTest::mouseClick(w.createBtn(), Qt::LeftButton);
  // Drops the requests made while opening, so the count at the end covers only the second click.
  emulator->clearRequests();
  QTest::mouseClick(w.createBtn(), Qt::LeftButton);
  ASSERT_TRUE(alert());
  EXPECT_EQ(alert()->alertMsg(), foundation::localized("msg_need_select_contact"));
  EXPECT_EQ(w.step(), 2);
  (void)testsupport::spinUntil([] { return false; }, 200);
  // Checked after a short wait, so that a request sent slightly late would be counted too.
  EXPECT_EQ(countAt("/api/v4/chatroom"), 0);
}

TEST_F(CreateGroupCreate, ASuccessClosesTheWindowAndShowsTheContactsTab) {
  Posted tabs(foundation::kChangeTabbarIndexNotification);
  CreateGroupViewController& w = choose(kTypeNormal, {"bob", "dave"});
  int closed = 0;
  // Counts the calls, so the wait below ends on exactly one close.
  w.closeWindowCompletion = [&] { ++closed; };
  QTest::mouseClick(w.createBtn(), Qt::LeftButton);
  // The button is off while the creation runs.
  EXPECT_TRUE(w.loading());
  EXPECT_FALSE(w.createBtn()->isEnabled());
  ASSERT_TRUE(testsupport::spinUntil([&] { return closed == 1; }, 20000));
  EXPECT_FALSE(w.isVisible());
  ASSERT_EQ(tabs.seen.size(), 1);
  EXPECT_EQ(tabs.seen.first().userInfo.value("index").toInt(), 1);
  const QJsonObject body = lastAt("/api/v4/chatroom").value("json").toObject();
  // The name field was left empty, so the title is built from the display names, the own one
  // first. The invitees are account names and leave the own account out.
  EXPECT_EQ(body.value("title").toString(), "Me, Bob, Dave");
  EXPECT_EQ(body.value("invitees").toArray(), (QJsonArray{"bob", "dave"}));
  // The new group must also be in the local database, not only at the service.
  bool stored = false;
  for (const GroupInfoPtr& g : GroupInfo::listGroups()) stored = stored || g->groupName == "Me, Bob, Dave";
  EXPECT_TRUE(stored);
}

TEST_F(CreateGroupCreate, AFailureKeepsTheWindowAndItsInputsAndTellsWhy) {
  // The public key is fetched before the group is created, so a failure here stops the creation
  // before its own request goes out.
  emulator->respond({{"method", "GET"}, {"path", "/api/v4/chatroom/public-key"}, {"json", QJsonObject{{"status", 7}}}});
  CreateGroupViewController& w = open(kTypeNormal);
  w.groupNameField()->setText("Book club");
  QTest::mouseClick(w.createBtn(), Qt::LeftButton);
  clickCandidate(1);
  int closed = 0;
  w.closeWindowCompletion = [&] { ++closed; };
  QTest::mouseClick(w.createBtn(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return alert() != nullptr; }, 20000));
  // The failure status from the emulator's answer, 7, is added in brackets after the general text.
  EXPECT_EQ(alert()->alertMsg(), foundation::localized("msg_unknown_error") + " (7)");
  // The alert can appear while the window still counts as loading, so the end of loading is
  // awaited separately.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !w.loading(); }, 5000));
  EXPECT_TRUE(w.createBtn()->isEnabled());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(w.step(), 2);
  EXPECT_EQ(w.groupNameField()->text(), "Book club");
  EXPECT_EQ(names(w.selectContacts()), QStringList{"carol"});
  // The key request went out, yet the count is 0: its longer path is not counted under this one.
  EXPECT_EQ(countAt("/api/v4/chatroom"), 0);
  testsupport::saveSnapshot(&w, QStringLiteral("create-group-failed"));
  testsupport::saveSnapshot(vc->alertWindowController(), QStringLiteral("create-group-failed-alert"));
}

TEST_F(CreateGroupCreate, TheSameMembersWarnAndEachAnswerDoesItsPart) {
  // The account itself plus the two chosen below make exactly these three members, which is what
  // sets off the warning.
  const GroupInfoPtr same = storeGroup(95, {"alice", "bob", "carol"});
  {
    SCOPED_TRACE("go to the chat");
    Posted goTo(CreateGroupViewController::kGoToChatroomNotification);
    CreateGroupViewController& w = choose(kTypeNormal, {"bob", "carol"});
    emulator->clearRequests();
    QTest::mouseClick(w.createBtn(), Qt::LeftButton);
    // No wait is needed: the members are compared with the stored groups during the click itself.
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->alertMsg(),
              platform::stringWithFormat(foundation::localized(CreateGroupViewController::kDuplicateKey), "group 95"));
    EXPECT_TRUE(alert()->alertMsg().contains("group 95"));
    testsupport::saveSnapshot(vc->alertWindowController(), QStringLiteral("create-group-same-members"));
    // Yes opens the existing chat: the window closes and nothing is created.
    QTest::mouseClick(alert()->yesButton(), Qt::LeftButton);
    ASSERT_EQ(goTo.seen.size(), 1);
    const QVariantMap object = goTo.seen.first().object.toMap();
    EXPECT_EQ(object.value("room").value<GroupInfoPtr>()->groupId, 95);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(countAt("/api/v4/chatroom"), 0);
  }
  {
    SCOPED_TRACE("create anyway");
    CreateGroupViewController& w = choose(kTypeNormal, {"bob", "carol"});
    int closed = 0;
    w.closeWindowCompletion = [&] { ++closed; };
    QTest::mouseClick(w.createBtn(), Qt::LeftButton);
    ASSERT_TRUE(alert());
    // No creates the group in spite of the warning. Group 95 is still stored, which is why the
    // warning came up again.
    QTest::mouseClick(alert()->noButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::spinUntil([&] { return closed == 1; }, 20000));
    // The requests were cleared in the block above and none followed there, so this one is the
    // creation just made.
    EXPECT_EQ(countAt("/api/v4/chatroom"), 1);
  }
  {
    SCOPED_TRACE("a temporary group does not match an ordinary one");
    CreateGroupViewController& w = choose(kTypeTemp, {"bob", "carol"});
    int closed = 0;
    w.closeWindowCompletion = [&] { ++closed; };
    QTest::mouseClick(w.createBtn(), Qt::LeftButton);
    // Same members as group 95 but another type, so there is no warning and the creation starts at
    // once.
    EXPECT_FALSE(alert());
    ASSERT_TRUE(testsupport::spinUntil([&] { return closed == 1; }, 20000));
    // Temporary groups are created at an address of their own, so the count starts from zero here.
    EXPECT_EQ(countAt("/api/v5/temp-chatroom"), 1);
  }
}

}  // namespace
