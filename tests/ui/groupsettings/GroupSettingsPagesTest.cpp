// The auto-delete timer, description and wallpaper pages of a group against the service
// emulator: what each shows, what it sends, and what it leaves alone when refused or dismissed.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QTest>

#include "../../core/anongroup/AnonymousGroupTestSupport.h"
#include "NetworkDrain.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/groupsettings/pages/AnonymousGroupDeleteTimeViewController.h"
#include "ui/groupsettings/pages/AnonymousGroupDescViewController.h"
#include "ui/groupsettings/pages/AnonymousGroupWallpaperViewController.h"
#include "ui/groupsettings/window/AnonymousGroupMainSettingViewController.h"
#include "ui/groupsettings/window/GroupSettingsWindow.h"
#include "ui/settings/fields/SettingInputTextView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

// Drives the three group pages by calling their handlers directly and then compares three places:
// the widgets, the shared GroupInfo record and the emulator's view of the room. ownRoom prepares
// the service side and the local record under one id, and setGroupInfo hands the record to the
// page. Expected results are awaited with spinUntil or waitForRequests. Checks that nothing was
// sent come after a drain, because a request still under way would otherwise go unnoticed. The
// last test instead opens the whole settings window for a group whose member list is empty.
constexpr qint64 kRoom = 6001;

// Runs the callback that the open alert holds instead of clicking a button; in these tests index 0
// confirms and 1 dismisses. The ASSERT macros leave only this helper, so after a failure here the
// calling test still goes on.
void answer(DNMRAlertBaseViewController& vc, qint32 index) {
  auto* window = qobject_cast<PopupAlertWindowController*>(vc.alertWindowController());
  ASSERT_NE(window, nullptr) << "a confirmation is up";
  PopupAlertViewController* alert = window->contentViewController();
  const auto callback = alert->onButtonTouchUpInside();
  ASSERT_TRUE(callback);
  callback(alert, index);
}

class GroupSettingsPagesTest : public anontest::AnonymousServiceTest {
 protected:
  // The anonymous room on the service (the account its owner) and its local record, in which the
  // account is "Fox" at `position`.
  GroupInfoPtr ownRoom(int position = 11) {
    // The room and the group are two separate records on the service and have to share kRoom, as
    // the local record does too.
    emulator->control("chatroom.create", {{"id", kRoom}, {"root", accountName}, {"title", "Night owls"}});
    emulator->control(
        "groups.create",
        {{"id", kRoom}, {"root", accountName}, {"anonymous", true}, {"adminLevel", 0}, {"members", QJsonArray{}}});
    const GroupInfoPtr group = storeGroup(kRoom);
    group->anonymous_name = QStringLiteral("Fox");
    // The member list is kept as compact JSON text. Its userName equals anonymous_name, which is
    // what ties the account to `position`: 11 can edit the description below, 0 can only read it.
    group->memberList = QString::fromUtf8(
        QJsonDocument(QJsonArray{QJsonObject{{"userName", "Fox"}, {"position", position}, {"userId", 1}}})
            .toJson(QJsonDocument::Compact));
    return group;
  }
  // Reads the service's own state, so a check on it shows that a save arrived and not merely that
  // the local record changed.
  QJsonObject room() { return emulator->control("chatroom.room", {{"id", kRoom}}).toObject(); }
  QString lastSurvivalPath() { return emulator->lastRequest("/brisvane/chatroom/").value("path").toString(); }
};

// ---- Auto-delete timer ----

TEST_F(GroupSettingsPagesTest, DeleteTimerShowsTheGroupsTime) {
  const GroupInfoPtr group = ownRoom();
  AnonymousGroupDeleteTimeViewController vc;
  // Stored 0 falls back to the default lifetime. 7200 is not one of the presets, so the button
  // shows the text for -1 and the custom line carries the real time. 604800 is a preset and needs
  // no custom line. One page serves all the cases, so the last one also shows that the line left
  // by 7200 is cleared.
  struct Case {
    qint64 stored;
    QString button;
    QString customLine;
  } cases[] = {
      {0, MiscUtil::convertTimerStringByTimeInterval(1261440000), QString()},
      {7200, MiscUtil::convertTimerStringByTimeInterval(-1), MiscUtil::convertTimerStringByTimeInterval(7200)},
      {604800, MiscUtil::convertTimerStringByTimeInterval(604800), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    group->sendToDeleteTime = c.stored;
    vc.setGroupInfo(group);
    EXPECT_EQ(vc.historyBtnLabel->text(), c.button);
    EXPECT_EQ(vc.customTimerLabel->text(), c.customLine);
  }
  // Without a time of its own the group shows the application's default lifetime.
  group->sendToDeleteTime = 0;
  // This setting outlives the page, so it is put back to 1261440000 below, the value the first
  // case relies on. The check in between is an EXPECT, which lets the restoring line run even when
  // it fails.
  InAppSettingManager::setDefaultDeleteMsgCountTime(86400);
  vc.setGroupInfo(group);
  EXPECT_EQ(vc.historyBtnLabel->text(), MiscUtil::convertTimerStringByTimeInterval(86400));
  InAppSettingManager::setDefaultDeleteMsgCountTime(1261440000);
  EXPECT_EQ(vc.timerStrings().first(), foundation::localized(QStringLiteral("msg_do_not_delete")));
  EXPECT_EQ(vc.timerStrings().last(), foundation::localized(QStringLiteral("custom")));
  vc.resize(480, 260);
  vc.show();
  testsupport::saveSnapshot(&vc, QStringLiteral("groupsettings-page-autodelete"));
}

TEST_F(GroupSettingsPagesTest, DeleteTimerAsksSendsTheCheckedValueAgainAndFollowsTheService) {
  const GroupInfoPtr group = ownRoom();
  group->sendToDeleteTime = 604800;
  AnonymousGroupDeleteTimeViewController vc;
  vc.setGroupInfo(group);
  vc.show();
  vc.onHistoryBtn();
  QList<qint64> checked;
  // Each menu action carries its seconds as data. Collecting all the checked ones also catches a
  // second check mark, not just a wrong one.
  for (QAction* action : vc.timerMenu()->actions())
    if (action->isChecked()) checked.append(action->data().toLongLong());
  EXPECT_EQ(checked, QList<qint64>{604800});
  vc.timerMenu()->close();

  vc.timeSelect(86400);
  answer(vc, 1);
  // Draining first gives a wrongly sent request time to show up; an empty list read at once would
  // prove little.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests("/brisvane/chatroom/").isEmpty()) << "dismissed: nothing is sent";

  // The time already stored is chosen again: the page still asks, and still sends it once
  // confirmed.
  vc.timeSelect(604800);
  answer(vc, 0);
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/chatroom/", 1));
  // The path carries milliseconds while the group holds seconds: 604800 * 1000 = 604800000.
  EXPECT_TRUE(lastSurvivalPath().endsWith(QStringLiteral("/%1/messageSurvivalLimit/604800000").arg(kRoom)));

  vc.timeSelect(86400);
  answer(vc, 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return group->sendToDeleteTime == 86400; }, 15000));
  // The wait above ends as soon as the record holds 86400, so pending work is run before the
  // button text is read.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(vc.historyBtnLabel->text(), MiscUtil::convertTimerStringByTimeInterval(86400));
  // value_or(0) accepts both an unset time and a stored 0.
  EXPECT_EQ(group->msgDeleteTime.value_or(0), 0) << "the device's own delete time is another setting";
}

TEST_F(GroupSettingsPagesTest, DeleteTimerRefusalKeepsTheStoredTime) {
  const GroupInfoPtr group = ownRoom();
  group->sendToDeleteTime = 43200;
  AnonymousGroupDeleteTimeViewController vc;
  vc.setGroupInfo(group);
  vc.show();
  // The HTTP status is 200 and only the status in the JSON body refuses, so the page has to judge
  // by the body. The answer must be registered before the request goes out.
  emulator->respond({{"prefix", "/brisvane/chatroom/"},
                     {"status", 200},
                     {"json", QJsonObject{{"status", 31}, {"message", "no permission"}}}});
  // Called without timeSelect and its question, so the alert awaited next stands for the refusal
  // and not for a confirmation.
  vc.doSetMessageDeleteTime(86400);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.alertWindowController() != nullptr; }, 15000))
      << "the refusal is shown";
  EXPECT_EQ(group->sendToDeleteTime, 43200);
  EXPECT_EQ(vc.historyBtnLabel->text(), MiscUtil::convertTimerStringByTimeInterval(43200));
}

TEST_F(GroupSettingsPagesTest, CustomDeleteTimeOpensThePickerFirst) {
  const GroupInfoPtr group = ownRoom();
  AnonymousGroupDeleteTimeViewController vc;
  vc.setGroupInfo(group);
  vc.show();
  // -1 is the menu's value for a custom time. It is not a time to send, so the picker comes up
  // with no question and no request yet.
  vc.timeSelect(-1);
  EXPECT_NE(vc.selectOptionViewController(), nullptr);
  EXPECT_EQ(vc.alertWindowController(), nullptr);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests("/brisvane/chatroom/").isEmpty());
  // Stands in for a time picked and confirmed. As 7200 is no preset, the custom line is the label
  // that shows when the answer has been taken over.
  vc.confirmedToUpdateDeleteTimer(7200);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return vc.customTimerLabel->text() == MiscUtil::convertTimerStringByTimeInterval(7200); }, 15000));
  EXPECT_EQ(group->sendToDeleteTime, 7200);
}

// ---- Description ----

TEST_F(GroupSettingsPagesTest, DescriptionIsReadOnlyWithoutPlaceholderForAPlainMember) {
  const GroupInfoPtr group = ownRoom(0);
  AnonymousGroupDescViewController vc;
  vc.setGroupInfo(group);
  vc.show();
  EXPECT_TRUE(vc.inputTextView->textView->isReadOnly());
  // A placeholder would invite a member to write in a field that takes no input.
  EXPECT_TRUE(vc.inputTextView->textView->placeholderText().isEmpty());
  EXPECT_TRUE(vc.inputTextView->getContent().isEmpty());
  testsupport::saveSnapshot(&vc, QStringLiteral("groupsettings-page-description-member"));
}

TEST_F(GroupSettingsPagesTest, DescriptionOfAManagerSavesUpToTheLimitAndUnchangedTextAgain) {
  const GroupInfoPtr group = ownRoom(11);
  group->introduction = QStringLiteral("we stay up");
  AnonymousGroupDescViewController vc;
  vc.setGroupInfo(group);
  vc.resize(480, 360);
  vc.show();
  EXPECT_FALSE(vc.inputTextView->textView->isReadOnly());
  EXPECT_EQ(vc.inputTextView->getContent(), QStringLiteral("we stay up"));
  EXPECT_FALSE(vc.saveButton->isVisible());

  vc.inputTextView->textView->setFocus();
  QApplication::setActiveWindow(&vc);
  // Both steps are made by hand: the field starts editing, then the page's handler brings up the
  // save and cancel buttons.
  vc.inputTextView->startEditing();
  vc.inputViewStartEditing();
  EXPECT_TRUE(vc.saveButton->isVisible());
  EXPECT_TRUE(vc.cancelButton->isVisible());
  testsupport::saveSnapshot(&vc, QStringLiteral("groupsettings-page-description-editing"));

  // Saving the unchanged text still sends it.
  vc.onSaveButton();
  ASSERT_TRUE(emulator->waitForRequests("/brisvane/anonymous-room/data/setting", 1));
  // Lets the reply to the first save be handled now, so that it cannot end editing in the middle
  // of the next change.
  ASSERT_TRUE(testsupport::drainWithNetwork());

  // A text set in code is shown whole; the next keystroke cuts it to the limit.
  vc.inputTextView->setContent(QString(201, QLatin1Char('a')));
  EXPECT_EQ(vc.inputTextView->getContent().size(), 201);
  // The cursor has to be at the end. The key makes 201 + 1 = 202 characters, and the cut to 200
  // drops the new b with the last a; typed at the start, the b would survive.
  vc.inputTextView->textView->moveCursor(QTextCursor::End);
  QTest::keyClick(vc.inputTextView->textView, Qt::Key_B);
  EXPECT_EQ(vc.inputTextView->getContent(), QString(200, QLatin1Char('a')));
  vc.onSaveButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return group->introduction.size() == 200; }, 15000));
  EXPECT_EQ(room().value("introduction").toString(), QString(200, QLatin1Char('a')));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(vc.saveButton->isVisible()) << "a saved text ends editing";
}

TEST_F(GroupSettingsPagesTest, DescriptionClearedByAManagerIsSavedEmptyAndShownEmpty) {
  const GroupInfoPtr group = ownRoom(11);
  AnonymousGroupDescViewController vc;
  vc.setGroupInfo(group);
  vc.resize(480, 360);
  vc.show();
  vc.inputTextView->textView->setFocus();
  QApplication::setActiveWindow(&vc);
  // Saving ends editing, so each round has to start it again.
  const auto edit = [&] {
    vc.inputTextView->startEditing();
    vc.inputViewStartEditing();
  };
  edit();
  vc.inputTextView->setContent(QStringLiteral("we stay up"));
  vc.onSaveButton();
  // The save button goes away only once the save has ended editing, which makes it the sign that
  // the service can be read.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.saveButton->isVisible(); }, 15000));
  ASSERT_EQ(room().value("introduction").toString(), QStringLiteral("we stay up"));

  edit();
  // Cleared with a key press, as a user would do it, rather than by setting an empty text in code.
  vc.inputTextView->textView->selectAll();
  QTest::keyClick(vc.inputTextView->textView, Qt::Key_Delete);
  ASSERT_TRUE(vc.inputTextView->getContent().isEmpty());

  QTest::mouseClick(vc.saveButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !vc.saveButton->isVisible(); }, 15000)) << "saving ends editing";
  // The default "absent" is returned when the field is missing or not a string, so this passes
  // only for a description that is really stored as empty.
  EXPECT_EQ(room().value("introduction").toString(QStringLiteral("absent")), QString());
  EXPECT_TRUE(group->introduction.isEmpty());
  // Reads the row afresh, so the empty text must have reached the database and not only the object
  // in memory.
  EXPECT_TRUE(GroupInfo::readByGroupID(kRoom)->introduction.isEmpty());
  // Shown again from the group as stored, also after the page is shown anew.
  EXPECT_TRUE(vc.inputTextView->getContent().isEmpty());
  vc.hide();
  vc.show();
  EXPECT_TRUE(vc.inputTextView->getContent().isEmpty());
}

TEST_F(GroupSettingsPagesTest, DescriptionCancelDropsTheTypedText) {
  const GroupInfoPtr group = ownRoom(11);
  group->introduction = QStringLiteral("kept");
  AnonymousGroupDescViewController vc;
  vc.setGroupInfo(group);
  vc.show();
  vc.inputTextView->setContent(QStringLiteral("typed"));
  vc.onCancelButton();
  // The text comes back from the group record, which typing does not touch until a save succeeds.
  EXPECT_EQ(vc.inputTextView->getContent(), QStringLiteral("kept"));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests("/brisvane/anonymous-room/data/setting").isEmpty());
}

// ---- Wallpaper ----

TEST_F(GroupSettingsPagesTest, WallpaperTakesPicturesByTheirContentAndRemovesTheBackground) {
  const GroupInfoPtr group = ownRoom();
  AnonymousGroupWallpaperViewController vc;
  vc.setGroupInfo(group);
  vc.resize(480, 200);
  vc.show();
  testsupport::saveSnapshot(&vc, QStringLiteral("groupsettings-page-wallpaper"));
  const QString folder = testsupport::freshDir(QStringLiteral("wallpapers"));
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  // A real one-pixel GIF, named as a PNG: the content decides.
  const QString gif = folder + QStringLiteral("/moving.png");
  QFile gifFile(gif);
  ASSERT_TRUE(gifFile.open(QIODevice::WriteOnly));
  gifFile.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
  gifFile.close();
  // Checks the test data first: where Qt has no GIF support the format would be empty, and the
  // refusal below would not be about GIFs.
  ASSERT_EQ(QImageReader::imageFormat(gif), QByteArray("gif"));
  const QString disguised = folder + QStringLiteral("/really-a-png.gif");
  // The explicit format overrides the suffix; otherwise Qt would pick the writer from ".gif".
  ASSERT_TRUE(picture.save(disguised, "PNG"));

  // Neither an animated format under a PNG name nor a path without a file may lead to a request.
  vc.wallpaperChosen(gif);
  vc.wallpaperChosen(folder + QStringLiteral("/missing.png"));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests("/brisvane/anonymous-room/data/setting").isEmpty());

  // Counts successes instead of setting a flag: 1 stands for the new picture and 2 for its
  // removal, so the second wait cannot be met by the first success.
  int changed = 0;
  vc.model().updateGroupBGSuccess = [&] { ++changed; };
  vc.wallpaperChosen(disguised);
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed == 1; }, 15000));
  EXPECT_FALSE(room().value("backgroundImg").toString().isEmpty());

  QTest::mouseClick(vc.bottomButton, Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return changed == 2; }, 15000));
  EXPECT_EQ(room().value("backgroundImg").toString(QStringLiteral("absent")), QString());
}

}  // namespace

namespace {

TEST_F(GroupSettingsPagesTest, OpeningForAGroupWithoutMembersAsksForThemFirst) {
  const GroupInfoPtr group = storeGroup(kRoom);
  // Without this the request for members would have no cause, and the test would no longer cover
  // the empty list.
  ASSERT_TRUE(group->memberList.isEmpty());
  GroupSettingsWindow opener;
  opener.open({{"roomInfo", QVariant::fromValue(group)}, {"preIndex", 2}}, nullptr);
  EXPECT_TRUE(retained->requests().contains(QStringLiteral("members %1").arg(kRoom)));
  ASSERT_NE(opener.viewController(), nullptr);
  // The requested page is current even though the members have only just been asked for.
  EXPECT_EQ(opener.viewController()->currentIndex(), 2);
  opener.closeAll();
}

}  // namespace
