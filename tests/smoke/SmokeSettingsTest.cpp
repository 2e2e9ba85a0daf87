// The settings window in the real program: a new bubble colour and font size reach the open chat
// at once, a new language restarts the program in the same process and shows its texts, and all
// three are still there after the program is quit and started again.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeFixture.h"

namespace {

// Places in the settings window, from its top left corner: the middle of each row of its list
// (60 points apart below the title band), and on the appearance page the eighth swatch of the
// first row (yellow to orange), the save button that shows once a new colour is picked, and the
// font size button below the swatches (once the save button is gone again).
QPoint settingsRow(int index) {
  return {109, 57 + 60 * index};
}
constexpr int kAppearanceRow = 2;
constexpr int kLanguageRow = 4;
const QPoint kOrangeSwatch(531, 414);
const QPoint kSaveColour(759, 498);
const QPoint kFontSizeButton(757, 497);
// The Thai option of the language page.
const QPoint kThaiOption(539, 229);

bool orangeColour(QRgb pixel) {
  const QColor colour(pixel);
  return colour.hsvSaturation() > 150 && colour.value() > 200 && colour.hsvHue() >= 30 && colour.hsvHue() <= 56;
}

// The interface text of a key in a language, read from the shipped tables.
QString shippedText(const QString& language, const QString& file, const QString& key) {
  QFile table(smoke::kSource + QStringLiteral("/resources/i18n/%1/%2.json").arg(language, file));
  if (!table.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(table.readAll()).object().value(key).toString();
}

class SmokeSettings : public smoke::SmokeTest {
 protected:
  using Bubble = smoke::ColumnRun;

  // The lowest of alice's bubbles whose colour passes `wanted`, read down a column inside their
  // right end, or nothing.
  template <typename Wanted>
  static std::optional<Bubble> lowestBubble(const QImage& shot, const QRect& frame, Wanted wanted) {
    // The posts panel stays closed: the chat reaches the window's right edge.
    const int x = frame.right() - 36;
    // Above the input bar.
    const QList<Bubble> found = smoke::runsDown(shot, x, frame.top() + 80, frame.bottom() - 88, wanted);
    if (found.isEmpty()) return std::nullopt;
    return found.last();
  }

  template <typename Wanted>
  std::optional<Bubble> lowestBubbleIn(const QString& window, const QString& name, Wanted wanted) {
    EXPECT_TRUE(desktop.focus(window));
    return lowestBubble(settledShot(name), desktop.geometry(window), wanted);
  }

  // Opens the settings window from the app menu's second item; its window.
  QString openSettings(const QString& mainWindow) {
    EXPECT_TRUE(desktop.focus(mainWindow));
    const QString menu = openAppMenu(alice, mainWindow);
    EXPECT_FALSE(menu.isEmpty()) << "the app menu did not open";
    if (menu.isEmpty()) return {};
    const QSet<QString> before = desktop.visibleWindows(alice.app);
    choose(2);
    const QString window = newWindow(alice, before);
    if (window.isEmpty()) return window;
    // Moved to the screen's left edge, as a person would, so the open chat shows beside it.
    const int top = desktop.geometry(window).top();
    EXPECT_TRUE(desktop.xdotool({QStringLiteral("windowmove"), window, QStringLiteral("0"), QString::number(top)}));
    EXPECT_TRUE(testsupport::spinUntil([&] { return desktop.geometry(window).left() == 0; }, 15000));
    settledShot();
    return window;
  }

  void signInKnownComputer(const QString& login, const QString& password) {
    ASSERT_TRUE(desktop.focus(login));
    ASSERT_TRUE(desktop.type(QStringLiteral("alice@demo.test")));
    ASSERT_TRUE(desktop.key(QStringLiteral("Tab")));
    ASSERT_TRUE(desktop.type(password));
    ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  }

  bool clickIn(const QString& window, const QPoint& at) {
    return desktop.focus(window) && desktop.click(desktop.geometry(window).topLeft() + at);
  }
};

TEST_F(SmokeSettings, ColourFontAndLanguageApplyAtOnceAndSurviveARestart) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_GT(settledUnreadCount(alice, QStringLiteral("alice")), 0) << qPrintable(alice.output());
  openChat(alice, QStringLiteral("alice"), main);
  ASSERT_FALSE(HasFatalFailure());
  const std::optional<Bubble> before =
      lowestBubbleIn(main, QStringLiteral("smoke-settings-before.png"), smoke::ownBubbleColour);
  ASSERT_TRUE(before) << "none of alice's bubbles in the default colour (smoke-settings-before.png)";

  // A new bubble colour, saved on the appearance page, repaints the open chat.
  QString settings = openSettings(main);
  ASSERT_FALSE(settings.isEmpty()) << "the settings window did not open";
  EXPECT_TRUE(desktop.title(settings).startsWith(
      shippedText(QStringLiteral("en"), QStringLiteral("foundation"), QStringLiteral("setting_tittle"))))
      << qPrintable(desktop.title(settings));
  ASSERT_TRUE(clickIn(settings, settingsRow(kAppearanceRow)));
  settledShot();
  ASSERT_TRUE(clickIn(settings, kOrangeSwatch));
  settledShot(QStringLiteral("smoke-settings-appearance.png"));
  ASSERT_TRUE(clickIn(settings, kSaveColour));
  std::optional<Bubble> orange;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        return (orange = lowestBubble(screenshot(QStringLiteral("smoke-settings-orange.png")), desktop.geometry(main),
                                      orangeColour))
            .has_value();
      },
      20000))
      << "the open chat kept its bubble colour (smoke-settings-orange.png)\n"
      << qPrintable(alice.output());
  ASSERT_TRUE(orange);
  EXPECT_FALSE(lowestBubble(screenshot(QStringLiteral("smoke-settings-orange.png")), desktop.geometry(main),
                            smoke::ownBubbleColour))
      << "a bubble in the old colour is left";

  // The largest font size, chosen from the size menu, makes the open chat's bubbles taller.
  const QSet<QString> beforeMenu = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(clickIn(settings, kFontSizeButton));
  const QString sizes = newWindow(alice, beforeMenu);
  ASSERT_FALSE(sizes.isEmpty()) << "the size menu did not open";
  settledShot(QStringLiteral("smoke-settings-sizes.png"));
  choose(0, 1);
  std::optional<Bubble> larger;
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        larger =
            lowestBubble(screenshot(QStringLiteral("smoke-settings-larger.png")), desktop.geometry(main), orangeColour);
        return larger && larger->height() > orange->height();
      },
      20000))
      << "the bubble stayed " << orange->height() << " points high (smoke-settings-larger.png)";
  ASSERT_TRUE(larger);

  // Thai on the language page, confirmed in the question over the window: the program starts over
  // in the same process and shows the login window, then the settings in Thai.
  ASSERT_TRUE(clickIn(settings, settingsRow(kLanguageRow)));
  // The seven languages with their checkboxes, Burmese last.
  settledShot(QStringLiteral("smoke-settings-language-list.png"));
  const QSet<QString> beforeQuestion = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(clickIn(settings, kThaiOption));
  const QString question = newWindow(alice, beforeQuestion);
  ASSERT_FALSE(question.isEmpty()) << "the language change asked nothing";
  settledShot(QStringLiteral("smoke-settings-language-question.png"));
  const QRect questionFrame = desktop.geometry(question);
  // Its confirming button is the right one of the bottom row.
  ASSERT_TRUE(
      desktop.click(QPoint(questionFrame.left() + questionFrame.width() * 3 / 4, questionFrame.bottom() - 24 - 18)));
  const qint64 process = alice.app;
  QString login;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QSet<QString> windows = desktop.visibleWindows(alice.app);
        if (windows.size() != 1 || windows.intersects(beforeQuestion) || windows.contains(question)) return false;
        login = *windows.begin();
        return true;
      },
      60000))
      << "the program did not come back with its login window\n"
      << qPrintable(alice.output());
  EXPECT_EQ(alice.app, process);
  EXPECT_TRUE(QFile::exists(QStringLiteral("/proc/%1").arg(process)))
      << "the restarted program is not the same process";
  EXPECT_EQ(alice.run.state(), QProcess::Running) << "run.sh stopped with the restart\n" << qPrintable(alice.output());
  const QSize loginSize = desktop.geometry(login).size();
  settledShot(QStringLiteral("smoke-settings-thai-login.png"));
  // The account's keys are kept on this computer: the password alone lets it in, without the
  // phone's code.
  signInKnownComputer(login, password);
  ASSERT_FALSE(HasFatalFailure());
  main.clear();
  ASSERT_TRUE(testsupport::spinUntil([&] { return unreadCount(alice, QStringLiteral("alice"), &main) >= 0; }, 90000))
      << "no main window after the restart\n"
      << qPrintable(alice.output());
  const QString thaiSettings =
      shippedText(QStringLiteral("th"), QStringLiteral("foundation"), QStringLiteral("setting_tittle"));
  ASSERT_FALSE(thaiSettings.isEmpty());
  settings = openSettings(main);
  ASSERT_FALSE(settings.isEmpty());
  EXPECT_TRUE(desktop.title(settings).startsWith(thaiSettings)) << qPrintable(desktop.title(settings));
  screenshot(QStringLiteral("smoke-settings-thai.png"));
  ASSERT_TRUE(desktop.key(QStringLiteral("Escape")));

  // Quit and start again, with bob's client keeping the emulator run.sh started: the colour, the
  // font size and the language are all still there.
  start(bob, {QStringLiteral("--profile"), QStringLiteral("bob")});
  ASSERT_FALSE(HasFatalFailure());
  // Bob's program must really be up before alice's quits, or the emulator goes with her.
  ASSERT_FALSE(loginWindow(bob).isEmpty()) << "bob's program showed no window\n" << qPrintable(bob.output());
  ASSERT_TRUE(desktop.focus(main));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return alice.run.state() == QProcess::NotRunning; }, 30000))
      << "Ctrl+Q did not end the program\n"
      << qPrintable(alice.output());
  alice.log.clear();
  start(alice, {});
  ASSERT_FALSE(HasFatalFailure());
  // The main window, or first the login window when automatic login is off.
  main.clear();
  QString loginAgain;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        if (unreadCount(alice, QStringLiteral("alice"), &main) >= 0) return true;
        const QSet<QString> windows = desktop.visibleWindows(alice.app);
        if (windows.size() == 1 && desktop.geometry(*windows.begin()).size() == loginSize)
          loginAgain = *windows.begin();
        return !loginAgain.isEmpty();
      },
      90000))
      << "neither the main window nor the login window after the second start\n"
      << qPrintable(alice.output());
  if (main.isEmpty()) {
    settledShot();
    signInKnownComputer(loginAgain, password);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(testsupport::spinUntil([&] { return unreadCount(alice, QStringLiteral("alice"), &main) >= 0; }, 90000));
  }
  settledShot();
  openChat(alice, QStringLiteral("alice"), main);
  ASSERT_FALSE(HasFatalFailure());
  const std::optional<Bubble> again =
      lowestBubbleIn(main, QStringLiteral("smoke-settings-restarted.png"), orangeColour);
  ASSERT_TRUE(again) << "the colour did not survive the restart (smoke-settings-restarted.png)";
  EXPECT_EQ(again->height(), larger->height()) << "the font size did not survive the restart";
  settings = openSettings(main);
  ASSERT_FALSE(settings.isEmpty());
  EXPECT_TRUE(desktop.title(settings).startsWith(thaiSettings))
      << "the language did not survive the restart: " << qPrintable(desktop.title(settings));
}

}  // namespace
