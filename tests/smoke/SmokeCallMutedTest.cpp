// A muted call stays up, in the real program. alice and bob sign in to two clients started with
// the README's commands (test tones for the microphones); alice calls, bob answers, alice mutes.
// Both call windows stay open while the call's clock runs on for 35 seconds (past the peer's
// no-audio limit of 15), and after the unmute; then alice hangs up and both windows close.
#include "SmokeCallFixture.h"

namespace {

using smoke::kFirst;
using smoke::kHangUp;
using smoke::kSecond;

// Clock ticks waited with the microphone muted: more than twice the no-audio limit.
constexpr int kMutedTicks = 35;

class SmokeCallMuted : public smoke::SmokeCallTest {
 protected:
  // The window above its tool bar: the call's clock runs there.
  QRect clockArea(const QString& window) {
    const QRect frame = desktop.geometry(window);
    return QRect(frame.left(), frame.top() + 28, frame.width(), frame.height() - 28 - smoke::kToolBarHeight);
  }
  // Waits for `ticks` changes of the window's clock while both call windows stay open.
  bool clockRunsOn(const QString& window, int ticks, QString* why) {
    for (int tick = 0; tick < ticks; ++tick) {
      if (openCallWindow(alice).isEmpty() || openCallWindow(bob).isEmpty()) {
        *why = QStringLiteral("a call window closed after %1 ticks").arg(tick);
        return false;
      }
      const QImage before = screenshot(scratchShot());
      if (!areaChanges(before, clockArea(window), 5000)) {
        *why = QStringLiteral("the clock stopped after %1 ticks").arg(tick);
        return false;
      }
    }
    return !openCallWindow(alice).isEmpty() && !openCallWindow(bob).isEmpty();
  }
};

TEST_F(SmokeCallMuted, AMutedCallStaysUpOnBothSides) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());

  QString aliceCall, bobCall;
  aliceCallsBob(aliceMain, aliceCall, bobCall);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(press(bobCall, kFirst));

  ASSERT_TRUE(desktop.focus(aliceCall));
  const QImage beforeMute = screenshot(scratchShot());
  ASSERT_TRUE(press(aliceCall, kSecond));
  const QRect muteButton = toolButton(aliceCall, kSecond);
  EXPECT_TRUE(areaChanges(beforeMute, muteButton)) << "the mute button did not change";
  screenshot(QStringLiteral("smoke-call-muted.png"));
  QString why;
  EXPECT_TRUE(clockRunsOn(aliceCall, kMutedTicks, &why)) << qPrintable(why) << "\n"
                                                         << qPrintable(alice.output()) << "\n"
                                                         << qPrintable(bob.output());
  screenshot(QStringLiteral("smoke-call-muted-later.png"));
  ASSERT_FALSE(openCallWindow(bob).isEmpty()) << "bob's call window closed";
  ASSERT_FALSE(openCallWindow(alice).isEmpty()) << "alice's call window closed";

  // Unmuted, the call goes on.
  ASSERT_TRUE(press(aliceCall, kSecond));
  EXPECT_TRUE(clockRunsOn(aliceCall, 3, &why)) << qPrintable(why);

  ASSERT_TRUE(press(aliceCall, kHangUp));
  EXPECT_TRUE(callWindowGone(alice)) << "alice's call window stayed";
  EXPECT_TRUE(callWindowGone(bob)) << "bob's call window stayed";
  ASSERT_TRUE(desktop.focus(bobMain));
  quit(bob, bobMain);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(desktop.focus(aliceMain));
  quit(alice, aliceMain);
  ASSERT_FALSE(HasFatalFailure());
}

}  // namespace
