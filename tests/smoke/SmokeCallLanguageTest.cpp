// A new interface language chosen during a call. alice calls bob and he answers; once the call is
// connected, alice picks Thai on the language page of her settings and confirms. Her program ends
// the call as its hang-up button would (the service hears her hang-up, and bob's call window
// closes) and starts over in the same process with its login window.
#include "SmokeCallFixture.h"

namespace {

// The settings window's rows down its left side, and the Thai option of the language page.
QPoint settingsRow(int index) {
  return {109, 57 + 60 * index};
}
constexpr int kLanguageRow = 4;
const QPoint kThaiOption(539, 229);

class SmokeCallLanguage : public smoke::SmokeCallTest {
 protected:
  // The service's newer-generation call rooms, as its state file last holds them.
  QList<QJsonObject> callRooms() const {
    return entries(serviceState().value(QStringLiteral("bvcall")).toObject().value(QStringLiteral("rooms")).toObject());
  }
  // Whether a room's list (of {"by": account}) names the account.
  static bool names(const QJsonObject& room, const QString& list, const QString& account) {
    for (const QJsonValue& entry : room.value(list).toArray())
      if (entry.toObject().value(QStringLiteral("by")).toString() == account) return true;
    return false;
  }
};

TEST_F(SmokeCallLanguage, ANewLanguageDuringACallEndsItAndRestarts) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());

  QString aliceCall, bobCall;
  aliceCallsBob(aliceMain, aliceCall, bobCall);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(press(bobCall, smoke::kFirst));
  // Connected: alice's engine has told the service when the connection started.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QList<QJsonObject> rooms = callRooms();
        return rooms.size() == 1 && names(rooms.first(), QStringLiteral("startTimes"), QStringLiteral("alice"));
      },
      60000))
      << "the call did not connect\n"
      << qPrintable(alice.output());
  settledShot(QStringLiteral("smoke-call-language-connected.png"));

  // Thai, from the app menu's settings, confirmed in the question over the window.
  ASSERT_TRUE(desktop.focus(aliceMain));
  ASSERT_FALSE(openAppMenu(alice, aliceMain).isEmpty()) << "the app menu did not open";
  const QSet<QString> beforeSettings = desktop.visibleWindows(alice.app);
  choose(2);
  ASSERT_FALSE(HasFatalFailure());
  const QString settings = newWindow(alice, beforeSettings);
  ASSERT_FALSE(settings.isEmpty()) << "the settings window did not open";
  settledShot();
  ASSERT_TRUE(desktop.focus(settings));
  ASSERT_TRUE(desktop.click(desktop.geometry(settings).topLeft() + settingsRow(kLanguageRow)));
  settledShot();
  const QSet<QString> beforeQuestion = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(desktop.geometry(settings).topLeft() + kThaiOption));
  const QString question = newWindow(alice, beforeQuestion);
  ASSERT_FALSE(question.isEmpty()) << "the language change asked nothing";
  settledShot(QStringLiteral("smoke-call-language-question.png"));
  const QRect questionFrame = desktop.geometry(question);
  const qint64 process = alice.app;
  ASSERT_TRUE(
      desktop.click(QPoint(questionFrame.left() + questionFrame.width() * 3 / 4, questionFrame.bottom() - 24 - 18)));

  // The same process comes back with its login window alone.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QSet<QString> windows = desktop.visibleWindows(alice.app);
        return windows.size() == 1 && !windows.intersects(beforeQuestion) && !windows.contains(question);
      },
      60000))
      << "alice's program did not come back with its login window\n"
      << qPrintable(alice.output());
  EXPECT_TRUE(QFile::exists(QStringLiteral("/proc/%1").arg(process))) << "the program is gone\n"
                                                                      << qPrintable(alice.output());
  EXPECT_EQ(alice.run.state(), QProcess::Running) << qPrintable(alice.output());
  EXPECT_FALSE(alice.output().contains(QStringLiteral("Segmentation fault"))) << qPrintable(alice.output());
  settledShot(QStringLiteral("smoke-call-language-restarted.png"));

  // alice's hang-up reached the service, and bob's window closed with it.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        const QList<QJsonObject> rooms = callRooms();
        return rooms.size() == 1 && names(rooms.first(), QStringLiteral("hangups"), QStringLiteral("alice"));
      },
      15000))
      << "the service did not hear alice hang up";
  EXPECT_TRUE(callWindowGone(bob)) << "bob's call window stayed open";
  quit(bob, bobMain);
}

}  // namespace
