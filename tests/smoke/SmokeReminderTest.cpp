// Reminders in the real program. alice's two computers run on a session bus of the test's own,
// where a mock notification service records what it is asked to show. On her first computer she
// right-clicks bob's newest text, chooses "Remind me" and keeps the chooser's first delay; the
// confirmation says when. With her second computer's window in front, the emulator's clock moved
// past that time fires the reminder: the first computer shows it as a desktop notification, the
// second lists it (its bell changes and its notification list holds the entry), and invoking the
// notification brings bob's chat back on the first. The Me window lists the reminder on today's page; deleting it there
// empties the day.
#include <QFile>

#include "DesktopNotificationsTestSupport.h"
#include "SmokeFixture.h"
#include "SmokeReminderSteps.h"

namespace {

using desktopnotificationstest::PrivateBus;

constexpr qint64 kMinute = 60 * 1000;
// The notification list's bell, from the main window's top left corner.
const QPoint kBell(372, 58);
// The notification list's first row, below its title bar, from the window's top edge.
constexpr int kListFirstRowTop = 32;
constexpr int kListRowHeight = 78;
const QPoint kListCloseButton(14, 14);
// The tab bar's Me button, from the main window's top left corner.
const QPoint kMeButton(36, 641);
const QPoint kAlertOkFromBottomRight(-84, -32);
// The first reminder entry of the Me window's first room card, from its top left corner.
const QPoint kFirstEntry(250, 520);

class SmokeReminder : public smoke::SmokeTest {
 protected:
  void SetUp() override {
    SmokeTest::SetUp();
    shiftFile = root + QStringLiteral("/service-clock-shift");
    testSettings.insert(QStringLiteral("DNMR_EMULATOR_SCHEDULE_SHIFT_FILE"), shiftFile);
  }

  // The bounds of the pixels of `area` that differ between the two photographs.
  static QRect changedIn(const QImage& before, const QImage& after, const QRect& area) {
    QRect changed;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed;
  }

  QString shiftFile;
};

TEST_F(SmokeReminder, ARemindMeFiresOnBothComputersOpensItsChatAndIsDeletedFromTheMeWindow) {
  PrivateBus bus;
  ASSERT_TRUE(bus.isUp());
  ASSERT_TRUE(bus.startNotificationMock());
  testSettings.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString aliceMain = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(aliceMain.isEmpty());
  ASSERT_EQ(settledUnreadCount(alice, QStringLiteral("alice")), smoke::demoHistoryUnread(QStringLiteral("alice")));
  // alice's second computer: its own profile, signed in to her account.
  start(bob, {QStringLiteral("--profile"), QStringLiteral("alice-second")});
  ASSERT_FALSE(HasFatalFailure());
  const QString secondMain = signedInClient(bob, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(secondMain.isEmpty());
  openChat(alice, QStringLiteral("alice"), aliceMain);
  ASSERT_FALSE(HasFatalFailure());

  // bob's newest text, "10 am at the jetty?", beside his lowest avatar; its menu's sixth entry,
  // "Reminder", holds "Remind others" and "Remind me".
  const QImage inChat = settledShot(QStringLiteral("smoke-reminder-chat.png"));
  const std::optional<int> newest = smoke::lowestPeerAvatar(inChat, desktop.geometry(aliceMain));
  ASSERT_TRUE(newest) << "no message of bob's in alice's chat";
  const QPoint text(desktop.geometry(aliceMain).left() + smoke::kChatPaneLeft + 120, *newest);
  ASSERT_FALSE(openMenuAt(alice, text).isEmpty());
  screenshot(QStringLiteral("smoke-reminder-menu.png"));
  const QSet<QString> before = desktop.visibleWindows(alice.app);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(desktop.key(QStringLiteral("Down")));
  ASSERT_TRUE(desktop.key(QStringLiteral("Right")));
  settledShot(QStringLiteral("smoke-reminder-submenu.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("Down")));
  settledShot(QStringLiteral("smoke-reminder-remind-me.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  const QString chooser = newWindow(alice, before);
  ASSERT_FALSE(chooser.isEmpty()) << "\"Remind me\" opened no chooser";
  const QImage choosing = settledShot(QStringLiteral("smoke-reminder-chooser.png"));
  // Done is the gradient button of the chooser's bar.
  const QRect done = smoke::pixelsIn(choosing, desktop.geometry(chooser), smoke::ownBubbleColour);
  ASSERT_FALSE(done.isEmpty()) << "no Done button in the chooser";
  const QSet<QString> withChooser = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(done.center()));
  const QString confirmation = newWindow(alice, withChooser, 30000);
  ASSERT_FALSE(confirmation.isEmpty()) << "no confirmation of the reminder\n" << qPrintable(alice.output());
  settledShot(QStringLiteral("smoke-reminder-confirmation.png"));
  ASSERT_TRUE(desktop.click(desktop.geometry(confirmation).bottomRight() + kAlertOkFromBottomRight));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(chooser); }, 15000))
      << "the chooser stayed open after the reminder was set";

  // alice looks at the demo group meanwhile: the notification's action must bring bob's chat back.
  ASSERT_TRUE(clickDemoGroup(aliceMain, QStringLiteral("alice")));
  settledShot(QStringLiteral("smoke-reminder-group.png"));

  // The first delay is five minutes. With her second computer's window in front, the service's
  // clock moved past it fires the reminder: the first computer, in the background, shows it as a
  // desktop notification (with previews hidden, a fresh profile's choice); the second holds no
  // copy of the history from before it signed in, so it lists the reminder without one. Each
  // computer's notifications carry its own profile's icon.
  ASSERT_TRUE(desktop.focus(secondMain));
  const QRect bell(desktop.geometry(secondMain).topLeft() + kBell - QPoint(16, 16), QSize(32, 32));
  const QImage unbelled = settledShot(QStringLiteral("smoke-reminder-second.png"));
  const auto firstComputers = [&] {
    QList<std::pair<uint, desktopnotificationstest::RecordedCall>> found;
    uint id = 0;
    for (const auto& call : bus.calls(QStringLiteral("Notify"))) {
      // The mock numbers its new notifications from 1 in the order they came; one that replaces
      // another keeps that one's number.
      const uint replaced = call.args.value(1).toUInt();
      const uint number = replaced != 0 ? replaced : ++id;
      if (call.args.value(2).toString() == QStringLiteral("com.dunmar.desktop")) found.append({number, call});
    }
    return found;
  };
  ASSERT_TRUE(firstComputers().isEmpty()) << "the first computer notified while it was in front";
  ASSERT_TRUE(smoke::shiftServiceClock(shiftFile, 6 * kMinute));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !firstComputers().isEmpty(); }, 90000))
      << "the reminder raised no desktop notification\n"
      << qPrintable(emulatorLog()) << qPrintable(alice.output());
  changedShot(unbelled, bell, QStringLiteral("smoke-reminder-second-listed.png"));
  // The bell opens the notification list, whose first row is the reminder's entry: its dark
  // text stands where an empty list shows nothing.
  {
    const QSet<QString> beforeList = desktop.visibleWindows(bob.app);
    ASSERT_TRUE(desktop.click(bell.center()));
    const QString list = newWindow(bob, beforeList);
    ASSERT_FALSE(list.isEmpty()) << "the bell opened no notification list";
    const QRect frame = desktop.geometry(list);
    const QRect firstRow(frame.left() + 60, frame.top() + kListFirstRowTop, frame.width() - 120, kListRowHeight);
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          const QImage shot = screenshot(QStringLiteral("smoke-reminder-second-list.png"));
          return !smoke::pixelsIn(shot, firstRow, [](QRgb pixel) {
                    return qRed(pixel) < 80 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
                  }).isEmpty();
        },
        30000))
        << "the fired reminder made no entry in the notification list";
    // Its close button, so that the list covers nothing of the first computer's window.
    ASSERT_TRUE(desktop.click(frame.topLeft() + kListCloseButton));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(bob.app).contains(list); }, 15000))
        << "the notification list stayed open";
  }
  const auto fired = firstComputers();
  ASSERT_EQ(fired.size(), 1) << "one reminder, one notification";
  EXPECT_EQ(fired.first().second.args.value(4).toString(), QStringLiteral("You have a new message"));
  EXPECT_EQ(fired.first().second.args.value(3).toString(), QStringLiteral("bob"))
      << "the notification names bob's chat";
  screenshot(QStringLiteral("smoke-reminder-fired.png"));

  // Invoking it brings bob's chat back on the first computer.
  bus.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                 {fired.first().first, QStringLiteral("default")});

  // The chat header says whose chat the first computer shows: bob's again, as before the group's
  // (the test's display has no window manager to bring the window forward: the test does).
  const QRect header(desktop.geometry(aliceMain).topLeft() + QPoint(smoke::kChatPaneLeft, 25),
                     QSize(desktop.geometry(aliceMain).width() - smoke::kChatPaneLeft, 60));
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return desktop.focus(aliceMain) &&
               alikeButCaret(inChat.copy(header), screenshot(QStringLiteral("smoke-reminder-opened.png")).copy(header));
      },
      15000))
      << "the notification's action did not open bob's chat";
  ASSERT_TRUE(desktop.focus(aliceMain));

  // The Me window's reminder page lists today's reminder in bob's row.
  const QSet<QString> beforeMe = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(desktop.geometry(aliceMain).topLeft() + kMeButton));
  const QString me = newWindow(alice, beforeMe);
  ASSERT_FALSE(me.isEmpty()) << "the Me button opened no window";
  EXPECT_TRUE(desktop.title(me).startsWith(QStringLiteral("Me"))) << qPrintable(desktop.title(me));
  const QImage listed = settledShot(QStringLiteral("smoke-reminder-me.png"));

  // Hovering the entry shows its more button; its menu's second entry deletes, after a Yes.
  const QRect meFrame = desktop.geometry(me);
  ASSERT_TRUE(desktop.pointTo(meFrame.topLeft() + kFirstEntry));
  const QImage hovered = changedShot(listed, meFrame, QStringLiteral("smoke-reminder-me-hover.png"));
  const QRect more = changedIn(listed, hovered, meFrame);
  ASSERT_FALSE(more.isEmpty()) << "hovering the reminder showed no more button";
  const QString menu = [&] {
    const QSet<QString> shown = desktop.visibleWindows(alice.app);
    EXPECT_TRUE(desktop.click(more.center()));
    return newWindow(alice, shown, 10000);
  }();
  ASSERT_FALSE(menu.isEmpty()) << "the more button opened no menu";
  settledShot(QStringLiteral("smoke-reminder-me-menu.png"));
  const QSet<QString> beforeQuestion = desktop.visibleWindows(alice.app);
  choose(2);
  ASSERT_FALSE(HasFatalFailure());
  const QString question = newWindow(alice, beforeQuestion);
  ASSERT_FALSE(question.isEmpty()) << "deleting asked nothing";
  const QImage asking = settledShot(QStringLiteral("smoke-reminder-me-question.png"));
  const QRect yes = smoke::pixelsIn(asking, desktop.geometry(question), smoke::ownBubbleColour);
  ASSERT_FALSE(yes.isEmpty()) << "no Yes button in the question";
  ASSERT_TRUE(desktop.click(yes.center()));
  const QRect list(meFrame.left(), meFrame.top() + 420, meFrame.width(), meFrame.height() - 420);
  changedShot(hovered, list, QStringLiteral("smoke-reminder-me-deleted.png"));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return changedIn(listed, screenshot(QStringLiteral("smoke-reminder-me-deleted.png")), list).height() > 100;
      },
      15000))
      << "the day still shows its reminder";

  EXPECT_EQ(firstComputers().size(), 1) << "the reminder notified again";

  for (smoke::Client* client : {&bob, &alice}) {
    const QString window = client == &alice ? aliceMain : secondMain;
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return client->run.state() == QProcess::NotRunning; }, 30000))
        << qPrintable(client->output());
  }
}

}  // namespace
