// The group management window in its two modes: while a group is created every choice goes to
// the delegate and nothing to the service; for an existing group the choices go to the service
// (emulator) and the window shows what it holds. Row layouts, marks and renderings.
#include <gtest/gtest.h>
#include <QDir>
#include <QJsonDocument>
#include <QMenu>
#include <QTest>
#include <QTimeZone>

#include "../../core/groupmanage/GroupManagementServiceFixture.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupmanage/GroupManagementModel.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/CursorButton.h"
#include "ui/groupmanage/management/GroupManagementViewController.h"
#include "ui/groupmanage/rows/CheckListItemView.h"
#include "ui/groupmanage/rows/GroupManagementRows.h"
#include "ui/settings/rows/ChatroomSettingAppearanceCellView.h"
#include "ui/settings/rows/ChatroomSettingKeepChatHistoryCellView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

using Row = GroupManagementViewController::Row;
using managetest::kGroup;

// Records what the window reports while a group is created.
class Choices : public QObject, public GroupManagementViewControllerDelegate {
 public:
  void adminLevelChange(qint64 value) override { adminLevels.append(value); }
  void speakFrequencyChange(qint64 seconds) override { frequencies.append(seconds); }
  void groupBanAllMemberChange(bool banAll) override { banAlls.append(banAll); }
  void groupWallpaperChange(const QImage& image) override { wallpapers.append(image); }
  void deleteTimeChange(qint64 seconds) override { deleteTimes.append(seconds); }
  QList<qint64> adminLevels, frequencies, deleteTimes;
  QList<bool> banAlls;
  QList<QImage> wallpapers;
};

GroupManagementPermissionCellView* permissionsOf(const GroupManagementViewController& vc) {
  for (int row = 0; row < vc.numberOfRows(); ++row)
    if (vc.rowKind(row) == Row::Permissions) return qobject_cast<GroupManagementPermissionCellView*>(vc.rowView(row));
  return nullptr;
}

QList<bool> marks(const GroupManagementPermissionCellView& cell) {
  return {cell.editPhotoItemView->isChecked,
          cell.editNameItemView->isChecked,
          cell.addMemberItemView->isChecked,
          cell.deleteMemberItemView->isChecked,
          cell.createPostItemView->isChecked,
          cell.allowRemindItemView->isChecked,
          cell.privateChatItemView->isChecked,
          cell.createSubGroupItemView->isChecked,
          cell.createPrivateSubGroupItemView->isChecked};
}

PopupAlertViewController* upAlert(DNMRAlertBaseViewController& vc) {
  auto* window = qobject_cast<PopupAlertWindowController*>(vc.alertWindowController());
  return window ? window->contentViewController() : nullptr;
}

void answer(DNMRAlertBaseViewController& vc, qint32 index) {
  PopupAlertViewController* alert = upAlert(vc);
  ASSERT_NE(alert, nullptr) << "a confirmation is up";
  const auto callback = alert->onButtonTouchUpInside();
  ASSERT_TRUE(callback);
  callback(alert, index);
}

class GroupManagementWindowTest : public managetest::ServiceGroupTest {
 protected:
  std::unique_ptr<GroupManagementViewController> creating(bool temporary = false) {
    auto vc = std::make_unique<GroupManagementViewController>();
    vc->isCreatingGroup = true;
    vc->isTempGroup = temporary;
    vc->setDelegate(&choices, &choices);
    vc->resize(520, 1100);
    vc->show();
    return vc;
  }
  std::unique_ptr<GroupManagementViewController> managing(const GroupInfoPtr& g) {
    auto vc = std::make_unique<GroupManagementViewController>();
    vc->setRoom(g);
    vc->resize(520, 1100);
    vc->show();
    return vc;
  }
  QJsonObject lastBody(const QString& prefix) {
    return QJsonDocument::fromJson(emulator->lastRequest(prefix).value("body").toString().toUtf8()).object();
  }
  Choices choices;
};

TEST_F(GroupManagementWindowTest, RowLayoutsOfEachKindOfGroup) {
  const QList<Row> ordinary{Row::Tip,    Row::DeleteTimer,   Row::QrCode,    Row::Wallpaper,     Row::MemberTip,
                            Row::BanAll, Row::BannedMembers, Row::Frequency, Row::PermissionTip, Row::Permissions};
  const QList<Row> temporary{Row::Tip,       Row::DeleteTimer, Row::QrCode,        Row::Wallpaper,
                             Row::Empty,     Row::BanAll,      Row::BannedMembers, Row::DisbandDate,
                             Row::Frequency, Row::Empty,       Row::Permissions};
  QList<Row> creatingTemp = ordinary;
  creatingTemp[2] = Row::Empty;
  creatingTemp[6] = Row::Empty;
  QList<Row> creatingOrdinary = creatingTemp;
  creatingTemp.append(Row::Empty);
  struct Case {
    const char* name;
    bool creating;
    bool temp;
    QList<Row> rows;
    int frequencyRow;
  };
  const Case cases[] = {{"ordinary", false, false, ordinary, 7},
                        {"temporary", false, true, temporary, 8},
                        {"creating", true, false, creatingOrdinary, 7},
                        {"creating temporary", true, true, creatingTemp, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GroupManagementViewController vc;
    vc.isCreatingGroup = c.creating;
    vc.isTempGroup = c.temp;
    vc.reloadTable();
    QList<Row> rows;
    for (int row = 0; row < vc.numberOfRows(); ++row) {
      rows.append(vc.rowKind(row));
      EXPECT_EQ(vc.rowView(row) == nullptr, vc.rowKind(row) == Row::Empty) << row;
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(vc.frequencyRow(), c.frequencyRow);
  }
}

TEST_F(GroupManagementWindowTest, PermissionMarksFollowTheBits) {
  GroupManagementViewController vc;
  vc.applyAdminLevel(0);
  ASSERT_NE(permissionsOf(vc), nullptr);
  // Posts and private chat read "allowed" while their bit is clear; reminding others while its bit
  // is set, as the group chat view reads it.
  EXPECT_EQ(marks(*permissionsOf(vc)), (QList<bool>{false, false, false, false, true, false, true, false, false}));
  vc.applyAdminLevel(0xDFF);
  EXPECT_EQ(marks(*permissionsOf(vc)), (QList<bool>{true, true, true, true, false, true, false, true, true}));
  auto* qr = qobject_cast<GroupManagementQrCodeCellView*>(vc.rowView(2));
  ASSERT_NE(qr, nullptr);
  EXPECT_TRUE(qr->qrCodeCheckItemView->isChecked);
}

TEST_F(GroupManagementWindowTest, WhileCreatingEveryChoiceGoesToTheDelegate) {
  const auto vc = creating();
  EXPECT_EQ(vc->rowView(2), nullptr) << "no invitation row while creating";
  EXPECT_EQ(vc->rowView(6), nullptr) << "no banned-member row while creating";
  GroupManagementPermissionCellView* cell = permissionsOf(*vc);
  ASSERT_NE(cell, nullptr);
  cell->editPhotoItemView->fullBtn->click();
  cell->allowRemindItemView->fullBtn->click();
  EXPECT_EQ(choices.adminLevels, (QList<qint64>{0x1, 0x101}));

  // Private sub-groups cannot go on while sub-groups are off.
  cell->createPrivateSubGroupItemView->fullBtn->click();
  EXPECT_FALSE(cell->createPrivateSubGroupItemView->isChecked);
  EXPECT_EQ(choices.adminLevels.size(), 2);
  cell->createSubGroupItemView->fullBtn->click();
  cell->createPrivateSubGroupItemView->fullBtn->click();
  EXPECT_EQ(choices.adminLevels.last(), 0x101 | 0x400 | 0x800);
  // Turning sub-groups off clears both in one value.
  cell->createSubGroupItemView->fullBtn->click();
  EXPECT_FALSE(cell->createPrivateSubGroupItemView->isChecked);
  EXPECT_EQ(choices.adminLevels.last(), 0x101);
  EXPECT_EQ(choices.adminLevels.size(), 5);

  // The frequency menu starts with "Unlimited", worth 0; no question asked.
  vc->showTimerMenu(1);
  ASSERT_NE(vc->timerMenu(), nullptr);
  const QList<QAction*> items = vc->timerMenu()->actions();
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items.first()->text(), foundation::localized(QStringLiteral("Unlimited")));
  EXPECT_EQ(items.first()->data().toLongLong(), 0);
  items.first()->trigger();
  items.at(1)->trigger();
  EXPECT_EQ(choices.frequencies, (QList<qint64>{0, 3}));
  vc->timerMenu()->close();

  vc->showTimerMenu(0);
  ASSERT_EQ(vc->timerMenu()->actions().size(), 7);
  vc->timerMenu()->actions().at(2)->trigger();
  EXPECT_EQ(choices.deleteTimes, QList<qint64>{86400});
  EXPECT_EQ(vc->currentDeleteTime, 86400);
  EXPECT_EQ(vc->alertWindowController(), nullptr) << "no confirmation while creating";
  vc->timerMenu()->close();

  auto* banAll = qobject_cast<GroupBanAllMemberTableCellView*>(vc->rowView(5));
  ASSERT_NE(banAll, nullptr);
  EXPECT_FALSE(banAll->bannAllMemberCheckItemView->isChecked);
  banAll->bannAllMemberCheckItemView->fullBtn->click();
  banAll->bannAllMemberCheckItemView->fullBtn->click();
  EXPECT_EQ(choices.banAlls, (QList<bool>{true, false}));

  // Clicking where the banned-member row would be opens nothing.
  int popups = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("MainVCPopupGroupBanMemberVC"), {}, nullptr, [&](const platform::Notification&) { ++popups; });
  vc->selectRow(6);
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(popups, 0);
  EXPECT_TRUE(emulator->requests("/brisvane/").isEmpty());
  EXPECT_TRUE(emulator->requests("/api/").isEmpty());
}

TEST_F(GroupManagementWindowTest, WallpaperChosenWhileCreating) {
  const auto vc = creating();
  const QString dir = testsupport::freshDir(QStringLiteral("wallpaper"));
  QImage picture(64, 40, QImage::Format_RGB32);
  picture.fill(QColor("#5C8FD6"));
  ASSERT_TRUE(picture.save(dir + "/sea.png"));
  ASSERT_TRUE(picture.save(dir + "/sea.gif.txt", "PNG"));
  QStringList alerts;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kPopupNormalAlertNotification, {}, nullptr,
      [&](const platform::Notification& n) { alerts.append(n.userInfo.value("msg").toString()); });
  vc->applyWallpaperFile(dir + "/sea.gif.txt");
  EXPECT_EQ(alerts, QStringList{foundation::localized(QStringLiteral("msg_not_support_file_tip_1"))});
  EXPECT_TRUE(choices.wallpapers.isEmpty());
  vc->applyWallpaperFile(dir + "/missing.png");
  EXPECT_TRUE(choices.wallpapers.isEmpty()) << "an unreadable file does nothing";
  vc->applyWallpaperFile(dir + "/sea.png");
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  ASSERT_EQ(choices.wallpapers.size(), 1);
  EXPECT_EQ(choices.wallpapers.first().size(), picture.size());
  auto* row = qobject_cast<ChatroomSettingAppearanceCellView*>(vc->rowView(3));
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->closeBtn->isVisibleTo(row));
  testsupport::saveSnapshot(vc.get(), QStringLiteral("groupmanagement-creating"));
  row->closeBtn->click();
  ASSERT_EQ(choices.wallpapers.size(), 2);
  EXPECT_TRUE(choices.wallpapers.last().isNull());
  EXPECT_TRUE(vc->currentBgImage.isNull());
}

TEST_F(GroupManagementWindowTest, PermissionWritesKeepTheBitsTheWindowDoesNotOwn) {
  const auto vc = managing(makeGroup(accountName, 0x200));
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->model().adminLevelKnown; }, 15000));
  GroupManagementPermissionCellView* cell = permissionsOf(*vc);
  ASSERT_NE(cell, nullptr);
  cell->addMemberItemView->fullBtn->click();
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceGroup().value("adminLevel").toInt() == 0x204; }, 15000))
      << "calls barred (0x200) stays as the service holds it";
  EXPECT_EQ(lastBody("/brisvane/chatroom/").value("adminLevel").toInt(), 0x204);

  // Opening the invitation asks nothing; closing it asks first and writes only when confirmed.
  auto* qr = qobject_cast<GroupManagementQrCodeCellView*>(vc->rowView(2));
  ASSERT_NE(qr, nullptr);
  qr->qrCodeCheckItemView->fullBtn->click();
  EXPECT_EQ(vc->alertWindowController(), nullptr);
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceGroup().value("adminLevel").toInt() == 0x214; }, 15000));
  qr = qobject_cast<GroupManagementQrCodeCellView*>(vc->rowView(2));
  ASSERT_NE(qr, nullptr);
  EXPECT_EQ(qr->updateBtnHeight(), GroupManagementQrCodeCellView::kUpdateButtonHeight);
  qr->qrCodeCheckItemView->fullBtn->click();
  ASSERT_NE(upAlert(*vc), nullptr);
  answer(*vc, 1);
  EXPECT_TRUE(vc->flags.canInvite);
  qr->qrCodeCheckItemView->fullBtn->click();
  answer(*vc, 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceGroup().value("adminLevel").toInt() == 0x204; }, 15000));
}

TEST_F(GroupManagementWindowTest, RefusedPermissionWriteShowsTheServiceValueAgain) {
  // bob owns the group; the account may not change it.
  const auto vc = managing(makeGroup(QStringLiteral("bob"), 0x80));
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->model().adminLevelKnown; }, 15000));
  GroupManagementPermissionCellView* cell = permissionsOf(*vc);
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->createPostItemView->isChecked);
  cell->createPostItemView->fullBtn->click();
  EXPECT_FALSE(vc->flags.cantAddPost);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->flags.cantAddPost && upAlert(*vc) != nullptr; }, 15000));
  cell = permissionsOf(*vc);
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->createPostItemView->isChecked) << "the mark is the service's again";
  EXPECT_FALSE(upAlert(*vc)->alertMsg().isEmpty());
}

TEST_F(GroupManagementWindowTest, SubGroupHidesItsSubGroupItemsButSendsTheirBits) {
  const GroupInfoPtr g = makeGroup(accountName, 0x400);
  g->mainGroupId = 77;
  const auto vc = managing(g);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->model().adminLevelKnown; }, 15000));
  GroupManagementPermissionCellView* cell = permissionsOf(*vc);
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->createSubGroupItemView->isVisibleTo(cell));
  EXPECT_FALSE(cell->createPrivateSubGroupItemView->isVisibleTo(cell));
  cell->editNameItemView->fullBtn->click();
  ASSERT_TRUE(testsupport::spinUntil([&] { return serviceGroup().value("adminLevel").toInt() == 0x402; }, 15000));
}

TEST_F(GroupManagementWindowTest, ExistingGroupShowsItsValuesAndSendsItsChoices) {
  const GroupInfoPtr g = makeGroup(accountName);
  g->sendToDeleteTime = 0;
  g->speaking_frequency = 0;
  const auto vc = managing(g);
  auto* timer = qobject_cast<ChatroomSettingKeepChatHistoryCellView*>(vc->rowView(1));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(vc->currentDeleteTime, groupmanage::kNeverDeleteSeconds);
  EXPECT_EQ(timer->timeLabel->text(), foundation::localized(QStringLiteral("msg_do_not_delete")));
  auto* frequency = qobject_cast<ChatroomSettingKeepChatHistoryCellView*>(vc->rowView(7));
  ASSERT_NE(frequency, nullptr);
  EXPECT_EQ(frequency->timeLabel->text(), foundation::localized(QStringLiteral("Unlimited")));

  // A preset delete timer asks first; the row changes once the service agreed.
  vc->selectDeleteTimer(604800);
  ASSERT_NE(upAlert(*vc), nullptr);
  answer(*vc, 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->currentDeleteTime == 604800; }, 15000));
  EXPECT_EQ(serviceGroup().value("messageSurvivalLimit").toDouble(), 604800000.0);

  // The frequency needs no confirmation.
  vc->selectFrequencyTimer(10);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->currentFrequency == 10; }, 15000));
  EXPECT_EQ(serviceGroup().value("speakingFrequency").toInt(), 10000);

  // Ban all: the group's members may chat now, so they get banned.
  vc->onBanAllPressed();
  const auto banAllChecked = [&] {
    auto* banAll = qobject_cast<GroupBanAllMemberTableCellView*>(vc->rowView(5));
    return banAll && banAll->bannAllMemberCheckItemView->isChecked;
  };
  ASSERT_TRUE(testsupport::spinUntil(banAllChecked, 15000)) << "the table reloads once the service agreed";
  EXPECT_FALSE(g->switchChat);
  EXPECT_FALSE(serviceGroup().value("switchChat").toBool());

  QVariantMap opened;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      QStringLiteral("MainVCPopupGroupBanMemberVC"), {}, nullptr,
      [&](const platform::Notification& n) { opened = n.userInfo; });
  vc->selectRow(6);
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(opened.value("group").value<GroupInfoPtr>(), g);
  testsupport::saveSnapshot(vc.get(), QStringLiteral("groupmanagement-owner"));
}

TEST_F(GroupManagementWindowTest, TemporaryGroupShowsItsDisbandDateReadOnly) {
  const GroupInfoPtr g = makeGroup(accountName);
  // 2027-03-01 12:00 in GMT+8.
  g->disbandTimestamp = QDateTime(QDate(2027, 3, 1), QTime(12, 0), QTimeZone(8 * 3600)).toMSecsSinceEpoch();
  const auto vc = managing(g);
  EXPECT_TRUE(vc->isTempGroup);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->model().adminLevelKnown; }, 15000));
  ASSERT_EQ(vc->rowKind(7), Row::DisbandDate);
  auto* disband = qobject_cast<ChatroomSettingKeepChatHistoryCellView*>(vc->rowView(7));
  ASSERT_NE(disband, nullptr);
  EXPECT_EQ(disband->timeLabel->text(), QStringLiteral("2027-03-01 12:00"));
  EXPECT_FALSE(disband->timeBtn->isEnabled());
  EXPECT_EQ(vc->rowKind(1), Row::DeleteTimer) << "the delete timer keeps its own row";
  for (int row : {1, 7, 8}) EXPECT_TRUE(vc->rowView(row)->isVisible()) << row;
  testsupport::saveSnapshot(vc.get(), QStringLiteral("groupmanagement-owner-temporary"));
}

}  // namespace

namespace {

TEST_F(GroupManagementWindowTest, CustomDeleteTimeOpensThePickerWithoutAskingFirst) {
  const auto vc = creating();
  vc->showTimerMenu(0);
  const QList<QAction*> items = vc->timerMenu()->actions();
  ASSERT_EQ(items.last()->data().toLongLong(), -1);
  items.last()->trigger();
  vc->timerMenu()->close();
  EXPECT_NE(vc->selectOptionViewController(), nullptr);
  EXPECT_EQ(vc->alertWindowController(), nullptr);
  // The picker's confirmed time: the window takes it and tells the delegate, then closes the picker.
  vc->confirmedToUpdateDeleteTimer(5400);
  EXPECT_EQ(vc->currentDeleteTime, 5400);
  EXPECT_EQ(choices.deleteTimes, QList<qint64>{5400});
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return !vc->selectionWindowViewController() || !vc->selectionWindowViewController()->isVisible(); }));
  EXPECT_TRUE(emulator->requests("/brisvane/").isEmpty());
}

}  // namespace
