// The invitation-link panel against the service emulator: opening the link asks nothing, closing
// and renewing ask first, only the link bit changes, and the switch follows the record.
#include <gtest/gtest.h>
#include <QTest>

#include "../../../core/anongroup/AnonymousGroupTestSupport.h"
#include "OpenAlerts.h"
#include "ui/anongroup/link/AnonymousGroupMemberPermissionViewController.h"

namespace {

// Drives the panel with real mouse clicks and checks both ends of each change: the request the
// emulator received and the group record in memory. The fixture builds the panel in SetUp, and
// showGroup creates the room on the service and in local storage before handing it over. The
// record it returns is the one the panel holds, so the tests can watch it change. Answers arrive
// asynchronously, so each check of a result waits for the switch image, an alert or a drained
// queue first.
constexpr qint64 kRoom = 5001;
const QString kOn = QStringLiteral("icon_login_radiobutton_on");
const QString kOff = QStringLiteral("icon_sign_radiobutton_off");

class InvitationLinkPanelTest : public anontest::AnonymousServiceTest {
 protected:
  void SetUp() override {
    AnonymousServiceTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the panel would be built on a half-made service.
    if (HasFatalFailure()) return;
    panel = std::make_unique<AnonymousGroupMemberPermissionViewController>();
    panel->resize(360, 120);
  }
  void TearDown() override {
    // Alerts are closed while the panel they were opened over still exists; the base class goes
    // last.
    testsupport::closeAlerts();
    panel.reset();
    AnonymousServiceTest::TearDown();
  }
  GroupInfoPtr showGroup(qint64 bits) {
    emulator->control(
        "groups.create",
        {{"id", kRoom}, {"root", accountName}, {"anonymous", true}, {"adminLevel", bits}, {"members", QJsonArray{}}});
    emulator->control("profile.addRoom", {{"room", kRoom}, {"anonymous", true}, {"members", QJsonArray{accountName}}});
    const GroupInfoPtr group = storeGroup(kRoom, bits);
    panel->setGroupInfo(group);
    panel->show();
    return group;
  }
  // The -1 default keeps a body without adminLevel apart from a real value of 0.
  qint64 sentBits() { return lastBody("/brisvane/chatroom/").value("adminLevel").toInteger(-1); }
  int writes() {
    return emulator->requests(QStringLiteral("/brisvane/chatroom/%1/%2/adminlevel").arg(anontest::kUserId).arg(kRoom))
        .size();
  }

  std::unique_ptr<AnonymousGroupMemberPermissionViewController> panel;
};

// The record starts at 1 and the link bit is 16: opening sends 1 + 16 = 17, closing sends 1 again,
// so the low bit survives both ways.
TEST_F(InvitationLinkPanelTest, OpeningAsksNothingClosingAsksAndOnlyTheLinkBitChanges) {
  const GroupInfoPtr group = showGroup(1);
  EXPECT_EQ(panel->switchImageName(), kOff);

  QTest::mouseClick(panel->linkButton, Qt::LeftButton);
  EXPECT_FALSE(testsupport::upConfirm(panel.get())) << "opening the link asks nothing";
  ASSERT_TRUE(testsupport::spinUntil([&] { return panel->switchImageName() == kOn; }, 15000));
  EXPECT_EQ(sentBits(), 17);
  EXPECT_EQ(group->member_admin_level, 17);
  EXPECT_EQ(
      emulator->lastRequest("/brisvane/chatroom/").value("headers").toObject().value("anonymous-chatroom").toString(),
      QString::number(kRoom));
  testsupport::saveSnapshot(panel.get(), QStringLiteral("anongroup-invitation-link-open"));

  // Declining the close sends nothing.
  QTest::mouseClick(panel->linkButton, Qt::LeftButton);
  EXPECT_EQ(testsupport::confirmText(panel.get()),
            QStringLiteral("Are you sure you want to close? If you close the link, no one will be able to use the "
                           "current link or QR code."));
  ASSERT_TRUE(testsupport::answerConfirm(panel.get(), 1));
  // Anything the declined question might have sent has to reach the emulator before the count
  // means something; the one write is the earlier opening.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(writes(), 1);

  QTest::mouseClick(panel->linkButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::answerConfirm(panel.get(), 0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return panel->switchImageName() == kOff; }, 15000));
  EXPECT_EQ(sentBits(), 1);
  EXPECT_EQ(writes(), 2);
}

TEST_F(InvitationLinkPanelTest, AFailedSwitchShowsTheErrorAndLeavesTheSwitch) {
  const GroupInfoPtr group = showGroup(0);
  // The refusal is in the JSON status, not in the HTTP status, which stays 200.
  emulator->respond({{"prefix", "/brisvane/chatroom/"}, {"status", 200}, {"json", QJsonObject{{"status", 31}}}});
  QTest::mouseClick(panel->linkButton, Qt::LeftButton);
  // The switch is off from the start, so checking it before the error has appeared would prove
  // nothing.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !testsupport::openAlerts().isEmpty(); }, 15000));
  EXPECT_EQ(panel->switchImageName(), kOff);
  EXPECT_EQ(group->member_admin_level, 0);
}

TEST_F(InvitationLinkPanelTest, RenewingWhileTheLinkIsClosedAsksThenStoresTheNewToken) {
  const GroupInfoPtr group = showGroup(0);
  group->qrCodeToken = QStringLiteral("old-token");
  QTest::mouseClick(panel->refreshButton, Qt::LeftButton);
  EXPECT_TRUE(testsupport::confirmText(panel.get()).startsWith(QStringLiteral("Are you sure you want to update")));
  ASSERT_TRUE(testsupport::answerConfirm(panel.get(), 0));
  // The new token is made elsewhere and not known here, so the wait is for any value other than
  // the old one.
  ASSERT_TRUE(testsupport::spinUntil([&] { return group->qrCodeToken != QStringLiteral("old-token"); }, 15000));
  ASSERT_TRUE(testsupport::drain());
  // The record is read again by id, to show that the token was stored and not just set on the
  // object in memory.
  EXPECT_EQ(GroupInfo::readByGroupID(kRoom)->qrCodeToken, group->qrCodeToken);
  EXPECT_EQ(panel->switchImageName(), kOff) << "renewing leaves the switch";
  testsupport::saveSnapshot(panel.get(), QStringLiteral("anongroup-invitation-link-closed"));
}

}  // namespace
