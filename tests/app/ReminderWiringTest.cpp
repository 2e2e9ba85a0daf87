// Reminders on a message of the one-to-one chat view as the application wires them, against the
// service emulator: the menu's entries open the chooser, its Done creates the reminder under the
// peer's topic with the chosen interval and count, the service's answer is shown (the chooser
// closes only on success), a message without a global id sends nothing, and the custom time is
// refused below five minutes.
#include "../ui/im/InputTestSupport.h"
#include "OpenAlerts.h"
#include "ServiceEmulator.h"
#include "app/ReminderWiring.h"
#include "core/api/DomainConfig.h"
#include "core/foundation/BundleEx.h"
#include "core/schedule/ScheduleTexts.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/chat/BaseMessageReminders.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/reminders/ReminderSelectionViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// The signed-in account's id; the peer is registered with the next one, 5152.
constexpr qint64 kUserId = 5151;
// Registered with the emulator and also stored in the account's preferences, so both sides hold
// the same value.
const QString kToken = QStringLiteral("reminder-token");
// 10:00 local time on a fixed day: the network clock of these tests.
const double kNow = QDateTime(QDate(2026, 6, 1), QTime(10, 0)).toSecsSinceEpoch();

// Signs an account in against a fresh emulator for each test, with the network clock held at kNow
// so that intervals and texts can be compared exactly. The tests call the menu hooks directly,
// click in the chooser, then read the alert and the last request the emulator received.
class ReminderWiring : public inputtest::InputTest {
 protected:
  void SetUp() override {
    inputtest::InputTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so it has to be checked
    // here before building on its state.
    if (HasFatalFailure()) return;
    emulator = std::make_unique<testsupport::ServiceEmulator>();
    ASSERT_TRUE(emulator->isRunning()) << emulator->problem().toStdString();
    api::DomainConfig::instance().updateWebDomain();
    emulator->addAccount(accountName, kToken, kUserId);
    emulator->addAccount(QStringLiteral("peer"), QStringLiteral("peer-token"), kUserId + 1);
    AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
    prefs.setAccountKeyChainPassword(kToken, QString::fromLatin1(AccountPreferenceManager::kToken), accountName);
    prefs.setAccountID(kUserId, accountName);
    chatreminders::setClockForTesting([] { return kNow; });
    app::installReminderServices();
  }
  void TearDown() override {
    // Work still queued runs first, while the emulator, the fixed clock and the hooks it may use
    // are in place. The hooks are then emptied so that the next test starts without them.
    testsupport::drain();
    chatreminders::setClockForTesting({});
    ChatMessageMenu::setLater({});
    GroupIMViewController::setLater({});
    emulator.reset();
    inputtest::InputTest::TearDown();
  }
  // A delivered message's row (a global id unless `globalId` is none).
  static immenu::MenuModel subject(std::optional<qint64> globalId) {
    // Only the type, the global id and the sender are filled in. Passing std::nullopt gives the
    // row of a message that the service has not numbered.
    auto chat = std::make_shared<Chat>();
    chat->messageType = 0;
    chat->global_id = globalId;
    auto row = std::make_shared<IMMessageUIModel>(QStringLiteral("peer"), QString(), kNow);
    row->tag = chat;
    return immenu::MenuModel{row, nullptr};
  }
  ReminderSelectionViewController* chooser() { return vc().reminderSelectionVC; }
  // The window pointer is tested first, so a chooser that was never opened, or whose window
  // pointer has been cleared, counts as not shown.
  bool chooserShown() { return vc().reminderSelectionWC && vc().reminderSelectionWC->isVisible(); }
  QJsonObject lastReminder() { return emulator->lastRequest(QStringLiteral("/message/reminder/")); }
  // The alert that the answer shows, then closed.
  QString answered() {
    // Without an alert in 20 seconds the result is a null string, which fails the caller's
    // comparison. After answering, the wait for the alert to go keeps a second call from reading
    // the same alert again.
    if (!testsupport::spinUntil([&] { return vc().alertWindowController() != nullptr; }, 20000)) return {};
    const QString shown = testsupport::confirmText(&vc());
    testsupport::answerConfirm(&vc(), 0);
    testsupport::spinUntil([&] { return vc().alertWindowController() == nullptr; });
    return shown;
  }
  // The JSON expected by the service: `every` is in milliseconds, `limit` is the number of times,
  // and `self` is 1 for a reminder to the user and 0 for one to the peer. The message id travels
  // as a string although the row holds the number 8101.
  static QJsonObject body(qint64 every, qint64 limit, int self) {
    return {{"topic", "user/peer/MessageBox"},
            {"messageId", "8101"},
            {"every", every},
            {"limit", limit},
            {"self", self},
            {"version", 2}};
  }
  std::unique_ptr<testsupport::ServiceEmulator> emulator;
};

TEST_F(ReminderWiring, RemindMeInFifteenMinutesIsCreatedForTheUserAndItsTimeConfirmed) {
  shownInput();
  ChatMessageMenu::later().remindMe(vc(), subject(8101));
  ASSERT_TRUE(chooser());
  EXPECT_TRUE(chooserShown());
  EXPECT_EQ(chooser()->type(), ReminderSelectionViewController::kRemindMe);
  EXPECT_EQ(vc().reminderSelectionWC->titleStr(), foundation::localized(QStringLiteral("Remind me")));
  // Index 1 is the fifteen-minute choice: 15 * 60 = 900 seconds, hence 10:15 in the text and
  // 900000 in the request, with a limit of 1.
  chooser()->setRemindMeIndex(1);
  EXPECT_FALSE(
      testsupport::saveSnapshot(vc().reminderSelectionWC, QStringLiteral("reminder_chooser_window_en")).isNull());
  chooser()->doneBtn()->click();

  const QDateTime present = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(kNow));
  const QString expected =
      foundation::localized(QStringLiteral("reminder_note_desc"))
          .replace(QStringLiteral("%@"), scheduletexts::relativeDateTime(present.addSecs(900), present));
  EXPECT_EQ(answered(), expected);
  // The expected text comes from the same helper the application may use, so the literal time is
  // checked too; otherwise a wrong helper could agree with itself.
  EXPECT_TRUE(expected.contains(QStringLiteral("10:15"))) << expected.toStdString();
  EXPECT_EQ(lastReminder().value("rawPath").toString(), QStringLiteral("/message/reminder/") + accountName);
  EXPECT_EQ(lastReminder().value("json").toObject(), body(900000, 1, 1));
  EXPECT_FALSE(chooserShown());
  // The service keeps it for the user.
  EXPECT_EQ(emulator->requests(QStringLiteral("/message/reminder/")).size(), 1);
}

TEST_F(ReminderWiring, RemindOthersForTwoHoursEveryTenMinutesSendsTwelveTimesForThePeer) {
  shownInput();
  ChatMessageMenu::later().remindOthers(vc(), subject(8101));
  ASSERT_TRUE(chooser());
  EXPECT_EQ(chooser()->type(), ReminderSelectionViewController::kRemindOthers);
  EXPECT_EQ(vc().reminderSelectionWC->titleStr(), foundation::localized(QStringLiteral("Remind others")));
  // Index 2 is two hours here and ten minutes on the next line. 120 / 10 gives the limit of 12,
  // and ten minutes are 600000 milliseconds in `every`.
  chooser()->setDurationIndex(2);
  chooser()->setFrequencyIndex(2);
  EXPECT_FALSE(testsupport::saveSnapshot(vc().reminderSelectionWC, QStringLiteral("reminder_chooser_others_window_en"))
                   .isNull());
  chooser()->doneBtn()->click();
  EXPECT_EQ(answered(), foundation::localized(QStringLiteral("The message you set will be notified every %@ minutes."))
                            .replace(QStringLiteral("%@"), QStringLiteral("10")));
  EXPECT_EQ(lastReminder().value("json").toObject(), body(600000, 12, 0));
  EXPECT_FALSE(chooserShown());
}

TEST_F(ReminderWiring, ARefusalOrAnUnknownStatusIsShownAndTheChooserStaysOpen) {
  shownInput();
  ChatMessageMenu::later().remindOthers(vc(), subject(8101));
  ASSERT_TRUE(chooser());
  const QString path = QStringLiteral("/message/reminder/") + accountName;
  // Replaces the emulator's normal answer for this account's reminder path, so the request still
  // arrives and is recorded but comes back with a status other than success.
  emulator->respond({{"prefix", path}, {"json", QJsonObject{{"status", 31}}}});
  chooser()->doneBtn()->click();
  EXPECT_EQ(answered(), foundation::localized(QStringLiteral("Only group admin and creator have permissions")));
  EXPECT_TRUE(chooserShown());

  // A text of the service's own is not shown: the status is.
  emulator->respond({{"prefix", path}, {"json", QJsonObject{{"status", 7}, {"message", "full"}}}});
  // Clicking the same chooser again shows that a refusal leaves it usable. Each click sends its
  // own request, which is why two are counted at the end.
  chooser()->doneBtn()->click();
  EXPECT_EQ(answered(), foundation::localized(QStringLiteral("msg_unknown_error")) + QStringLiteral(" (7)"));
  EXPECT_TRUE(chooserShown());
  EXPECT_EQ(emulator->requests(QStringLiteral("/message/reminder/")).size(), 2);
}

TEST_F(ReminderWiring, AMessageWithoutAGlobalIdSendsNothingAndShowsNothing) {
  shownInput();
  ChatMessageMenu::later().remindMe(vc(), subject(std::nullopt));
  ASSERT_TRUE(chooser());
  chooser()->doneBtn()->click();
  // Anything the click may have queued gets its turn before the test checks that no request and no
  // alert came of it.
  testsupport::drain();
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/reminder/")).isEmpty());
  EXPECT_EQ(vc().alertWindowController(), nullptr);
  EXPECT_TRUE(chooserShown());
}

TEST_F(ReminderWiring, TheCustomTimeOpensWithinThirtyDaysAndIsRefusedBelowFiveMinutes) {
  shownInput();
  ChatMessageMenu::later().remindMe(vc(), subject(8101));
  ASSERT_TRUE(chooser());
  chooser()->onRemindMeSelectionBtn();
  ASSERT_TRUE(chooser()->openMenu());
  // The custom time is the last entry of the menu. Choosing it hides the chooser and hands over to
  // a date picker in its own modal window.
  chooser()->openMenu()->actions().last()->trigger();
  EXPECT_FALSE(chooserShown());
  DNMRDatePickViewController* picker = vc().reminderMeCustomVC;
  ASSERT_TRUE(picker);
  ASSERT_TRUE(vc().reminderMeCustomWC);
  EXPECT_TRUE(vc().reminderMeCustomWC->isVisible());
  EXPECT_EQ(vc().reminderMeCustomWC->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(vc().reminderMeCustomWC->titleStr(), foundation::localized(QStringLiteral("Remind me")));
  EXPECT_EQ(picker->datePickFor(), 1);
  EXPECT_FALSE(picker->showRepeatOption());
  const QDateTime present = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(kNow));
  // The limits are offsets from the fixed clock: 300 seconds is five minutes, and 2592000 is 30 *
  // 86400, or thirty days.
  EXPECT_EQ(picker->minDate(), std::optional(present.addSecs(300)));
  EXPECT_EQ(picker->maxDate(), std::optional(present.addSecs(2592000)));

  auto at = [](double seconds) {
    auto setting = std::make_shared<BVScheduleSetting>();
    setting->selectedStartDate = seconds;
    return setting;
  };
  // The signal is emitted directly, which delivers a time the picker's own minimum excludes: 240
  // seconds is four minutes. The wiring has to refuse it by itself, keep the same picker and send
  // nothing.
  Q_EMIT picker->datePickViewControllerOnConfirmButton(picker, nullptr, at(kNow + 240), false);
  EXPECT_EQ(answered(), foundation::localized(QStringLiteral("The reminding time cannot be before the current time")));
  EXPECT_EQ(vc().reminderMeCustomVC, picker);
  testsupport::drain();
  EXPECT_TRUE(emulator->requests(QStringLiteral("/message/reminder/")).isEmpty());

  // Just over the limit, so it is accepted. The half second survives into the request, as 300.5 *
  // 1000 = 300500 milliseconds, sent once and for the user; the picker's window then goes away.
  Q_EMIT picker->datePickViewControllerOnConfirmButton(picker, nullptr, at(kNow + 300.5), false);
  ASSERT_FALSE(answered().isEmpty());
  EXPECT_EQ(lastReminder().value("json").toObject(), body(300500, 1, 1));
  EXPECT_FALSE(vc().reminderMeCustomWC);
}

TEST_F(ReminderWiring, ClosingTheViewsWindowsClosesTheChooser) {
  shownInput();
  ChatMessageMenu::later().remindMe(vc(), subject(8101));
  ASSERT_TRUE(chooserShown());
  // The chooser has a window of its own, so the view's closing of its sub-windows has to reach it
  // as well.
  vc().closeAllSubWindow();
  EXPECT_FALSE(chooserShown());
  // A cancelled chooser closes too; a new opening makes a new one.
  ChatMessageMenu::later().remindMe(vc(), subject(8101));
  ASSERT_TRUE(chooserShown());
  chooser()->cancelBtn()->click();
  EXPECT_FALSE(chooserShown());
}

// The confirmation's time drops the part of a second; the minutes text is whole minutes.
TEST(ReminderTexts, TheAcceptedTextNamesTheWholeSecondsAfterNowOrTheMinutes) {
  const QDateTime present = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(kNow));
  const QString note = foundation::localized(QStringLiteral("reminder_note_desc"));
  // The first argument selects the text: 0 names the moment of the reminder, 1 names the interval
  // in minutes, and another value such as 2 gives an empty text. Here 90500 milliseconds become 90
  // seconds after kNow.
  EXPECT_EQ(chatreminders::acceptedText(0, 90500, kNow),
            QString(note).replace(QStringLiteral("%@"), scheduletexts::relativeDateTime(present.addSecs(90), present)));
  // A day later: the day's word changes with it.
  EXPECT_EQ(
      chatreminders::acceptedText(0, 86400000, kNow),
      QString(note).replace(QStringLiteral("%@"), scheduletexts::relativeDateTime(present.addSecs(86400), present)));
  // Both moments fall at 10:00, so the texts can differ only through the word for the day.
  EXPECT_NE(chatreminders::acceptedText(0, 86400000, kNow), chatreminders::acceptedText(0, 0, kNow));
  // 900000 / 60000 = 15 takes the plural and 60000 / 60000 = 1 the singular.
  EXPECT_EQ(chatreminders::acceptedText(1, 900000, kNow), "The message you set will be notified every 15 minutes.");
  EXPECT_EQ(chatreminders::acceptedText(1, 60000, kNow), "The message you set will be notified every 1 minute.");
  EXPECT_TRUE(chatreminders::acceptedText(2, 900000, kNow).isEmpty());
}

// The topic and the key by the kind of peer.
TEST(ReminderTopics, ABotKeepsItsAtAndTheHideoutDropsItsPrefix) {
  struct Case {
    const char* account;
    const char* topic;
    const char* key;
  };
  // An ordinary account gets a user topic and a reminder key. The other two kinds have a topic but
  // an empty key, and "#secretbase_alice" is addressed as "alice" with a different last part.
  const Case cases[] = {
      {"bob", "user/bob/MessageBox", "user/bob/reminder"},
      {"@helper", "bot/@helper/MessageBox", ""},
      {"#secretbase_alice", "user/alice/SecretBase", ""},
  };
  for (const Case& c : cases) {
    IMViewController vc;
    vc.roomInfo = std::make_shared<ChatRoom>();
    vc.roomInfo->ownContact = std::make_shared<Contact>();
    vc.roomInfo->ownContact->accountName = QString::fromLatin1(c.account);
    EXPECT_EQ(vc.reminderTopic(), QString::fromLatin1(c.topic)) << c.account;
    EXPECT_EQ(vc.getReminderKey(), QString::fromLatin1(c.key)) << c.account;
  }
  // With no room set there is no peer to name, and the topic is empty.
  IMViewController none;
  EXPECT_TRUE(none.reminderTopic().isEmpty());
}

}  // namespace
