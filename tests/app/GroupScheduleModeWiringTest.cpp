// The group chat view's schedule mode as the application wires it: the clock button (after the
// speaking limit) and the picker switch it, every send kind goes to the scheduling model with the
// group while it is on and nothing reaches the group, and the model's answer is shown: a success
// leaves the mode and empties the input, a failure keeps both.
#include "../ui/chat/StickerWindowPages.h"
#include "../ui/group/GroupInputTestSupport.h"
#include "ScheduleModeTestSupport.h"
#include "TestMediaFiles.h"
#include "app/ScheduleWiring.h"
#include "ui/chat/IMHeadView.h"
#include "ui/group/GroupViewSchedule.h"

namespace {

using scheduletest::click;

class GroupScheduleModeWiring : public groupinputtest::GroupInputTest {
 protected:
  void SetUp() override {
    GroupInputTest::SetUp();
    if (HasFatalFailure()) return;
    addGroupWithMembers({{QStringLiteral("ann"), QStringLiteral("Ann")}});
    app::installScheduleMode();
    // The recording model in place of the real one.
    chatschedule::setModelCalls(model.modelCalls());
    pages = std::make_unique<stickerwindowtest::FakePages>(true);
    dir = testsupport::freshDir(QStringLiteral("groupschedule"));
  }
  void TearDown() override {
    pages.reset();
    chatschedule::setModelCalls({});
    BaseMessageViewController::setScheduleModelFactory({});
    GroupIMViewController::setLater({});
    GroupInputTest::TearDown();
  }
  chatschedule::ChatScheduleMode& mode() { return groupschedule::of(*view); }
  bool scheduling() { return chatschedule::isOn(*view); }
  void enterByPicker() {
    mode().setClockForTesting(scheduletest::opening);
    click(view->scheduleButton);
    DNMRDatePickViewController* picker = mode().datePickViewController();
    ASSERT_TRUE(picker);
    click(picker->confirmButton());
    ASSERT_TRUE(scheduling());
  }
  int groupRows() {
    int n = 0;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT COUNT(*) AS n FROM GroupMessage WHERE group_id = ? AND owner = ?"),
                          {grouptest::kGroupId, accountName});
      if (rs.next()) n = rs.intForColumn(QStringLiteral("n"));
      rs.close();
    });
    return n;
  }
  scheduletest::RecordingModel model;
  std::unique_ptr<stickerwindowtest::FakePages> pages;
  QString dir;
};

TEST_F(GroupScheduleModeWiring, TheClockAndPickerSwitchTheModeAndEverySendKindIsScheduledForTheGroup) {
  GroupIMViewController& vc = shownInput();
  ASSERT_TRUE(vc.scheduleButton);
  mode().setClockForTesting(scheduletest::opening);
  click(vc.scheduleButton);
  ASSERT_TRUE(mode().datePickViewController());
  EXPECT_TRUE(mode().datePickViewController()->showRepeatOption());
  click(mode().datePickViewController()->cancelButton());
  EXPECT_FALSE(scheduling());
  EXPECT_FALSE(vc.scheduleButton->selected());

  enterByPicker();
  EXPECT_TRUE(vc.scheduleButton->selected());
  EXPECT_EQ(scheduletest::placeholder(vc.textView), foundation::localized(QStringLiteral("set_schedule_message")));
  const chatschedule::Setting chosen = vc.scheduleSetting;

  type(QStringLiteral("see you"));
  key(Qt::Key_Return);
  const QUrl photo = testmediafiles::picture(dir, QStringLiteral("p.png"), "png", QSize(30, 20));
  const QUrl notes = testmediafiles::sparse(dir, QStringLiteral("notes.txt"), 10);
  vc.checkFileTypeAndSendURLs({photo, notes}, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return model.calls.size() == 3; }, 15000));
  imrowitems::RowSticker sticker;
  sticker.stickerSetID = 7;
  sticker.stickerID = QStringLiteral("s7-2");
  GroupIMViewController::later().sendSticker(vc, sticker, true);
  vc.composeBar()->onStickerButton();
  vc.composeBar()->stickerWindow().switchGIFVCUsingDelegate();
  ASSERT_TRUE(pages->gif.didTapGiphyKey);
  pages->gif.didTapGiphyKey(QStringLiteral("EmuLolDog02"));

  QStringList files = model.calls.mid(1, 2);
  files.sort();
  EXPECT_EQ(model.calls.value(0), QStringLiteral("text [see you] -"));
  EXPECT_EQ(files, (QStringList{QStringLiteral("file notes.txt notes.txt"), QStringLiteral("photo 30x20 gif 0")}));
  EXPECT_EQ(model.calls.mid(3), (QStringList{QStringLiteral("sticker {\"productId\":7,\"stickerId\":\"s7-2\"}"),
                                             QStringLiteral("gif EmuLolDog02")}));
  EXPECT_EQ(model.setting, chosen);
  ASSERT_TRUE(model.room.group);
  EXPECT_EQ(model.room.group->groupId, grouptest::kGroupId);
  EXPECT_FALSE(model.room.chat);
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_TRUE(testsupport::drain());
  EXPECT_EQ(groupRows(), 0);
}

TEST_F(GroupScheduleModeWiring, ASuccessLeavesTheModeAndAFailureKeepsIt) {
  GroupIMViewController& vc = shownInput();
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.headView->scheduleView()->isVisibleTo(&vc); }));
  EXPECT_EQ(vc.headView->scheduleLabel()->text(), QStringLiteral("3"));
  enterByPicker();
  type(QStringLiteral("retry me"));
  key(Qt::Key_Return);
  model.answer(23);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.alertWindowController() != nullptr; }));
  EXPECT_EQ(scheduletest::alertText(vc), foundation::localized(QStringLiteral("schedule_message_error_time")));
  EXPECT_TRUE(scheduling());
  EXPECT_EQ(vc.textView->toPlainText(), QStringLiteral("retry me"));
  ASSERT_TRUE(scheduletest::closeAlert(vc));

  // The confirmation is the group's sentence, naming the group.
  chatschedule::ModelCalls calls = chatschedule::modelCalls();
  calls.resultText = [](const BVScheduleSetting& setting, bool isGroup, const QString& roomName) {
    return setting.getSendResultString(isGroup, roomName);
  };
  chatschedule::setModelCalls(calls);
  ASSERT_TRUE(vc.scheduleSetting);
  const QString confirmation = vc.scheduleSetting->getSendResultString(true, vc.roomInfo()->searchKey());
  model.listCount = 1;
  key(Qt::Key_Return);
  model.answer(1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.alertWindowController() != nullptr; }));
  EXPECT_EQ(scheduletest::alertText(vc), confirmation);
  EXPECT_TRUE(confirmation.contains(vc.roomInfo()->searchKey())) << confirmation.toStdString();
  EXPECT_TRUE(scheduling());
  ASSERT_TRUE(scheduletest::closeAlert(vc));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !scheduling(); }));
  EXPECT_FALSE(vc.scheduleButton->selected());
  EXPECT_TRUE(vc.textView->toPlainText().isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.headView->scheduleLabel()->text() == QStringLiteral("1"); }));
  EXPECT_TRUE(sent.isEmpty());
}

TEST_F(GroupScheduleModeWiring, RendersInScheduleMode) {
  for (const char* language : {"en", "ja", "my"}) {
    SCOPED_TRACE(language);
    BundleEx::setLanguage(QString::fromLatin1(language));
    GroupIMViewController& vc = shownInput();
    enterByPicker();
    ASSERT_TRUE(testsupport::spinUntil([&] { return vc.headView->scheduleView()->isVisibleTo(&vc); }));
    testsupport::saveSnapshot(&vc, QStringLiteral("group-schedule-mode-%1").arg(QLatin1String(language)));
    view.reset();
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
