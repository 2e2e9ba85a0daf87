// Desktop notifications after a call. Both clients run on a session bus of the test's own, where a
// mock notification service records what it is asked to show. alice asks to be reminded of bob's
// newest text, calls bob and, once he has answered, hangs up with her call window's button; her
// call window goes and the focus moves to bob's client, where he sends her a text. alice's client,
// no longer in front, notifies the text, and then the reminder when the service's clock passes it.
#include <QFile>

#include "DesktopNotificationsTestSupport.h"
#include "SmokeCallFixture.h"
#include "SmokeReminderSteps.h"

namespace {

using desktopnotificationstest::PrivateBus;
using desktopnotificationstest::RecordedCall;

constexpr qint64 kMinute = 60 * 1000;
const QPoint kAlertOkFromBottomRight(-84, -32);

class SmokeCallNotify : public smoke::SmokeCallTest {
 protected:
  void SetUp() override {
    SmokeCallTest::SetUp();
    shiftFile = root + QStringLiteral("/service-clock-shift");
    testSettings.insert(QStringLiteral("DNMR_EMULATOR_SCHEDULE_SHIFT_FILE"), shiftFile);
  }

  // "Remind me" (the sixth entry's submenu) on bob's newest text in alice's open chat, with the
  // chooser's first delay (five minutes), confirmed.
  void remindAliceOfBobsNewestText(const QString& aliceMain) {
    ASSERT_TRUE(desktop.focus(aliceMain));
    const QImage inChat = settledShot(QStringLiteral("smoke-call-notify-chat.png"));
    const std::optional<int> newest = smoke::lowestPeerAvatar(inChat, desktop.geometry(aliceMain));
    ASSERT_TRUE(newest) << "no message of bob's in alice's chat";
    const QPoint text(desktop.geometry(aliceMain).left() + smoke::kChatPaneLeft + 120, *newest);
    ASSERT_FALSE(openMenuAt(alice, text).isEmpty());
    const QSet<QString> before = desktop.visibleWindows(alice.app);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(desktop.key(QStringLiteral("Down")));
    ASSERT_TRUE(desktop.key(QStringLiteral("Right")));
    settledShot();
    ASSERT_TRUE(desktop.key(QStringLiteral("Down")));
    settledShot();
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
    const QString chooser = newWindow(alice, before);
    ASSERT_FALSE(chooser.isEmpty()) << "\"Remind me\" opened no chooser";
    const QRect done = smoke::pixelsIn(settledShot(QStringLiteral("smoke-call-notify-chooser.png")),
                                       desktop.geometry(chooser), smoke::ownBubbleColour);
    ASSERT_FALSE(done.isEmpty()) << "no Done button in the chooser";
    const QSet<QString> withChooser = desktop.visibleWindows(alice.app);
    ASSERT_TRUE(desktop.click(done.center()));
    const QString confirmation = newWindow(alice, withChooser, 30000);
    ASSERT_FALSE(confirmation.isEmpty()) << "no confirmation of the reminder\n" << qPrintable(alice.output());
    settledShot();
    ASSERT_TRUE(desktop.click(desktop.geometry(confirmation).bottomRight() + kAlertOkFromBottomRight));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(chooser); }, 15000))
        << "the chooser stayed open after the reminder was set";
  }

  // The notifications alice's client asked for (those with her profile's icon).
  static QList<RecordedCall> alicesNotifications(PrivateBus& bus) {
    QList<RecordedCall> found;
    for (const RecordedCall& call : bus.calls(QStringLiteral("Notify")))
      if (call.args.value(2).toString() == QStringLiteral("com.dunmar.desktop")) found << call;
    return found;
  }

  QString shiftFile;
};

TEST_F(SmokeCallNotify, AfterAHangUpFromTheCallWindowATextAndAReminderNotify) {
  PrivateBus bus;
  ASSERT_TRUE(bus.isUp());
  ASSERT_TRUE(bus.startNotificationMock());
  testSettings.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());
  remindAliceOfBobsNewestText(aliceMain);
  ASSERT_FALSE(HasFatalFailure());

  // alice calls; bob answers.
  QString aliceCall, bobCall;
  aliceCallsBob(aliceMain, aliceCall, bobCall);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(desktop.focus(bobCall));
  const QImage ringing = settledShot(QStringLiteral("smoke-call-notify-ringing.png"));
  ASSERT_TRUE(press(bobCall, smoke::kFirst));
  const QRect answer = toolButton(bobCall, smoke::kFirst);
  ASSERT_TRUE(areaChanges(ringing, QRect(answer.center() - QPoint(10, 10), QSize(20, 20))))
      << "bob's answer bar stayed";

  // alice hangs up from her call window, which has the focus; it closes, and bob's client takes
  // the focus.
  const qsizetype before = alicesNotifications(bus).size();
  ASSERT_TRUE(press(aliceCall, smoke::kHangUp));
  ASSERT_TRUE(callWindowGone(alice)) << "alice's call window stayed";
  ASSERT_TRUE(callWindowGone(bob)) << "bob's call window stayed";
  ASSERT_TRUE(desktop.focus(bobMain));

  const QString text = QStringLiteral("Thanks for the call");
  typeAndSend(bobMain, text);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(testsupport::spinUntil([&] { return alicesNotifications(bus).size() > before; }, 60000))
      << "alice's client notified nothing of bob's text after the call\n"
      << qPrintable(alice.output());
  const QList<RecordedCall> afterText = alicesNotifications(bus);
  ASSERT_GT(afterText.size(), before);
  EXPECT_EQ(afterText.last().args.value(3).toString(), QStringLiteral("bob"));

  // The reminder, five minutes on: the service's clock moved past it fires it.
  ASSERT_TRUE(smoke::shiftServiceClock(shiftFile, 6 * kMinute));
  EXPECT_TRUE(testsupport::spinUntil([&] { return alicesNotifications(bus).size() > afterText.size(); }, 90000))
      << "the reminder raised no desktop notification\n"
      << qPrintable(emulatorLog()) << qPrintable(alice.output());
  screenshot(QStringLiteral("smoke-call-notify-fired.png"));
  const QList<RecordedCall> afterReminder = alicesNotifications(bus);
  ASSERT_GT(afterReminder.size(), afterText.size());
  EXPECT_EQ(afterReminder.last().args.value(3).toString(), QStringLiteral("bob"))
      << "the reminder's notification names bob's chat";

  quit(bob, bobMain);
  ASSERT_FALSE(HasFatalFailure());
  quit(alice, aliceMain);
}

}  // namespace
