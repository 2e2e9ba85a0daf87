// The tab bar's feature buttons in the real program: Kanban, Moment, Me and Settings each open
// their window, which closes from its title band and comes back at the next press. Keep, with no
// safe-box key backed up on the service, tells the user to turn syncing on, each time it is pressed.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeFixture.h"

namespace {

// The tab bar's entries stand at its bottom, 60 points each above a 12-point margin; a point in
// the middle of each, from the main window's bottom left corner. Moment shows once the service's
// settings allow it, and Kanban stands above it then.
constexpr int kTabbarMiddle = 36;
constexpr int kSettingsFromBottom = 42;
constexpr int kMeFromBottom = 102;
constexpr int kKeepFromBottom = 162;
constexpr int kMomentFromBottom = 222;
constexpr int kKanbanFromBottom = 282;
// The close button of a drawn title band, from the window's top left corner.
const QPoint kCloseButton(16, 14);
// The OK button of an alert, from its bottom right corner.
const QPoint kAlertOk(-83, -32);

QString shippedText(const QString& file, const QString& key) {
  QFile table(smoke::kSource + QStringLiteral("/resources/i18n/en/%1.json").arg(file));
  if (!table.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(table.readAll()).object().value(key).toString();
}

class SmokeFeatureWindows : public smoke::SmokeTest {
 protected:
  // Presses the tab bar entry; the window of the program titled so (or beginning so) that shows.
  QString press(const QString& main, int fromBottom, const QString& title) {
    EXPECT_TRUE(desktop.focus(main));
    const QRect frame = desktop.geometry(main);
    return windowAfterClick(alice, QPoint(frame.left() + kTabbarMiddle, frame.bottom() + 1 - fromBottom), title);
  }

  bool closeFromTitleBand(const QString& window) {
    if (!desktop.click(desktop.geometry(window).topLeft() + kCloseButton)) return false;
    return testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(window); }, 15000);
  }
};

TEST_F(SmokeFeatureWindows, EachFeatureButtonOpensItsWindowAgainAfterItClosed) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return tabEntryShown(main, kKanbanFromBottom); }, 60000))
      << "the Moment entry did not show (smoke-tabbar.png)";
  settledShot(QStringLiteral("smoke-featurewindows-main.png"));

  struct Button {
    const char* name;
    int fromBottom;
    QString title;
  };
  const std::vector<Button> buttons = {
      {"kanban", kKanbanFromBottom, shippedText(QStringLiteral("mainwindow"), QStringLiteral("Kanban"))},
      {"moment", kMomentFromBottom, shippedText(QStringLiteral("mainwindow"), QStringLiteral("Moment"))},
      {"me", kMeFromBottom, shippedText(QStringLiteral("mainwindow"), QStringLiteral("Me"))},
      {"settings", kSettingsFromBottom, shippedText(QStringLiteral("foundation"), QStringLiteral("setting_tittle"))},
  };
  for (const Button& button : buttons) {
    SCOPED_TRACE(button.name);
    ASSERT_FALSE(button.title.isEmpty());
    const QString window = press(main, button.fromBottom, button.title);
    ASSERT_FALSE(window.isEmpty()) << "no window titled " << qPrintable(button.title) << "\n"
                                   << qPrintable(alice.output());
    settledShot(QStringLiteral("smoke-featurewindows-%1.png").arg(QString::fromLatin1(button.name)));
    ASSERT_TRUE(closeFromTitleBand(window)) << "the window stayed";
    const QString again = press(main, button.fromBottom, button.title);
    ASSERT_FALSE(again.isEmpty()) << "the window did not come back";
    ASSERT_TRUE(closeFromTitleBand(again));
  }

  // Keep: the alert asking to turn syncing on, closed by its OK, and again at the next press.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const QString alert = press(main, kKeepFromBottom, QString());
    ASSERT_FALSE(alert.isEmpty()) << "Keep showed nothing\n" << qPrintable(alice.output());
    settledShot(QStringLiteral("smoke-featurewindows-keep.png"));
    ASSERT_TRUE(desktop.click(desktop.geometry(alert).bottomRight() + kAlertOk));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(alert); }, 15000))
        << "the alert stayed";
  }
}

}  // namespace
