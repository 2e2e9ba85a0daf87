// Where the call window opens in the real program: alice and bob each have their chat open, bob's
// main window stands somewhere else than alice's, and alice calls bob from her chat header. Her
// calling window and bob's ringing one each come up centred over their own main window (inside
// the screen) and stay there; both are photographed.
#include "SmokeCallFixture.h"

namespace {

// The test display's screen.
const QRect kScreen(0, 0, 1280, 800);

// Where a window of `size` belongs over `main`: centred on it, moved inside the screen.
QRect centredOver(const QSize& size, const QRect& main) {
  QRect rect(QPoint(0, 0), size);
  rect.moveCenter(main.center());
  if (rect.right() > kScreen.right()) rect.moveRight(kScreen.right());
  if (rect.bottom() > kScreen.bottom()) rect.moveBottom(kScreen.bottom());
  if (rect.left() < kScreen.left()) rect.moveLeft(kScreen.left());
  if (rect.top() < kScreen.top()) rect.moveTop(kScreen.top());
  return rect;
}

class SmokeCallPlace : public smoke::SmokeCallTest {
 protected:
  // Whether the call window settles over the main window (a pixel or two for rounding).
  bool centred(const QString& call, const QString& main, QRect* last) {
    return testsupport::spinUntil(
        [&] {
          const QRect frame = desktop.geometry(call);
          *last = frame;
          const QRect expected = centredOver(frame.size(), desktop.geometry(main));
          return frame.isValid() && (frame.topLeft() - expected.topLeft()).manhattanLength() <= 2;
        },
        15000);
  }
};

TEST_F(SmokeCallPlace, CallWindowsOpenCentredOverTheMainWindowOnBothSides) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());
  // bob's main window elsewhere than alice's, so one fixed place cannot suit both.
  const QPoint bobsPlace(desktop.geometry(aliceMain).left() > 100 ? 0 : 300, 40);
  ASSERT_TRUE(desktop.xdotool(
      {QStringLiteral("windowmove"), bobMain, QString::number(bobsPlace.x()), QString::number(bobsPlace.y())}));
  ASSERT_TRUE(testsupport::spinUntil([&] { return desktop.geometry(bobMain).topLeft() == bobsPlace; }, 15000))
      << "bob's main window did not move";
  ASSERT_NE(desktop.geometry(bobMain).center(), desktop.geometry(aliceMain).center());

  QString aliceCall, bobCall;
  aliceCallsBob(aliceMain, aliceCall, bobCall);
  ASSERT_FALSE(HasFatalFailure());
  for (const auto& [who, call, main] :
       {std::tuple{"alice", aliceCall, aliceMain}, std::tuple{"bob", bobCall, bobMain}}) {
    SCOPED_TRACE(who);
    QRect frame;
    EXPECT_TRUE(centred(call, main, &frame))
        << "the call window at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << ", the main window at " << desktop.geometry(main).x() << "," << desktop.geometry(main).y() << " "
        << desktop.geometry(main).width() << "x" << desktop.geometry(main).height();
  }
  ASSERT_TRUE(desktop.focus(bobCall));
  settledShot(QStringLiteral("smoke-call-place-bob-ringing.png"));
  ASSERT_TRUE(desktop.focus(aliceCall));
  settledShot(QStringLiteral("smoke-call-place-alice-calling.png"));
  // Still there once painted and focused: nothing moved them afterwards.
  for (const auto& [call, main] : {std::pair{aliceCall, aliceMain}, std::pair{bobCall, bobMain}}) {
    const QRect frame = desktop.geometry(call);
    EXPECT_EQ(frame, centredOver(frame.size(), desktop.geometry(main)));
  }

  ASSERT_TRUE(press(aliceCall, smoke::kHangUp));
  EXPECT_TRUE(callWindowGone(alice)) << "alice's call window stayed";
  EXPECT_TRUE(callWindowGone(bob)) << "bob's call window stayed";
}

}  // namespace
