// Calls between two people in the real program. alice and bob sign in to two clients started with
// the README's commands, each with the other's chat open and test pictures and tones for camera
// and microphone. alice presses the call button of her chat header and says yes; bob's call window
// rings and he answers; alice turns her camera on and bob, asked, his: each window shows the
// other's test picture (both photographed). alice mutes and turns her camera off, then hangs up:
// both windows close and both chats get the service's call record with the call's duration.
// Then alice calls again and nobody answers until the ring time is over: her chat records a call
// not answered, bob's a missed one.
#include <QRegularExpression>

#include "SmokeCallFixture.h"

namespace {

using smoke::kFirst;
using smoke::kHangUp;
using smoke::kSecond;

// The small picture (the own camera) above the tool bar's right end.
constexpr int kSmallVideoWidth = 240;
constexpr int kSmallVideoHeight = 135;
constexpr int kMargin = 20;
// The title bar and the peer's photo, name and state over a connected video call.
constexpr int kAboveVideo = 28 + 160;
// Long enough for bob to answer the first call, short enough to wait out for the second.
constexpr int kRingMs = 20000;

class SmokeCall : public smoke::SmokeCallTest {
 protected:
  // The remote picture's part of the window clear of the peer's name and state at the top, the
  // tool bar and the own picture.
  QRect remotePicture(const QString& window) {
    const QRect frame = desktop.geometry(window);
    return QRect(frame.left() + kMargin, frame.top() + kAboveVideo, frame.width() - 3 * kMargin - kSmallVideoWidth,
                 frame.height() - kAboveVideo - smoke::kToolBarHeight - 10);
  }
  QRect smallPicture(const QString& window) {
    const QRect frame = desktop.geometry(window);
    return QRect(frame.right() - kMargin - kSmallVideoWidth + 4,
                 frame.bottom() - smoke::kToolBarHeight - kMargin - kSmallVideoHeight + 4, kSmallVideoWidth - 8,
                 kSmallVideoHeight - 8);
  }
  // Says the first (blue) answer to a question the client shows in a window of its own.
  void answerQuestion(smoke::Client& client, const QSet<QString>& before, const QString& shot) {
    const QString dialog = newWindow(client, before, 30000);
    ASSERT_FALSE(dialog.isEmpty()) << "no question";
    const QRect yes = blueButton(dialog, shot);
    ASSERT_FALSE(yes.isEmpty()) << "no blue button in the question";
    ASSERT_TRUE(desktop.click(yes.center()));
  }
  // The middle of a tool button's round picture.
  QRect buttonMiddle(const QString& window, int index) {
    const QRect button = toolButton(window, index);
    return QRect(button.center() - QPoint(10, 10), QSize(20, 20));
  }
  // The window's remote picture is live, then photographed as `shot`.
  bool seesPicture(const QString& window, const QString& shot) {
    const bool seen =
        desktop.focus(window) && testsupport::spinUntil([&] { return livePicture(remotePicture(window)); }, 30000);
    screenshot(shot);
    return seen;
  }
};

TEST_F(SmokeCall, AnsweredVideoCallThenACallNobodyAnswers) {
  setRingTime(kRingMs);
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());

  // alice calls; bob's window rings with its answer bar.
  QString aliceCall, bobCall;
  aliceCallsBob(aliceMain, aliceCall, bobCall);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(desktop.focus(bobCall));
  const QImage ringing = settledShot(QStringLiteral("smoke-call-bob-ringing.png"));
  ASSERT_TRUE(press(bobCall, kFirst));
  // The answer bar gives way to the call's own (camera, mute, hang up).
  EXPECT_TRUE(areaChanges(ringing, buttonMiddle(bobCall, kFirst))) << "bob's answer bar stayed";
  screenshot(QStringLiteral("smoke-call-bob-answered.png"));

  // alice turns her camera on: bob sees her picture and is asked to turn his on.
  QSet<QString> bobBefore = desktop.visibleWindows(bob.app);
  ASSERT_TRUE(press(aliceCall, kFirst));
  answerQuestion(bob, bobBefore, QStringLiteral("smoke-call-bob-camera-question.png"));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(seesPicture(bobCall, QStringLiteral("smoke-call-bob-video.png"))) << "bob sees no picture of alice";
  EXPECT_TRUE(seesPicture(aliceCall, QStringLiteral("smoke-call-alice-video.png"))) << "alice sees no picture of bob";

  // Mute changes the mute button; the camera off takes alice's own picture away.
  ASSERT_TRUE(desktop.focus(aliceCall));
  const QImage beforeMute = screenshot(scratchShot());
  ASSERT_TRUE(press(aliceCall, kSecond));
  EXPECT_TRUE(areaChanges(beforeMute, buttonMiddle(aliceCall, kSecond))) << "the mute button did not change";
  screenshot(QStringLiteral("smoke-call-alice-muted.png"));
  EXPECT_TRUE(livePicture(smallPicture(aliceCall))) << "alice's own picture is not shown";
  screenshot(QStringLiteral("smoke-call-alice-camera-on.png"));
  ASSERT_TRUE(press(aliceCall, kFirst));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !livePicture(smallPicture(aliceCall)); }, 15000))
      << "alice's own picture stays with the camera off";
  // Her engine stops sending: bob's picture of her holds still.
  ASSERT_TRUE(desktop.focus(bobCall));
  EXPECT_TRUE(testsupport::spinUntil([&] { return !livePicture(remotePicture(bobCall)); }, 15000))
      << "bob still gets alice's picture with her camera off";
  screenshot(QStringLiteral("smoke-call-alice-camera-off.png"));

  // alice hangs up: both windows close, and each chat gets its record.
  ASSERT_TRUE(press(aliceCall, kHangUp));
  EXPECT_TRUE(callWindowGone(alice)) << "alice's call window stayed";
  EXPECT_TRUE(callWindowGone(bob)) << "bob's call window stayed";
  settledShot(QStringLiteral("smoke-call-alice-chat.png"));
  ASSERT_TRUE(desktop.focus(bobMain));
  settledShot(QStringLiteral("smoke-call-bob-chat.png"));

  // A second call that nobody answers ends at the ring time on both sides.
  callFromHeader(alice, aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(callWindow(alice).isEmpty());
  EXPECT_FALSE(callWindow(bob).isEmpty()) << "bob's window did not ring the second time";
  settledShot(QStringLiteral("smoke-call-unanswered-ringing.png"));
  EXPECT_TRUE(callWindowGone(alice, kRingMs + 30000)) << "alice's call rang on";
  EXPECT_TRUE(callWindowGone(bob, 30000)) << "bob's call rang on";
  ASSERT_TRUE(desktop.focus(bobMain));
  settledShot(QStringLiteral("smoke-call-bob-missed.png"));
  ASSERT_TRUE(desktop.focus(aliceMain));
  settledShot(QStringLiteral("smoke-call-alice-unanswered.png"));

  quit(bob, bobMain);
  ASSERT_FALSE(HasFatalFailure());
  quit(alice, aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  // The records as the service posted them: the first call with its duration, the second not
  // answered by bob (3 at alice) and missed by him (2).
  static const QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d$"));
  const QList<smoke::CallRow> aliceRows = callRows(alice, QStringLiteral("alice"), QStringLiteral("bob"), QString());
  const QList<smoke::CallRow> bobRows =
      callRows(bob, QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("bob"));
  for (const auto& [account, rows, unanswered] : {std::tuple{"alice", aliceRows, 3}, std::tuple{"bob", bobRows, 2}}) {
    SCOPED_TRACE(account);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].status, 4);
    EXPECT_TRUE(clock.match(rows[0].text).hasMatch() && rows[0].text != QLatin1String("00:00"))
        << qPrintable(rows[0].text);
    EXPECT_EQ(rows[1].status, unanswered);
    EXPECT_EQ(rows[1].text, QStringLiteral("00:00"));
    for (const smoke::CallRow& row : rows) EXPECT_EQ(row.sender, QStringLiteral("alice"));
  }
  if (aliceRows.size() == 2 && bobRows.size() == 2) {
    EXPECT_EQ(aliceRows[0].key, bobRows[0].key) << "one call, one key on both sides";
    EXPECT_NE(aliceRows[0].key, aliceRows[1].key);
    EXPECT_EQ(aliceRows[0].text, bobRows[0].text);
  }
}

}  // namespace
