// The launcher badge: the Update signal as a launcher on the session bus receives it, and the
// window title that carries the count where no launcher listens.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QUuid>
#include <QWidget>

#include "DesktopNotificationsTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Bundle.h"
#include "ui/main/LauncherBadge.h"
#include "ui/main/LauncherBadgeTestSupport.h"

namespace {

// Pins how a count reaches the user by two routes: title strings built from plain arguments, and
// setCount, which sends the bus signal and retitles a window in one call. The title tests need
// neither bus nor widget. The bus test pairs the badge with a listener on a separate connection,
// so each signal arrives only while events are processed, and every setCount is followed by a wait
// before the listener's list is read.
TEST(LauncherBadgeTitle, CountAppearsOnlyAboveZero) {
  EXPECT_EQ(LauncherBadge::titleWithCount(QStringLiteral("Dunmar"), 0), QStringLiteral("Dunmar"));
  EXPECT_EQ(LauncherBadge::titleWithCount(QStringLiteral("Dunmar"), -3), QStringLiteral("Dunmar"));
  EXPECT_EQ(LauncherBadge::titleWithCount(QStringLiteral("Dunmar"), 1), QStringLiteral("Dunmar (1)"));
  EXPECT_EQ(LauncherBadge::titleWithCount(QStringLiteral("Dunmar"), 1234), QStringLiteral("Dunmar (1234)"));
}

TEST(LauncherBadgeTitle, WindowTitleNamesTheAccountBeforeTheProgram) {
  const QString name = platform::Bundle::displayName();
  struct Case {
    QString account;
    qint64 count;
    QString title;
  };
  // The count follows the account, not the whole title: "Zoë" with 12 gives "Zoë (12) — " plus the
  // program's name. An account of blanks counts as none, and " bob " is trimmed.
  const QList<Case> cases{{QString(), 0, name},
                          {QString(), 7, name + QStringLiteral(" (7)")},
                          {QStringLiteral("  "), 1, name + QStringLiteral(" (1)")},
                          {QStringLiteral("Zoë"), 0, QStringLiteral("Zoë — ") + name},
                          {QStringLiteral("Zoë"), 12, QStringLiteral("Zoë (12) — ") + name},
                          {QStringLiteral(" bob "), -2, QStringLiteral("bob — ") + name}};
  for (const Case& c : cases) {
    EXPECT_EQ(LauncherBadge::windowTitle(c.account, c.count), c.title) << c.account.toStdString() << c.count;
    // With an account it ends with the program's name, so the window system adds nothing.
    if (!c.account.trimmed().isEmpty()) {
      EXPECT_TRUE(c.title.endsWith(name));
    }
  }
}

TEST(LauncherBadgeTest, UpdateSignalReachesALauncherOnTheBus) {
  dbusmocktest::PrivateBus bus;
  ASSERT_TRUE(bus.isUp());
  // The listener must be subscribed before the first setCount, because a bus does not replay
  // signals to late subscribers.
  launchertest::LauncherListener launcher(bus.address());
  ASSERT_TRUE(launcher.isListening());

  LauncherBadge badge(bus.connection());
  QWidget window;
  ASSERT_TRUE(badge.setCount(150, &window));
  ASSERT_TRUE(testsupport::spinUntil([&] { return launcher.updates().size() == 1; }));
  const launchertest::Update first = launcher.updates().at(0);
  EXPECT_EQ(first.uri, QStringLiteral("application://com.dunmar.desktop.desktop"));
  EXPECT_EQ(first.uri, LauncherBadge::applicationUri());
  EXPECT_EQ(first.count, 150);
  EXPECT_TRUE(first.countVisible);
  // "x" is the D-Bus code for a signed 64-bit integer. The listener converts any numeric type to
  // 150 but records "?" for other types, so only this check catches a narrower one.
  EXPECT_EQ(first.countSignature, QStringLiteral("x"));
  EXPECT_EQ(window.windowTitle(), platform::Bundle::displayName() + QStringLiteral(" (150)"));

  ASSERT_TRUE(badge.setCount(0, &window));
  ASSERT_TRUE(testsupport::spinUntil([&] { return launcher.updates().size() == 2; }));
  // The listener's count starts at -1, so 0 here proves that the count was really sent.
  EXPECT_EQ(launcher.updates().at(1).count, 0);
  EXPECT_FALSE(launcher.updates().at(1).countVisible);
  EXPECT_EQ(window.windowTitle(), platform::Bundle::displayName());
}

TEST(LauncherBadgeTest, WithoutABusOnlyTheTitleChanges) {
  // No connection was ever opened under this name, so Qt hands back a disconnected one.
  LauncherBadge badge(QDBusConnection(QStringLiteral("not-connected")));
  QWidget window;
  EXPECT_FALSE(badge.setCount(7, &window));
  EXPECT_EQ(window.windowTitle(), platform::Bundle::displayName() + QStringLiteral(" (7)"));
}

}  // namespace
