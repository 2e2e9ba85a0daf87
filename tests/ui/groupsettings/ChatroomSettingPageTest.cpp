// The chat-room settings page: its rows for each kind of conversation, the two check boxes, the
// delete-timer menu with its confirmation and picker, and the wallpaper row.
#include <QImage>
#include <QMenu>
#include <QTest>

#include "GroupSettingsTestSupport.h"
#include "common/TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/groupsettings/AnonymousChatroomSettingModel.h"
#include "core/groupsettings/GroupSettingsNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/foundation/CursorButton.h"
#include "ui/groupmanage/rows/CheckListItemView.h"
#include "ui/groupsettings/chatroom/AnonymousChatroomSettingViewController.h"
#include "ui/groupsettings/chatroom/ChatroomSettingRowCells.h"
#include "ui/settings/rows/ChatroomSettingAppearanceCellView.h"
#include "ui/settings/rows/ChatroomSettingKeepChatHistoryCellView.h"
#include "ui/settings/rows/ChatroomSettingSendReadCellView.h"
#include "ui/settings/rows/ChatroomSettingTipCellView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using Row = ChatroomSettingRow;
using settingstest::answer;

// Tests drive the page mostly through real mouse clicks on its row views, which they look up with
// rowView and cast to the expected cell class.
class ChatroomSettingPageTest : public settingstest::SettingsTest {
 protected:
  // The room is set before the page is shown. ChatroomSettingRoom is made from a contact or a
  // group, and a default one stands for no room at all.
  std::unique_ptr<AnonymousChatroomSettingViewController> page(const ChatroomSettingRoom& room) {
    auto vc = std::make_unique<AnonymousChatroomSettingViewController>();
    vc->setRoom(room);
    vc->resize(560, 640);
    vc->show();
    return vc;
  }
  // A missing row gives an empty string, so the comparison in the test fails instead of a null
  // cell being read.
  static QString timerText(AnonymousChatroomSettingViewController& vc) {
    auto* cell = qobject_cast<ChatroomSettingKeepChatHistoryCellView*>(vc.rowView(Row::DeleteTime));
    return cell ? cell->timeLabel->text() : QString();
  }
  // Both check-box rows use this cell class, so one cast serves them. ASSERT_NE returns only from
  // this helper: the test that called it runs on, already marked as failed.
  static void click(AnonymousChatroomSettingViewController& vc, Row row) {
    auto* cell = qobject_cast<ChatroomSettingSendReadCellView*>(vc.rowView(row));
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell->checkBtn, Qt::LeftButton);
  }
};

TEST_F(ChatroomSettingPageTest, RowsForEachKindOfConversation) {
  const QList<Row> full{Row::Tip,        Row::SendRead,   Row::Notification,
                        Row::Appearance, Row::DeleteTime, Row::ExportChatHistory};
  // The contact "#hideout" gets the wallpaper row alone, while "carol", a group and even an empty
  // room get the full list in this fixed order.
  EXPECT_EQ(page(contact(QStringLiteral("#hideout")))->chatroomSettingItems(), QList<Row>{Row::Appearance});
  EXPECT_EQ(page(contact(QStringLiteral("carol")))->chatroomSettingItems(), full);
  EXPECT_EQ(page(group(11, {}))->chatroomSettingItems(), full);
  EXPECT_EQ(page(ChatroomSettingRoom())->chatroomSettingItems(), full);
}

TEST_F(ChatroomSettingPageTest, RowsAreTheChatroomSettingRowsWithTheirTexts) {
  const GroupInfoPtr team = group(16, {}, 1);
  // Must be set before the page is made, because the row texts are looked up when the rows are
  // built.
  team->msgDeleteTime = 9000;
  const auto vc = page(team);
  // Compared by class name because two different rows share ChatroomSettingSendReadCellView.
  const QList<std::pair<Row, const char*>> classes{{Row::Tip, "ChatroomSettingTipCellView"},
                                                   {Row::SendRead, "ChatroomSettingSendReadCellView"},
                                                   {Row::Notification, "ChatroomSettingSendReadCellView"},
                                                   {Row::Appearance, "ChatroomSettingAppearanceCellView"},
                                                   {Row::DeleteTime, "ChatroomSettingKeepChatHistoryCellView"},
                                                   {Row::ExportChatHistory, "ChatRoomExportChatHistoryCellView"}};
  for (const auto& [row, name] : classes) {
    ASSERT_NE(vc->rowView(row), nullptr) << name;
    EXPECT_STREQ(vc->rowView(row)->metaObject()->className(), name);
  }
  auto* tip = qobject_cast<ChatroomSettingTipCellView*>(vc->rowView(Row::Tip));
  EXPECT_EQ(tip->tip(),
            foundation::localized(QStringLiteral("These setting options can be changed only in your own chat room.")));
  auto* wallpaper = qobject_cast<ChatroomSettingAppearanceCellView*>(vc->rowView(Row::Appearance));
  EXPECT_EQ(wallpaper->titleLabel->text(), foundation::localized(QStringLiteral("title_settingAppearance")));
  EXPECT_EQ(wallpaper->wallPaperLabel->text(), foundation::localized(QStringLiteral("Chat Wallpaper")));

  // A custom length: "Custom" in the box, the length on the second line.
  auto* timer = qobject_cast<ChatroomSettingKeepChatHistoryCellView*>(vc->rowView(Row::DeleteTime));
  EXPECT_EQ(timer->titleLabel->text(), foundation::localized(QStringLiteral("title_auto_delete_timer")));
  EXPECT_EQ(timer->descLabel->text(), foundation::localized(QStringLiteral("msg_auto_delete_info_chatroom")));
  EXPECT_FALSE(timer->isSetFreqeuency);
  EXPECT_EQ(timer->timeLabel->text(), foundation::localized(QStringLiteral("custom")));
  // 9000 seconds are two and a half hours. For a custom length the converted text goes here, while
  // timeLabel only says "custom"; a length from the menu, such as 86400, is written in timeLabel
  // itself.
  EXPECT_EQ(timer->customTimeLabel->text(), MiscUtil::convertTimerStringByTimeInterval(9000));
  // The click returns while the menu is still open, so the menu must not block; otherwise the
  // check below would not be reached. It is then closed, since an open popup takes the mouse
  // input.
  QTest::mouseClick(timer->timeBtn, Qt::LeftButton);
  ASSERT_NE(vc->timerMenu(), nullptr) << "the time button opens the delete-timer menu";
  vc->timerMenu()->close();
}

// Texts are looked up when the rows are made: each language gets a page of its own.
TEST_F(ChatroomSettingPageTest, RenderingsInEnglishBurmeseAndThai) {
  // The destructor sets English again even when an ASSERT leaves the test early. Without it the
  // language would carry over into the tests that follow.
  struct EnglishAfter {
    ~EnglishAfter() { BundleEx::setLanguage(QStringLiteral("en")); }
  } restore;
  const GroupInfoPtr team = group(17, {}, 1);
  team->msgDeleteTime = 9000;
  for (const QString& code : {QStringLiteral("en"), QStringLiteral("my"), QStringLiteral("th")}) {
    // Has to come before page(): a page that already exists keeps the texts of the language it was
    // built in.
    BundleEx::setLanguage(code);
    const auto vc = page(team);
    auto* timer = qobject_cast<ChatroomSettingKeepChatHistoryCellView*>(vc->rowView(Row::DeleteTime));
    ASSERT_NE(timer, nullptr);
    // The text is measured in the label's own font and must fit its width, or a longer translation
    // would be cut off. The custom length of 9000 is what puts text in both labels.
    for (QLabel* label : {timer->timeLabel, timer->customTimeLabel})
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << code.toStdString();
    testsupport::saveSnapshot(vc.get(), QStringLiteral("chatroomsettings-rows-") + code);
  }
}

TEST_F(ChatroomSettingPageTest, DeleteTimeZeroShowsKeepForever) {
  const auto vc = page(group(12, {}));
  // A group without a delete time reads as a very long one, not as zero: the text is that of
  // 1261440000 seconds, which is 40 years of 365 days (40 × 365 × 86400).
  EXPECT_EQ(vc->currentDeleteTime(), groupsettings::kKeepForeverSeconds);
  EXPECT_EQ(timerText(*vc), MiscUtil::convertTimerStringByTimeInterval(1261440000));
  testsupport::saveSnapshot(vc.get(), QStringLiteral("chatroomsettings-group"));
}

TEST_F(ChatroomSettingPageTest, CheckBoxesMuteAndSwitchReadReceipts) {
  const ContactPtr peer = contact(QStringLiteral("dave"));
  const auto vc = page(peer);
  click(*vc, Row::Notification);
  // The contact object changes within the click, but the write to the database comes later, which
  // is why the stored contact is read only after drain().
  EXPECT_TRUE(peer->mute);
  click(*vc, Row::SendRead);
  // The field is the reverse of the box: box cleared, noRead true.
  EXPECT_TRUE(peer->noRead) << "clearing the read-receipt box stops sending them";
  ASSERT_TRUE(testsupport::drain());
  // The peer object alone would not show that anything was saved, so the contact is read back by
  // its id.
  ContactPtr stored = Contact::readByContactDBId(peer->contactId());
  EXPECT_TRUE(stored->mute);
  EXPECT_TRUE(stored->noRead);

  // A second click must take both settings back; a handler that only ever sets them would pass the
  // first half.
  click(*vc, Row::Notification);
  click(*vc, Row::SendRead);
  ASSERT_TRUE(testsupport::drain());
  stored = Contact::readByContactDBId(peer->contactId());
  EXPECT_FALSE(stored->mute);
  EXPECT_FALSE(stored->noRead);
  testsupport::saveSnapshot(vc.get(), QStringLiteral("chatroomsettings-chat"));
}

TEST_F(ChatroomSettingPageTest, TimerMenuAsksFirstAndOnlyYesSetsTheTime) {
  const GroupInfoPtr team = group(13, {});
  const auto vc = page(team);
  settingstest::Posted posted(groupsettings::kUpdateDeleteTimeNotification);
  auto* cell = qobject_cast<ChatroomSettingKeepChatHistoryCellView*>(vc->rowView(Row::DeleteTime));
  ASSERT_NE(cell, nullptr);
  QTest::mouseClick(cell->timeBtn, Qt::LeftButton);
  ASSERT_NE(vc->timerMenu(), nullptr);
  QList<qint64> values;
  for (QAction* action : vc->timerMenu()->actions()) values.append(action->data().toLongLong());
  // Each action holds its length in seconds as data, in the order of timers(). These are the
  // values selectTimer takes.
  EXPECT_EQ(values, AnonymousChatroomSettingViewController::timers());
  vc->timerMenu()->close();

  // selectTimer is called directly, as if the one-day entry (86400 seconds) had been chosen.
  // Button 1 of the question is the refusal and button 0 the consent.
  vc->selectTimer(86400);
  answer(*vc, 1);
  // Pending work is finished first, so a change wrongly started by the refusal would be seen by
  // the two checks below.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(team->msgDeleteTime.value_or(0), 0);
  EXPECT_TRUE(posted.seen.isEmpty());

  // Twice the same value: both are applied, there is no test against the value set.
  for (int round = 0; round < 2; ++round) {
    vc->selectTimer(86400);
    answer(*vc, 0);
    // The list is not cleared between rounds: one notification is awaited in the first and two in
    // the second. If an equal value were skipped, the second wait would time out.
    ASSERT_TRUE(testsupport::spinUntil([&] { return posted.seen.size() == round + 1; }, 10000));
  }
  // Read after the notification has come, so this expects the new time to be stored by the time it
  // is posted.
  EXPECT_EQ(GroupInfo::readByGroupID(13)->msgDeleteTime, 86400);
  EXPECT_EQ(timerText(*vc), MiscUtil::convertTimerStringByTimeInterval(86400));
}

TEST_F(ChatroomSettingPageTest, CustomOpensThePickerAndSetsNothingUntilConfirmed) {
  const GroupInfoPtr team = group(14, {});
  const auto vc = page(team);
  // -1 is not a length but the custom entry. It opens the picker straight away, without the
  // question the fixed lengths ask first.
  vc->selectTimer(-1);
  EXPECT_NE(vc->selectOptionViewController(), nullptr);
  EXPECT_EQ(vc->alertWindowController(), nullptr);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(team->msgDeleteTime.value_or(0), 0);

  // Called in place of the picker's own confirmation, with 5400 seconds, an hour and a half.
  vc->confirmedToUpdateDeleteTimer(5400);
  // The picker counts as closed whether its window is gone or merely hidden.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return !vc->selectionWindowViewController() || !vc->selectionWindowViewController()->isVisible(); }));
  // This test does not listen for a notification, so it polls the stored group until the write has
  // landed.
  ASSERT_TRUE(testsupport::spinUntil([&] { return GroupInfo::readByGroupID(14)->msgDeleteTime == 5400; }, 10000));
}

TEST_F(ChatroomSettingPageTest, WallpaperRowAsksTheMainWindowAndFollowsChanges) {
  const GroupInfoPtr team = group(15, {});
  const auto vc = page(team);
  settingstest::Posted asked(groupsettings::kShowWallpaperSettingNotification);
  auto* cell = qobject_cast<ChatroomSettingAppearanceCellView*>(vc->rowView(Row::Appearance));
  ASSERT_NE(cell, nullptr);
  QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(20, 10));
  ASSERT_EQ(asked.seen.size(), 1);
  // Comparing shared pointers checks that the very group object shown on the page is sent, not a
  // copy with equal fields.
  EXPECT_EQ(asked.seen.first().object.value<GroupInfoPtr>(), team);
  // No picture at the start; without this the check at the end could pass on one that was there
  // before.
  EXPECT_TRUE(cell->bgImgView->pixmap().isNull());

  // The chooser saved a wallpaper elsewhere: the shown page picks it up.
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  const QString name = QStringLiteral("page_wallpaper.png");
  // The order matters: the file is in place and its name is on the group before the change is
  // announced, because the page looks for the picture in answer to that notification.
  ASSERT_TRUE(picture.save(DNMRMediaFileManager::getFilePathByFileName(name), "PNG"));
  team->bgFileName = name;
  platform::NotificationCenter::defaultCenter().post(groupsettings::kWallpaperChangeNotification,
                                                     QVariant::fromValue(team));
  // The picture is not there right after the post, so the row may only be checked once
  // currentBgImage is filled.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc->currentBgImage.isNull(); }, 10000));
  // The row is asked for again after the change, so the check does not depend on the earlier cell
  // still being the one in use.
  auto* shown = qobject_cast<ChatroomSettingAppearanceCellView*>(vc->rowView(Row::Appearance));
  EXPECT_FALSE(shown->bgImgView->pixmap().isNull());
  DNMRMediaFileManager::instance().removeImageForKey(name);
}

TEST_F(ChatroomSettingPageTest, ExportRowAsksForTheRoomsHistory) {
  const ContactPtr peer = contact(QStringLiteral("erin"));
  // Creates the person room that the export row needs. Without one the row has no id to send, as
  // the next test shows with "frank".
  const ChatRoomPtr personRoom = ChatRoom::getOrCreateChatRoomByAccountName(QStringLiteral("erin"), 0);
  ASSERT_TRUE(personRoom && personRoom->chatRoomId());
  const auto vc = page(peer);
  settingstest::Posted asked(groupsettings::kShowExportChatHistoryNotification);
  auto* cell = qobject_cast<ChatRoomExportChatHistoryCellView*>(vc->rowView(Row::ExportChatHistory));
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->isGroup());
  // The room id reaches the row some time after the page is built. A click before that posts
  // nothing, so the test waits for it first.
  ASSERT_TRUE(testsupport::spinUntil([&] { return cell->roomID().has_value(); }));
  EXPECT_EQ(cell->roomID(), personRoom->chatRoomId());
  QTest::mouseClick(cell->exportBtn, Qt::LeftButton);
  ASSERT_EQ(asked.seen.size(), 1);
  EXPECT_EQ(asked.seen.first().object.value<ContactPtr>(), peer);
  EXPECT_EQ(asked.seen.first().userInfo.value(QStringLiteral("RoomID")).toLongLong(), *personRoom->chatRoomId());
  // "Group" travels as the text "true" or "false", not as a bool, and a receiver must read it that
  // way.
  EXPECT_EQ(asked.seen.first().userInfo.value(QStringLiteral("Group")), QVariant(QStringLiteral("false")));
}

// A chat without a person room has no room id: nothing is asked for. A group gives its id.
TEST_F(ChatroomSettingPageTest, ExportRowWithoutRoomIdPostsNothing) {
  const auto vc = page(contact(QStringLiteral("frank")));
  settingstest::Posted asked(groupsettings::kShowExportChatHistoryNotification);
  auto* cell = qobject_cast<ChatRoomExportChatHistoryCellView*>(vc->rowView(Row::ExportChatHistory));
  ASSERT_NE(cell, nullptr);
  // Lets a pending lookup finish, so an empty id means that there is no room and not that the
  // answer is still on its way.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(cell->roomID().has_value());
  QTest::mouseClick(cell->exportBtn, Qt::LeftButton);
  EXPECT_TRUE(asked.seen.isEmpty());

  const auto groupPage = page(group(12, {}));
  auto* groupCell = qobject_cast<ChatRoomExportChatHistoryCellView*>(groupPage->rowView(Row::ExportChatHistory));
  ASSERT_NE(groupCell, nullptr);
  EXPECT_TRUE(groupCell->isGroup());
  // A group's row has its id at once, with no wait: it is the group's own id, 12.
  EXPECT_EQ(groupCell->roomID(), std::optional<qint64>(12));
  QTest::mouseClick(groupCell->exportBtn, Qt::LeftButton);
  // The same collector has been listening since before the click on frank's row, so a count of one
  // also confirms that his click posted nothing.
  ASSERT_EQ(asked.seen.size(), 1);
  EXPECT_EQ(asked.seen.first().userInfo.value(QStringLiteral("RoomID")).toLongLong(), 12);
  EXPECT_EQ(asked.seen.first().userInfo.value(QStringLiteral("Group")), QVariant(QStringLiteral("true")));
}

}  // namespace
