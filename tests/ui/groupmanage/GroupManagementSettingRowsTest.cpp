// The group management pane's rows are the chat-room setting rows: their kinds in order, the texts,
// tags and handlers the pane gives them, the values its timer rows show, and renderings in English
// and in Burmese and Thai.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <QTimeZone>

#include "../../core/groupmanage/GroupManagementServiceFixture.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "ui/foundation/CursorButton.h"
#include "ui/groupmanage/management/GroupManagementViewController.h"
#include "ui/groupmanage/rows/GroupManagementRows.h"
#include "ui/settings/rows/ChatroomSettingAppearanceCellView.h"
#include "ui/settings/rows/ChatroomSettingKeepChatHistoryCellView.h"
#include "ui/settings/rows/ChatroomSettingTipCellView.h"

namespace {

using Row = GroupManagementViewController::Row;
using Lifetime = ChatroomSettingKeepChatHistoryCellView;

QString loc(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

class GroupManagementSettingRowsTest : public managetest::ServiceGroupTest {
 protected:
  void TearDown() override {
    BundleEx::setLanguage(QStringLiteral("en"));
    managetest::ServiceGroupTest::TearDown();
  }
  std::unique_ptr<GroupManagementViewController> managing(const GroupInfoPtr& g) {
    auto vc = std::make_unique<GroupManagementViewController>();
    vc->setRoom(g);
    vc->resize(520, 1250);
    vc->show();
    return vc;
  }
  template <typename Cell>
  static Cell* cellAt(const GroupManagementViewController& vc, int row) {
    return qobject_cast<Cell*>(vc.rowView(row));
  }
};

TEST_F(GroupManagementSettingRowsTest, RowsAreTheChatroomSettingRowsInOrderWithTheirTextsAndTags) {
  const GroupInfoPtr g = makeGroup(accountName, 0, true);
  g->sendToDeleteTime = 9000;
  g->speaking_frequency = 0;
  const auto vc = managing(g);

  const QList<const char*> classes{"ChatroomSettingTipCellView",        "ChatroomSettingKeepChatHistoryCellView",
                                   "GroupManagementQrCodeCellView",     "ChatroomSettingAppearanceCellView",
                                   "ChatroomSettingTipCellView",        "GroupBanAllMemberTableCellView",
                                   "ChatroomSettingAppearanceCellView", "ChatroomSettingKeepChatHistoryCellView",
                                   "ChatroomSettingTipCellView",        "GroupManagementPermissionCellView"};
  ASSERT_EQ(vc->numberOfRows(), classes.size());
  for (int row = 0; row < classes.size(); ++row) {
    ASSERT_NE(vc->rowView(row), nullptr) << row;
    EXPECT_STREQ(vc->rowView(row)->metaObject()->className(), classes.at(row)) << row;
  }
  const QList<std::pair<int, const char*>> tips{{0, "These setting options are for group chat members."},
                                                {4, "text_member_message_permission"},
                                                {8, "WHAT CAN GROUP MEMBERS DO?"}};
  for (const auto& [row, key] : tips) {
    auto* tip = cellAt<ChatroomSettingTipCellView>(*vc, row);
    ASSERT_NE(tip, nullptr) << row;
    EXPECT_EQ(tip->tip(), loc(key)) << row;
    EXPECT_EQ(tip->tipLabel->text(), loc(key)) << row;
  }

  // The delete timer: a custom length shows "Custom" with the length on a second line.
  Lifetime* timer = cellAt<Lifetime>(*vc, 1);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->titleLabel->text(), loc("title_auto_delete_timer"));
  EXPECT_EQ(timer->descLabel->text(), loc("msg_auto_delete_info_group"));
  EXPECT_FALSE(timer->isSetFreqeuency);
  EXPECT_EQ(timer->timeBtn->property("tag").toInt(), 0);
  EXPECT_EQ(timer->timeLabel->text(), loc("custom"));
  EXPECT_EQ(timer->customTimeLabel->text(), MiscUtil::convertTimerStringByTimeInterval(9000));

  // The frequency: the service's 0 reads "Unlimited", with no second line.
  Lifetime* frequency = cellAt<Lifetime>(*vc, 7);
  ASSERT_NE(frequency, nullptr);
  EXPECT_EQ(frequency->titleLabel->text(), loc("Limit Frequency of Send Messages"));
  EXPECT_EQ(frequency->descLabel->text(), loc("set period a person can send one message"));
  EXPECT_TRUE(frequency->isSetFreqeuency);
  EXPECT_TRUE(frequency->isAnonymous);
  EXPECT_EQ(frequency->timeBtn->property("tag").toInt(), 1);
  EXPECT_EQ(frequency->timeLabel->text(), loc("Unlimited"));
  EXPECT_TRUE(frequency->customTimeLabel->text().isEmpty());

  auto* wallpaper = cellAt<ChatroomSettingAppearanceCellView>(*vc, 3);
  ASSERT_NE(wallpaper, nullptr);
  EXPECT_EQ(wallpaper->titleLabel->text(), loc("Group Chat Wallpaper"));
  EXPECT_EQ(wallpaper->wallPaperLabel->text(), loc("After setting, the wallpaper of members chat will be changed."));
  EXPECT_TRUE(wallpaper->closeBtn->isHidden()) << "no wallpaper, nothing to remove";
  auto* banned = cellAt<ChatroomSettingAppearanceCellView>(*vc, 6);
  ASSERT_NE(banned, nullptr);
  EXPECT_EQ(banned->titleLabel->text(), loc("Banned Member"));
  EXPECT_EQ(banned->wallPaperLabel->text(), loc("Banned members will not be able to send messages."));

  // Each time button opens the menu its tag names.
  QTest::mouseClick(frequency->timeBtn, Qt::LeftButton);
  ASSERT_NE(vc->timerMenu(), nullptr);
  QList<qint64> values;
  for (QAction* action : vc->timerMenu()->actions()) values.append(action->data().toLongLong());
  EXPECT_EQ(values, (QList<qint64>{0, 3, 5, 10, 30}));
  EXPECT_EQ(vc->timerMenu()->actions().first()->text(), loc("Unlimited"));
  vc->timerMenu()->close();
  QTest::mouseClick(cellAt<Lifetime>(*vc, 1)->timeBtn, Qt::LeftButton);
  ASSERT_NE(vc->timerMenu(), nullptr);
  EXPECT_EQ(vc->timerMenu()->actions().size(), GroupManagementViewController::deleteTimers().size());
  EXPECT_EQ(vc->timerMenu()->actions().last()->data().toLongLong(), -1);
  vc->timerMenu()->close();
}

TEST_F(GroupManagementSettingRowsTest, UnlimitedChosenWhileCreatingReadsUnlimitedNotZeroSeconds) {
  GroupManagementViewController vc;
  vc.isCreatingGroup = true;
  vc.resize(520, 1100);
  vc.show();
  vc.selectFrequencyTimer(10);
  ASSERT_NE(cellAt<Lifetime>(vc, 7), nullptr);
  EXPECT_EQ(cellAt<Lifetime>(vc, 7)->timeLabel->text(), MiscUtil::convertTimerStringByTimeInterval(10));
  vc.selectFrequencyTimer(0);
  EXPECT_EQ(cellAt<Lifetime>(vc, 7)->timeLabel->text(), loc("Unlimited"));
}

TEST_F(GroupManagementSettingRowsTest, DisbandDateRowIsReadOnly) {
  const GroupInfoPtr g = makeGroup(accountName);
  g->disbandTimestamp = QDateTime(QDate(2027, 3, 1), QTime(12, 0), QTimeZone(8 * 3600)).toMSecsSinceEpoch();
  const auto vc = managing(g);
  ASSERT_EQ(vc->rowKind(7), Row::DisbandDate);
  Lifetime* disband = cellAt<Lifetime>(*vc, 7);
  ASSERT_NE(disband, nullptr);
  EXPECT_EQ(disband->timeLabel->text(), QStringLiteral("2027-03-01 12:00"));
  EXPECT_FALSE(disband->timeBtn->isEnabled());
  EXPECT_TRUE(disband->arrowImgView->isHidden());
  EXPECT_EQ(vc->timerMenu(), nullptr);
}

// Texts are looked up when the rows are made: each language gets a pane of its own.
TEST_F(GroupManagementSettingRowsTest, RenderingsInEnglishBurmeseAndThai) {
  const GroupInfoPtr g = makeGroup(accountName);
  g->sendToDeleteTime = 9000;
  g->speaking_frequency = 0;
  for (const QString& code : {QStringLiteral("en"), QStringLiteral("my"), QStringLiteral("th")}) {
    BundleEx::setLanguage(code);
    const auto vc = managing(g);
    for (int row : {1, 7}) {
      Lifetime* cell = cellAt<Lifetime>(*vc, row);
      ASSERT_NE(cell, nullptr);
      // The value fits its box and the second line fits the row.
      EXPECT_LE(cell->timeLabel->fontMetrics().horizontalAdvance(cell->timeLabel->text()), cell->timeLabel->width())
          << code.toStdString() << " row " << row;
      EXPECT_LE(cell->customTimeLabel->fontMetrics().horizontalAdvance(cell->customTimeLabel->text()),
                cell->customTimeLabel->width())
          << code.toStdString() << " row " << row;
    }
    testsupport::saveSnapshot(vc.get(), QStringLiteral("groupmanagement-rows-") + code);
  }
}

}  // namespace
