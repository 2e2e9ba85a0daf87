// Calls that do not ring, in the real program. alice, bob and carol sign in to three clients
// started with the README's commands. carol writes to bob (from a computer of her own, so that
// both have the chat) and calls him from it; he answers. alice's call to bob, busy, ends at once
// with the busy pop-up, and bob's call window shows nothing of it. Once that call is over bob
// blocks alice from his chat's menu; her call then never rings at his computer.
#include <QDir>
#include <QDirIterator>

#include "SmokeCallFixture.h"

namespace {

// The chat header's menu button, at the right end of its row.
constexpr int kHeaderMenuFromRight = 12 + 16;
// Where the banner of another caller would show at the top of the call window, clear of the
// statistics panel at its left.
const QRect kBannerArea(320, 28 + 20, 300, 64);

class SmokeCallRefusal : public smoke::SmokeCallTest {
 protected:
  // Everything the client's program logged so far (its profile's log folder; alice's is the
  // default profile).
  QString programLog(const QString& profile) {
    const QString folder = profile.isEmpty()
                               ? root + QStringLiteral("/cache")
                               : root + QStringLiteral("/home/.local/share/dunmar-profiles/") + profile + "/cache";
    QString text;
    QDirIterator files(folder, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
    }
    return text;
  }
  // A client signed in, its list holding the demo history, and its chat list's first row open.
  QString signInAndOpen(smoke::Client& client, const QString& account, const QString& password, const QString& code) {
    const QString main = signedInClient(client, account, password, code);
    if (main.isEmpty()) return {};
    EXPECT_EQ(settledUnreadCount(client, account), smoke::demoHistoryUnread(account));
    return main;
  }
  // Opens the chat of the list's row in the window.
  void openRow(const QString& window, int row) {
    ASSERT_TRUE(desktop.focus(window));
    settledShot();
    ASSERT_TRUE(
        desktop.click(desktop.geometry(window).topLeft() + smoke::kFirstRow + QPoint(0, row * smoke::kRowHeight)));
    settledShot();
  }
  void demoSend(const QStringList& arguments) {
    QProcess send;
    send.setProcessEnvironment(environment());
    send.setProcessChannelMode(QProcess::MergedChannels);
    send.start(smoke::kSource + QStringLiteral("/scripts/demo-send.sh"), arguments);
    ASSERT_TRUE(send.waitForFinished(120000));
    ASSERT_EQ(send.exitCode(), 0) << qPrintable(QString::fromUtf8(send.readAll()));
  }
};

TEST_F(SmokeCallRefusal, BusyCalleeAndBlockedCaller) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString aliceMain = signInAndOpen(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(aliceMain.isEmpty());
  start(bob, {QStringLiteral("--profile"), QStringLiteral("bob")});
  ASSERT_FALSE(HasFatalFailure());
  const QString bobMain = signInAndOpen(bob, QStringLiteral("bob"), password, code);
  ASSERT_FALSE(bobMain.isEmpty());
  start(carol, {QStringLiteral("--profile"), QStringLiteral("carol")});
  ASSERT_FALSE(HasFatalFailure());
  const QString carolMain = signInAndOpen(carol, QStringLiteral("carol"), password, code);
  ASSERT_FALSE(carolMain.isEmpty());

  // carol's text to bob puts their chat at the top of both lists.
  ASSERT_TRUE(desktop.focus(carolMain));
  const QRect carolFirstRow(desktop.geometry(carolMain).topLeft() + smoke::kFirstRow - QPoint(100, 20), QSize(250, 40));
  const QImage carolList = settledShot();
  demoSend({QStringLiteral("--as"), QStringLiteral("carol"), QStringLiteral("--to"), QStringLiteral("bob"),
            QStringLiteral("Call me?")});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(unreadCountWhen(bob, QStringLiteral("bob"), smoke::demoHistoryUnread("bob") + 1),
            smoke::demoHistoryUnread("bob") + 1)
      << "carol's text did not reach bob";
  // Her own text reaches her computer too, as a copy for her account's other computers.
  ASSERT_TRUE(areaChanges(carolList, carolFirstRow, 30000)) << "carol's list did not get her chat with bob";
  openRow(carolMain, 0);
  ASSERT_FALSE(HasFatalFailure());
  openChat(alice, QStringLiteral("alice"), aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  // bob's chat with alice is the second row now, under carol's.
  openRow(bobMain, 1);
  ASSERT_FALSE(HasFatalFailure());

  // carol calls bob and he answers.
  callFromHeader(carol, carolMain);
  ASSERT_FALSE(HasFatalFailure());
  const QString bobCall = callWindow(bob);
  ASSERT_FALSE(bobCall.isEmpty()) << "carol's call did not ring at bob's\n" << qPrintable(bob.output());
  ASSERT_TRUE(press(bobCall, smoke::kFirst));
  const QString carolCall = callWindow(carol);
  ASSERT_FALSE(carolCall.isEmpty());

  // alice's call finds bob busy: her window goes at once and the busy pop-up shows.
  ASSERT_TRUE(desktop.focus(bobCall));
  const QImage before = screenshot(QStringLiteral("smoke-call-busy-bob-before.png"));
  const QRect banner = kBannerArea.translated(desktop.geometry(bobCall).topLeft());
  callFromHeader(alice, aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return programLog(QString()).contains("hangup because inviteCall was refused, status 3"); }, 30000))
      << "alice's call was not refused as busy";
  EXPECT_TRUE(callWindowGone(alice, 15000)) << "alice's call window stayed";
  QString alert;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        for (const QString& id : desktop.visibleWindows(alice.app))
          if (id != aliceMain && openCallWindow(alice) != id) alert = id;
        return !alert.isEmpty();
      },
      15000))
      << "no pop-up at alice's; her windows: " << qPrintable(windowTitles(alice));
  if (!alert.isEmpty()) {
    ASSERT_TRUE(desktop.focus(alert));
    const QRect ok = blueButton(alert, QStringLiteral("smoke-call-busy-alice-popup.png"));
    ASSERT_FALSE(ok.isEmpty()) << "no OK in the pop-up";
    ASSERT_TRUE(desktop.click(ok.center()));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(alert); }, 15000));
  }
  ASSERT_TRUE(desktop.focus(bobCall));
  const QImage after = screenshot(QStringLiteral("smoke-call-busy-bob-after.png"));
  EXPECT_EQ(before.copy(banner), after.copy(banner)) << "bob's call window showed something of alice's call";
  EXPECT_FALSE(programLog("bob").contains("bvCallIncomingCall already in call connected"));
  EXPECT_EQ(openCallWindow(bob), bobCall);

  // bob hangs up on carol; both windows go.
  ASSERT_TRUE(press(bobCall, smoke::kHangUp));
  EXPECT_TRUE(callWindowGone(bob));
  EXPECT_TRUE(callWindowGone(carol));

  // bob blocks alice from his chat's menu (its last entry but one); his header marks her blocked.
  ASSERT_TRUE(desktop.focus(bobMain));
  const QRect frame = desktop.geometry(bobMain);
  const QSet<QString> beforeMenu = desktop.visibleWindows(bob.app);
  ASSERT_TRUE(desktop.click(QPoint(frame.right() - kHeaderMenuFromRight, frame.top() + smoke::kHeaderMiddle)));
  ASSERT_FALSE(newWindow(bob, beforeMenu, 10000).isEmpty()) << "the chat's menu did not open";
  settledShot(QStringLiteral("smoke-call-blocking-menu.png"));
  choose(0, 2);
  ASSERT_FALSE(HasFatalFailure());
  const QRect header(frame.left() + smoke::kChatPaneLeft, frame.top() + 24, 300, 64);
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return !smoke::pixelsIn(screenshot(scratchShot()), header, smoke::redColour).isEmpty(); }, 30000))
      << "bob's header does not show alice blocked";
  settledShot(QStringLiteral("smoke-call-blocked-bob.png"));

  // alice's call reaches bob's computer, which drops it: no window rings there.
  callFromHeader(alice, aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  const QString aliceCall = callWindow(alice);
  EXPECT_FALSE(aliceCall.isEmpty()) << "alice's call window did not open";
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        EXPECT_TRUE(openCallWindow(bob).isEmpty()) << "a call window opened at bob's";
        return programLog("bob").contains("receive Block user Call. alice");
      },
      30000))
      << "bob's computer did not drop alice's call";
  EXPECT_TRUE(openCallWindow(bob).isEmpty());
  screenshot(QStringLiteral("smoke-call-blocked-alice-calling.png"));
  if (!aliceCall.isEmpty()) {
    ASSERT_TRUE(press(aliceCall, smoke::kHangUp));
    EXPECT_TRUE(callWindowGone(alice));
  }
}

}  // namespace
