// Desktop notifications in the real program. bob's client runs on a session bus of the test's
// own, where a mock notification service (python3-dbusmock) records what it is asked to show;
// alice's window is the active one, so bob's client is not. Each text alice sends raises one
// notification in bob's client, its body as bob's preview preference says: unset (the message
// hidden), sender only, then the message. The preference is written where the program keeps it
// while bob's client is closed, and read when it starts again. Invoking the last notification's
// action brings bob's window forward with alice's chat open, which reads what was unread.
#include <QDirIterator>
#include <QFileInfo>

#include "DesktopNotificationsTestSupport.h"
#include "SmokeFixture.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/UserDefaults.h"

namespace {

using desktopnotificationstest::PrivateBus;
using desktopnotificationstest::RecordedCall;

class SmokeNotification : public smoke::SmokeTest {
 protected:
  // The settings file of bob's profile (its standard suite, named after its bundle identifier).
  QString bobDefaultsFile() const {
    QDirIterator files(root + QStringLiteral("/home/.local/share/dunmar-profiles/bob/config"),
                       {QStringLiteral("*.defaults")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QFileInfo file(files.next());
      if (file.completeBaseName() == file.dir().dirName()) return file.filePath();
    }
    return {};
  }

  // Quits bob's client, stores his preview mode as the program does and starts it again, signed
  // in; alice's window is made the active one again.
  QString restartBobWithPreviewMode(const QString& bobMain, qint64 mode, const QProcessEnvironment& bus,
                                    const QString& aliceMain) {
    EXPECT_TRUE(desktop.focus(bobMain));
    EXPECT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
    EXPECT_TRUE(testsupport::spinUntil([&] { return bob.run.state() == QProcess::NotRunning; }, 30000))
        << qPrintable(bob.output());
    const QString file = bobDefaultsFile();
    EXPECT_FALSE(file.isEmpty()) << "bob's client kept no settings";
    if (file.isEmpty()) return {};
    {
      const auto defaults = platform::UserDefaults::openAt(file);
      // Per-account values are stored under the key, a hyphen and the account.
      const QStringList keys = defaults->dictionaryRepresentation().keys();
      EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [](const QString& key) { return key.endsWith("-bob"); }))
          << "bob's settings are not where the program keeps them";
      EXPECT_TRUE(defaults->setObject(
          QVariant(mode),
          QString::fromLatin1(AccountPreferenceManager::kNotificationPreview) + QStringLiteral("-bob")));
      // As if bob had kept "sign in automatically" on: his client starts signed in.
      defaults->setBool(true, QString::fromLatin1(LoginManager::kAutoLoginKey));
      EXPECT_TRUE(defaults->synchronize());
    }
    start(bob, {QStringLiteral("--profile"), QStringLiteral("bob")}, bus);
    if (HasFatalFailure()) return {};
    QString main;
    const bool signedIn =
        testsupport::spinUntil([&] { return unreadCount(bob, QStringLiteral("bob"), &main) >= 0; }, 90000);
    QStringList titles;
    for (const QString& id : desktop.visibleWindows(bob.app)) titles << desktop.title(id);
    EXPECT_TRUE(signedIn) << "bob's windows: " << qPrintable(titles.join(", ")) << "\n" << qPrintable(bob.output());
    testsupport::spinFor(2000);
    EXPECT_TRUE(desktop.focus(aliceMain));
    testsupport::spinFor(1000);
    return main;
  }

  // alice sends the text; the one notification it raised in bob's client, once his client counts
  // the text as unread.
  std::optional<RecordedCall> sendAndTakeNotification(PrivateBus& bus, const QString& aliceMain, const QString& text) {
    // Counted once bob's history has stopped arriving, so only this text adds to it.
    const int bobUnread = settledUnreadCount(bob, QStringLiteral("bob"));
    EXPECT_GE(bobUnread, 0) << "bob's unread count did not settle";
    const qsizetype before = bus.calls(QStringLiteral("Notify")).size();
    typeAndSend(aliceMain, text);
    EXPECT_TRUE(testsupport::spinUntil([&] { return bus.calls(QStringLiteral("Notify")).size() > before; }, 60000))
        << "no notification for \"" << qPrintable(text) << "\"\n"
        << qPrintable(bob.output());
    EXPECT_TRUE(
        testsupport::spinUntil([&] { return unreadCount(bob, QStringLiteral("bob")) == bobUnread + 1; }, 30000));
    // The notification goes out in the same unit of work that stores the text, before the
    // window counts it: anything more would be there by now.
    testsupport::spinFor(1000);
    const QList<RecordedCall> calls = bus.calls(QStringLiteral("Notify"));
    EXPECT_EQ(calls.size(), before + 1) << "one text, one notification";
    if (calls.size() <= before) return std::nullopt;
    return calls.at(before);
  }
};

TEST_F(SmokeNotification, ATextNotifiesByPreviewModeAndItsActionOpensTheChat) {
  PrivateBus bus;
  ASSERT_TRUE(bus.isUp());
  ASSERT_TRUE(bus.startNotificationMock());
  QProcessEnvironment busEnvironment;
  busEnvironment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString aliceMain = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(aliceMain.isEmpty());
  start(bob, {QStringLiteral("--profile"), QStringLiteral("bob")}, busEnvironment);
  ASSERT_FALSE(HasFatalFailure());
  QString bobMain = signedInClient(bob, QStringLiteral("bob"), password, code);
  ASSERT_FALSE(bobMain.isEmpty());
  testsupport::spinFor(2000);
  // alice's window is the active one from here on: bob's client is in the background.
  openChat(alice, QStringLiteral("alice"), aliceMain);
  ASSERT_FALSE(HasFatalFailure());

  // No preference stored: the message is hidden.
  const auto hidden = sendAndTakeNotification(bus, aliceMain, QStringLiteral("First, with previews hidden"));
  ASSERT_TRUE(hidden);
  const QString title = hidden->args.value(3).toString();
  EXPECT_FALSE(title.isEmpty()) << "the title names alice as bob knows her";
  EXPECT_EQ(hidden->args.value(4).toString(), "You have a new message");
  EXPECT_EQ(qdbus_cast<QStringList>(hidden->args.value(5)), (QStringList{"default", ""}));
  EXPECT_EQ(qdbus_cast<QVariantMap>(hidden->args.value(6)).value("sound-name").toString(), "message-new-instant");

  bobMain = restartBobWithPreviewMode(bobMain, 2, busEnvironment, aliceMain);
  ASSERT_FALSE(bobMain.isEmpty());
  const auto senderOnly = sendAndTakeNotification(bus, aliceMain, QStringLiteral("Second, sender only"));
  ASSERT_TRUE(senderOnly);
  EXPECT_EQ(senderOnly->args.value(3).toString(), title);
  EXPECT_EQ(senderOnly->args.value(4).toString(), QStringLiteral("New message from ") + title);

  bobMain = restartBobWithPreviewMode(bobMain, 3, busEnvironment, aliceMain);
  ASSERT_FALSE(bobMain.isEmpty());
  const QString text = QStringLiteral("Third, the whole message");
  const auto shown = sendAndTakeNotification(bus, aliceMain, text);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->args.value(3).toString(), title);
  EXPECT_EQ(shown->args.value(4).toString(), text);
  screenshot(QStringLiteral("smoke-notification-before-click.png"));

  // The mock numbers its notifications from 1 in the order they came.
  ASSERT_GT(unreadCount(bob, QStringLiteral("bob")), 0);
  const uint id = uint(bus.calls(QStringLiteral("Notify")).size());
  bus.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {id, QStringLiteral("default")});
  EXPECT_TRUE(
      testsupport::spinUntil([&] { return unreadCount(bob, QStringLiteral("bob")) == smoke::kDemoGroupUnread; }, 30000))
      << "the notification's action did not open alice's chat in bob's window\n"
      << qPrintable(bob.output());
  testsupport::spinFor(1000);
  screenshot(QStringLiteral("smoke-notification-clicked.png"));

  for (auto entry : {std::pair{&bob, bobMain}, std::pair{&alice, aliceMain}}) {
    auto* const client = entry.first;
    const auto window = entry.second;
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return client->run.state() == QProcess::NotRunning; }, 30000))
        << qPrintable(client->output());
  }
}

}  // namespace
