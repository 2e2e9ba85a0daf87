// The one-to-one chat view's schedule mode as the application wires it: the clock button and the
// picker switch it, every send kind goes to the scheduling model with the chosen setting while it
// is on (nothing is published), and the model's answer is shown: a success leaves the mode and
// empties the input, a failure keeps both.
#include "../ui/chat/StickerWindowPages.h"
#include "../ui/im/FilesTestSupport.h"
#include "ScheduleModeTestSupport.h"
#include "app/ScheduleWiring.h"
#include "core/schedule/ScheduleTexts.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/IMHeadView.h"
#include "ui/im/IMViewFiles.h"
#include "ui/im/IMViewSchedule.h"

namespace {

using scheduletest::click;

class ScheduleModeWiring : public filestest::FilesTest {
 protected:
  void SetUp() override {
    filestest::FilesTest::SetUp();
    if (HasFatalFailure()) return;
    app::installScheduleMode();
    // The recording model in place of the real one.
    chatschedule::setModelCalls(model.modelCalls());
    pages = std::make_unique<stickerwindowtest::FakePages>(true);
  }
  void TearDown() override {
    pages.reset();
    chatschedule::setModelCalls({});
    BaseMessageViewController::setScheduleModelFactory({});
    IMViewController::setLater({});
    filestest::FilesTest::TearDown();
  }
  chatschedule::ChatScheduleMode& mode() { return imschedule::of(vc()); }
  // The clock button, then the picker confirmed at its default (10 minutes ahead, once).
  void enterByPicker() {
    mode().setClockForTesting(scheduletest::opening);
    click(vc().scheduleButton);
    DNMRDatePickViewController* picker = mode().datePickViewController();
    ASSERT_TRUE(picker);
    click(picker->confirmButton());
    ASSERT_TRUE(chatschedule::isOn(vc()));
  }
  // Sends the typed text with Return.
  void sendTyped(const QString& text) {
    type(text);
    key(Qt::Key_Return);
  }
  scheduletest::RecordingModel model;
  std::unique_ptr<stickerwindowtest::FakePages> pages;
};

TEST_F(ScheduleModeWiring, TheClockOpensThePickerWhoseConfirmSwitchesTheModeOnAndItsCancelDoesNot) {
  IMViewController& view = shownInput();
  ASSERT_TRUE(view.scheduleButton);
  mode().setClockForTesting(scheduletest::opening);

  click(view.scheduleButton);
  DNMRDatePickViewController* picker = mode().datePickViewController();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->showRepeatOption());
  EXPECT_EQ(picker->datePickFor(), 0);
  const QDateTime earliest = scheduletest::opening().addSecs(600);
  EXPECT_EQ(picker->minDate(), std::optional(earliest));
  EXPECT_EQ(picker->maxDate(), std::optional(earliest.addSecs(31536000)));
  ASSERT_TRUE(mode().datePickWindowController());
  EXPECT_TRUE(mode().datePickWindowController()->isVisible());
  EXPECT_EQ(mode().datePickWindowController()->windowModality(), Qt::ApplicationModal);

  click(picker->cancelButton());
  EXPECT_FALSE(mode().datePickViewController());
  EXPECT_FALSE(chatschedule::isOn(view));
  EXPECT_FALSE(view.scheduleButton->selected());
  EXPECT_EQ(scheduletest::placeholder(view.textView), foundation::localized(QStringLiteral("msg_type_message")));

  click(view.scheduleButton);
  picker = mode().datePickViewController();
  ASSERT_TRUE(picker);
  picker->setRepeatIndex(1);
  click(picker->confirmButton());
  EXPECT_TRUE(chatschedule::isOn(view));
  EXPECT_TRUE(view.scheduleButton->selected());
  EXPECT_EQ(scheduletest::placeholder(view.textView), foundation::localized(QStringLiteral("set_schedule_message")));
  ASSERT_TRUE(view.scheduleSetting);
  EXPECT_EQ(view.scheduleSetting->repeatType, 1);
  // The picker's default start, on the whole minute.
  const QDateTime start(earliest.date(), QTime(earliest.time().hour(), earliest.time().minute()));
  EXPECT_DOUBLE_EQ(view.scheduleSetting->selectedStartDate, start.toSecsSinceEpoch());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !mode().datePickWindowController(); }));

  // Pressed again: the mode goes off and no picker opens.
  click(view.scheduleButton);
  EXPECT_FALSE(chatschedule::isOn(view));
  EXPECT_FALSE(view.scheduleButton->selected());
  EXPECT_FALSE(mode().datePickViewController());
  EXPECT_TRUE(model.calls.isEmpty());

  // An open picker closes with the view's other windows, the mode untouched.
  click(view.scheduleButton);
  ASSERT_TRUE(mode().datePickWindowController());
  view.closeAllSubWindow();
  EXPECT_FALSE(mode().datePickViewController());
  EXPECT_FALSE(chatschedule::isOn(view));
}

TEST_F(ScheduleModeWiring, EverySendKindGoesToTheModelWithTheSettingAndNothingIsPublished) {
  IMViewController& view = shownInput();
  enterByPicker();
  const chatschedule::Setting chosen = view.scheduleSetting;
  const QString account = LoginManager::instance().loginAccountName();
  AccountPreferenceManager::instance().setCustomFontCount(0, account);

  // Spaces alone are scheduled as typed; a chosen size travels once and is reset.
  view.setCustomStyleFont(QFont(QStringLiteral("Sans"), 30));
  sendTyped(QStringLiteral("  "));
  view.composeBar()->setCustomStyleFont(std::nullopt);
  sendTyped(QStringLiteral(" later"));
  ASSERT_EQ(model.calls.size(), 2);
  EXPECT_EQ(model.calls[0], QStringLiteral("text [  ] {\"CUSTOM_STYLE_FONTSIZE\":30,\"parse_mode\":\"CUSTOM_STYLE\"}"));
  EXPECT_EQ(model.calls[1], QStringLiteral("text [   later] -"));
  EXPECT_FALSE(view.customStyleFont());
  EXPECT_EQ(AccountPreferenceManager::instance().getCustomFontCountByAccountName(account), 1);
  EXPECT_EQ(model.setting, chosen);
  EXPECT_EQ(model.room.chat, view.roomInfo);
  EXPECT_FALSE(model.room.group);
  // The input keeps the text until the model accepts it.
  EXPECT_EQ(view.inputText(), QStringLiteral("   later"));

  // Files, pictures with a GIF's data and videos, each one scheduled message.
  model.calls.clear();
  const QUrl clip = video(2);
  const QUrl photo = picture(QStringLiteral("p.png"), "png", QSize(30, 20));
  const QUrl gifUrl = gif(QStringLiteral("g.gif"));
  const QUrl notes = sparse(QStringLiteral("notes.txt"), 10);
  view.files().checkFileTypeAndSendURLs({clip, photo, gifUrl, notes}, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return model.calls.size() == 4; }, 15000))
      << model.calls.join('\n').toStdString();
  model.calls.sort();
  QFile gifFile(gifUrl.toLocalFile());
  ASSERT_TRUE(gifFile.open(QIODevice::ReadOnly));
  const QImage gifImage(gifUrl.toLocalFile());
  EXPECT_EQ(model.calls,
            (QStringList{
                QStringLiteral("file notes.txt notes.txt"),
                QStringLiteral("photo %1x%2 gif %3").arg(gifImage.width()).arg(gifImage.height()).arg(gifFile.size()),
                QStringLiteral("photo 30x20 gif 0"), QStringLiteral("video %1").arg(clip.fileName())}));

  // A sticker from the picker and a GIF from the GIF page.
  model.calls.clear();
  imrowitems::RowSticker sticker;
  sticker.stickerSetID = 7;
  sticker.stickerID = QStringLiteral("s7-2");
  IMViewController::inputServices().sendSticker(view, sticker, true);
  view.composeBar()->onStickerButton();
  view.composeBar()->stickerWindow().switchGIFVCUsingDelegate();
  ASSERT_TRUE(pages->gif.didTapGiphyKey);
  pages->gif.didTapGiphyKey(QStringLiteral("EmuLolCat01"));
  EXPECT_EQ(model.calls, (QStringList{QStringLiteral("sticker {\"productId\":7,\"stickerId\":\"s7-2\"}"),
                                      QStringLiteral("gif EmuLolCat01")}));
  EXPECT_EQ(model.setting, chosen);
  // Neither the fixture's own sticker sender nor the sending manager saw any of it.
  EXPECT_FALSE(calls.join('\n').contains(QStringLiteral("sendSticker"))) << calls.join('\n').toStdString();
  EXPECT_FALSE(calls.join('\n').contains(QStringLiteral("media"))) << calls.join('\n').toStdString();
  EXPECT_TRUE(storedPayloads().isEmpty());

  // Out of the mode the sticker goes the normal way again.
  click(view.scheduleButton);
  IMViewController::inputServices().sendSticker(view, sticker, true);
  EXPECT_TRUE(calls.contains(QStringLiteral("sendSticker s7-2 1")));
  EXPECT_EQ(model.calls.size(), 2);
}

TEST_F(ScheduleModeWiring, ASuccessLeavesTheModeAndReloadsTheCountAFailureKeepsModeAndText) {
  IMViewController& view = shownInput();
  ASSERT_TRUE(view.headView);
  // At load the count was read: three scheduled messages.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.headView->scheduleView()->isVisibleTo(&view); }));
  EXPECT_EQ(view.headView->scheduleLabel()->text(), QStringLiteral("3"));
  EXPECT_EQ(model.listLoads, 1);

  enterByPicker();
  struct Case {
    int code;
    QString alert;
  };
  const QString unknown = foundation::localized(QStringLiteral("msg_unknown_error"));
  for (const Case& c : {Case{22, foundation::localized(QStringLiteral("schedule_message_error_time"))},
                        Case{23, foundation::localized(QStringLiteral("schedule_message_error_time"))},
                        Case{500, foundation::localized(QStringLiteral("msg_timeout"))},
                        Case{501, foundation::localized(QStringLiteral("msg_no_network"))},
                        Case{0, unknown + QStringLiteral(" 0")}, Case{30, unknown + QStringLiteral(" 30")}}) {
    SCOPED_TRACE(c.code);
    if (view.inputText().isEmpty()) type(QStringLiteral("retry me"));
    key(Qt::Key_Return);
    model.answer(c.code);
    ASSERT_TRUE(testsupport::spinUntil([&] { return view.alertWindowController() != nullptr; }));
    EXPECT_EQ(scheduletest::alertText(view), c.alert);
    EXPECT_TRUE(chatschedule::isOn(view));
    EXPECT_EQ(view.inputText(), QStringLiteral("retry me"));
    ASSERT_TRUE(scheduletest::closeAlert(view));
  }

  // Accepted: the confirmation, the input emptied, the mode off, the count read again.
  model.listCount = 4;
  key(Qt::Key_Return);
  model.answer(1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.alertWindowController() != nullptr; }));
  const BVScheduleSetting& s = *view.scheduleSetting;
  const QString confirmation =
      *scheduletexts::sendTimeText(s.repeatType, QDateTime::fromSecsSinceEpoch(qint64(s.selectedStartDate)),
                                   std::nullopt, QDateTime::currentDateTime());
  EXPECT_EQ(scheduletest::alertText(view), confirmation);
  // The chat moves on once the confirmation is dismissed.
  EXPECT_FALSE(view.inputText().isEmpty());
  EXPECT_TRUE(chatschedule::isOn(view));
  EXPECT_EQ(model.listResets, 0);
  ASSERT_TRUE(scheduletest::closeAlert(view));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !chatschedule::isOn(view); }));
  EXPECT_TRUE(view.inputText().isEmpty());
  EXPECT_FALSE(view.scheduleButton->selected());
  EXPECT_EQ(model.listResets, 1);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view.headView->scheduleLabel()->text() == QStringLiteral("4"); }));

  // Out of the mode a text is published, not scheduled.
  const int scheduled = model.calls.size();
  sendTyped(QStringLiteral("now"));
  EXPECT_EQ(model.calls.size(), scheduled);
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedTexts().contains(QStringLiteral("now")); }));
}

TEST_F(ScheduleModeWiring, EnteringTheModeEndsTheChatsBurnTimeAndStoresItWithItsNotice) {
  inDB([&](database::Connection& db) {
    db.executeUpdate(QStringLiteral("UPDATE Contact SET burn_msg_switch = 1, read_to_delete_second = 30 WHERE id = ?"),
                     {peerId});
  });
  IMViewController& view = shownInput();
  ASSERT_EQ(view.peerContact()->readToDeleteTime, std::optional<qint64>(30));
  ASSERT_TRUE(view.burnUnreadButton);
  EXPECT_TRUE(view.burnUnreadButton->selected());
  const int rowsBefore = storedPayloads().size();

  enterByPicker();
  EXPECT_FALSE(view.burnMode);
  EXPECT_FALSE(view.burnUnreadButton->selected());
  EXPECT_EQ(view.peerContact()->readToDeleteTime, std::optional<qint64>(0));
  EXPECT_FALSE(view.peerContact()->burnMsgSwitch);
  const auto stored = [&] {
    qint64 seconds = -1;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT read_to_delete_second FROM Contact WHERE id = ?"), {peerId});
      if (rs.next()) seconds = rs.longLongIntForColumn(QStringLiteral("read_to_delete_second"));
      rs.close();
    });
    return seconds;
  };
  ASSERT_TRUE(testsupport::spinUntil([&] { return stored() == 0; }));
  // The notice row of the change.
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedPayloads().size() == rowsBefore + 1; }));

  // Burn mode going on again ends schedule mode.
  view.selectedBurnTime = 10;
  IMViewController::later().setBurnMode(view, true);
  EXPECT_FALSE(chatschedule::isOn(view));
  EXPECT_FALSE(view.scheduleButton->selected());
  EXPECT_TRUE(view.burnUnreadButton->selected());
  ASSERT_TRUE(testsupport::spinUntil([&] { return stored() == 10; }));
}

TEST_F(ScheduleModeWiring, RendersInScheduleMode) {
  for (const char* language : {"en", "ja", "my"}) {
    SCOPED_TRACE(language);
    BundleEx::setLanguage(QString::fromLatin1(language));
    IMViewController& view = shownInput();
    enterByPicker();
    ASSERT_TRUE(testsupport::spinUntil([&] { return view.headView->scheduleView()->isVisibleTo(&view); }));
    EXPECT_EQ(scheduletest::placeholder(view.textView), foundation::localized(QStringLiteral("set_schedule_message")));
    testsupport::saveSnapshot(window.get(), QStringLiteral("im-schedule-mode-%1").arg(QLatin1String(language)));
    window.reset();
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
