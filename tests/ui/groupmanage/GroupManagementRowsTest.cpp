// The check item and the management rows made of it: a click flips the mark before the owner
// hears of it, the invitation row's update button follows the state the host sets.
#include <gtest/gtest.h>
#include <QTest>

#include "ui/foundation/CursorButton.h"
#include "ui/groupmanage/rows/CheckListItemView.h"
#include "ui/groupmanage/rows/GroupManagementRows.h"

namespace {

const QString kOn = QStringLiteral("button_control_checkbox_on");
const QString kOff = QStringLiteral("button_control_checkbox_off");

TEST(GroupManagementRowsTest, CheckItemFlipsBeforeTellingItsOwner) {
  CheckListItemView item;
  item.resize(200, 30);
  item.show();
  EXPECT_EQ(item.checkImageName(), kOff);
  // Without an owner's closure only the mark changes.
  QTest::mouseClick(item.fullBtn, Qt::LeftButton);
  EXPECT_TRUE(item.isChecked);
  EXPECT_EQ(item.checkImageName(), kOn);

  bool seenChecked = true;
  item.fullBtnPressed = [&] { seenChecked = item.isChecked && item.checkImageName() == kOn; };
  QTest::mouseClick(item.fullBtn, Qt::LeftButton);
  EXPECT_FALSE(seenChecked) << "the owner sees the new, unchecked mark";

  // Setting the flag alone does not redraw.
  item.isChecked = true;
  EXPECT_EQ(item.checkImageName(), kOff);
  item.updateCheckImage();
  EXPECT_EQ(item.checkImageName(), kOn);
}

TEST(GroupManagementRowsTest, RowsPassClicksToTheirClosures) {
  GroupManagementPermissionCellView permissions;
  QStringList pressed;
  permissions.editPhotoItemPressed = [&] { pressed << "photo"; };
  permissions.createPrivateSubGroupItemPressed = [&] { pressed << "private"; };
  permissions.editPhotoItemView->fullBtn->click();
  permissions.createPrivateSubGroupItemView->fullBtn->click();
  permissions.editNameItemView->fullBtn->click();  // no closure set
  EXPECT_EQ(pressed, (QStringList{"photo", "private"}));
  EXPECT_TRUE(permissions.editNameItemView->isChecked);

  GroupBanAllMemberTableCellView banAll;
  int banClicks = 0;
  banAll.bannAllMemberCheckPressed = [&] { ++banClicks; };
  banAll.bannAllMemberCheckItemView->fullBtn->click();
  EXPECT_EQ(banClicks, 1);
  EXPECT_TRUE(banAll.bannAllMemberCheckItemView->isChecked);
}

TEST(GroupManagementRowsTest, UpdateButtonShowsWhileInvitationIsOnAndKeepsItsHeightOnAClick) {
  GroupManagementQrCodeCellView row;
  int updates = 0;
  row.updateBtnPressed = [&] { ++updates; };
  row.qrCodeEnabled = true;
  row.updateQrCodeState();
  EXPECT_EQ(row.updateBtnHeight(), GroupManagementQrCodeCellView::kUpdateButtonHeight);
  EXPECT_TRUE(row.qrCodeCheckItemView->isChecked);
  row.updateBtn->click();
  EXPECT_EQ(updates, 1);

  row.qrCodeCheckItemView->fullBtn->click();
  EXPECT_FALSE(row.qrCodeCheckItemView->isChecked);
  EXPECT_EQ(row.updateBtnHeight(), GroupManagementQrCodeCellView::kUpdateButtonHeight) << "until the row reloads";

  row.qrCodeEnabled = false;
  row.updateQrCodeState();
  EXPECT_EQ(row.updateBtnHeight(), 0);
}

}  // namespace
