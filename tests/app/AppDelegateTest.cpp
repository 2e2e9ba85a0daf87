// The application delegate driven without the start-up sequence: its key-down monitor, window
// switching and menus, the activation checks' timing and the version-check results.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "app/AppDelegate.h"
#include "app/LaunchOnLogin.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/NotificationCenter.h"
#include "ui/contacts/add/AddContactViewController.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/shell/MainWindowController.h"
#include "ui/signin/LoginWindowController.h"
#include "ui/signin/WebLoginViewController.h"

// A content view of one of the classes that handle Esc themselves (the add-contact window's),
// which also answers the version prompt and one menu operation.
class EscHandlingContent : public AddContactViewController {
  Q_OBJECT

 public:
  // Each version prompt the delegate asked for, in order, with the info it passed.
  QList<QVariantMap> prompts;
  int kanbanOpened = 0;
  // Q_INVOKABLE makes the method callable by name through the meta-object, without the caller
  // knowing this class. It returns no widget, and the version test shows that the delegate counts
  // the alert as showing all the same.
  Q_INVOKABLE QWidget* showCheckVersionVC(const QVariantMap& info) {
    prompts.append(info);
    return nullptr;
  }
  Q_INVOKABLE void onOpenKanban() { ++kanbanOpened; }
};

namespace {

// Counts the shortcut notifications posted during its lifetime. The tests read the count straight
// after a key click without running the event loop, so they rely on delivery happening within the
// post.
class ShortcutRecorder {
 public:
  ShortcutRecorder() {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kShortcutPressedNotification, QVariant(), nullptr,
        [this](const platform::Notification&) { ++posts; });
  }
  // The observer captures this object, so it has to be removed before the object goes.
  ~ShortcutRecorder() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  int posts = 0;

 private:
  platform::NotificationCenter::ObserverToken token_ = 0;
};

// A plain window with a text field that keeps the focus.
struct PlainWindow {
  PlainWindow() {
    window.setLayout(new QVBoxLayout);
    field = new QLineEdit(&window);
    window.layout()->addWidget(field);
    window.show();
    // Focus is asked for after show(), once the window can take it.
    field->setFocus();
  }
  QWidget window;
  QLineEdit* field = nullptr;
};

}  // namespace

// Installs the delegate as an application-wide event filter, so that key events sent to any widget
// pass through it first. The filter is taken off in TearDown, before the delegate member is
// destroyed.
class AppDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override { qApp->installEventFilter(&delegate); }
  void TearDown() override { qApp->removeEventFilter(&delegate); }
  AppDelegate delegate;
};

// Each key gets a fresh window and recorder, since the key before has closed its window. Qt
// reports the Command key as ControlModifier on macOS. The closing key is neither posted as a
// shortcut nor typed into the field.
TEST_F(AppDelegateTest, CommandWAndEscCloseAPlainWindow) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case& c : {Case{Qt::Key_W, Qt::ControlModifier}, Case{Qt::Key_Escape, Qt::NoModifier}}) {
    ShortcutRecorder recorder;
    PlainWindow plain;
    QTest::keyClick(plain.field, c.key, c.modifiers);
    EXPECT_FALSE(plain.window.isVisible()) << c.key;
    EXPECT_EQ(recorder.posts, 0) << c.key;
    EXPECT_TRUE(plain.field->text().isEmpty()) << "the key is swallowed";
  }
}

// The counterpart of the plain window: the same Esc leaves this window open and is posted once,
// because its content is an add-contact view.
TEST_F(AppDelegateTest, EscInAViewThatHandlesItIsPostedAndKeepsTheWindow) {
  ShortcutRecorder recorder;
  auto* content = new EscHandlingContent;
  MainWindowController window(content);
  window.show();
  QTest::keyClick(content, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(recorder.posts, 1);
}

// A field that marks Esc as its own (a search field) gets it in any window: the window stays.
TEST_F(AppDelegateTest, EscGoesToAFieldThatTakesIt) {
  // Clears itself on Esc, so an empty text afterwards proves that the key reached the field.
  struct EscClearingField : QLineEdit {
    void keyPressEvent(QKeyEvent* event) override {
      if (event->key() == Qt::Key_Escape) {
        clear();
        event->accept();
        return;
      }
      QLineEdit::keyPressEvent(event);
    }
  };
  ShortcutRecorder recorder;
  auto* content = new EscHandlingContent;
  MainWindowController main(content);
  main.show();
  PlainWindow plain;
  // The two hosts cover both things Esc could do otherwise: in the first it would be posted, in
  // the second it would close the window. The casts give the list one common pointer type.
  for (QWidget* host : {static_cast<QWidget*>(content), &plain.window}) {
    auto* field = new EscClearingField;
    field->setParent(host);
    // This property marks the field as taking Esc itself, so it has to be set before the key is
    // sent.
    field->setProperty(ShortcutKeyUtil::kFieldTakesEscProperty, true);
    field->setText(QStringLiteral("bob"));
    field->show();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(host->window()->isVisible());
  }
  // Checked after both hosts, so neither key press was posted.
  EXPECT_EQ(recorder.posts, 0);
}

// An ordinary key does both: it is typed into the field and counted once. Caps Lock leaves the
// count at 1, which shows that it is not posted at all.
TEST_F(AppDelegateTest, OtherKeysArePostedOnceAndPassedOnCapsLockIsNot) {
  ShortcutRecorder recorder;
  PlainWindow plain;
  QTest::keyClick(plain.field, Qt::Key_A);
  EXPECT_EQ(plain.field->text(), QStringLiteral("a"));
  EXPECT_EQ(recorder.posts, 1);
  QTest::keyClick(plain.field, Qt::Key_CapsLock);
  EXPECT_EQ(recorder.posts, 1);
  EXPECT_TRUE(plain.window.isVisible());
}

// Goes from the login window to a main window and checks the menus after each switch: log-out and
// settings are disabled and feedback is hidden at login, and all three come back with the main
// window.
TEST_F(AppDelegateTest, MenusFollowTheCurrentWindow) {
  auto* login = new LoginWindowController;
  delegate.changeMainWindowController(login);
  EXPECT_FALSE(delegate.logoutMenu()->isEnabled());
  EXPECT_FALSE(delegate.settingMenu()->isEnabled());
  EXPECT_FALSE(delegate.feedbackMenu()->isVisible());

  delegate.changeMainWindowController(nullptr);  // ignored
  EXPECT_EQ(delegate.currentWindowController(), login);

  auto* content = new EscHandlingContent;
  MainWindowController main(content);
  delegate.changeMainWindowController(&main);
  EXPECT_TRUE(delegate.logoutMenu()->isEnabled());
  EXPECT_TRUE(delegate.settingMenu()->isEnabled());
  EXPECT_TRUE(delegate.feedbackMenu()->isVisible());
  // Reaches the content's onOpenKanban, so the counter shows that the menu action was passed to
  // the current window's content.
  delegate.kanbanAction();
  EXPECT_EQ(content->kanbanOpened, 1);
  delegate.menuAboutAction();  // the content has no such operation: nothing happens
  // Deleted after the main window has taken its place, so the delegate's current window is not the
  // one being destroyed.
  delete login;
}

// Time comes from `now`, which the clock callback reads by reference, so moving it needs no
// waiting. The checks are replaced by a counter.
TEST_F(AppDelegateTest, ActivationChecksRunFirstAndAfterMoreThanAnHourAway) {
  const QDateTime start = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
  QDateTime now = start;
  int checks = 0;
  delegate.setClockForTesting([&] { return now; });
  delegate.setActivationChecksForTesting([&] { ++checks; });

  delegate.applicationDidBecomeActive();
  EXPECT_EQ(checks, 1) << "first activation";

  delegate.applicationWillResignActive();
  // The limit itself is excluded: 3600 seconds away runs no checks, while 3601 does.
  now = start.addSecs(3600);
  delegate.applicationDidBecomeActive();
  EXPECT_EQ(checks, 1) << "exactly an hour";

  // There is no second resign call, so the time away is still measured from `start`: 3601 seconds,
  // not the 1 second since the last activation.
  now = start.addSecs(3601);
  delegate.applicationDidBecomeActive();
  EXPECT_EQ(checks, 2);
}

// Walks through the result codes: 504 prompts with type 0 and 503 with type 1, while 506 and -1
// prompt nothing. An open prompt blocks the next one until setAlertShowingToFalse is called.
TEST_F(AppDelegateTest, VersionResultsPromptOnceUntilDismissed) {
  auto* content = new EscHandlingContent;
  MainWindowController main(content);
  delegate.changeMainWindowController(&main);

  delegate.handleVersionResult(506);
  EXPECT_TRUE(content->prompts.isEmpty());
  EXPECT_FALSE(delegate.alertShowing());

  delegate.handleVersionResult(504);
  ASSERT_EQ(content->prompts.size(), 1);
  EXPECT_EQ(content->prompts[0].value(QStringLiteral("type")).toInt(), 0);
  EXPECT_TRUE(delegate.alertShowing());

  // This result is dropped and not kept for later: after the dismissal below, one more 503 brings
  // the count to 2 and not 3.
  delegate.handleVersionResult(503);  // a prompt is showing
  EXPECT_EQ(content->prompts.size(), 1);

  delegate.setAlertShowingToFalse();
  delegate.handleVersionResult(503);
  ASSERT_EQ(content->prompts.size(), 2);
  EXPECT_EQ(content->prompts[1].value(QStringLiteral("type")).toInt(), 1);

  // Dismissed first, so that the missing prompt for -1 is due to the code and not to an alert
  // still showing.
  delegate.setAlertShowingToFalse();
  delegate.handleVersionResult(-1);
  EXPECT_EQ(content->prompts.size(), 2);
  EXPECT_FALSE(delegate.alertShowing());
}

// Runs without the delegate. The path contains a space, so the entry has to keep it intact for the
// check with the same path to succeed.
TEST(LaunchOnLoginTest, TheAutostartEntryFollowsTheSetting) {
  const QString exe = QStringLiteral("/opt/my apps/dunmar");
  ASSERT_TRUE(app::setLaunchOnLoginEnabled(true, exe));
  EXPECT_TRUE(QFile::exists(app::autostartEntryPath()));
  EXPECT_TRUE(app::isLaunchOnLoginEnabled(exe));
  // An entry counts as enabled only for the program it names; another path reads as off although
  // the file exists.
  EXPECT_FALSE(app::isLaunchOnLoginEnabled(QStringLiteral("/other/dunmar")));
  ASSERT_TRUE(app::setLaunchOnLoginEnabled(false, exe));
  EXPECT_FALSE(QFile::exists(app::autostartEntryPath()));
  EXPECT_FALSE(app::isLaunchOnLoginEnabled(exe));
  // Switching off twice still reports success, so callers need not check for the entry first.
  EXPECT_TRUE(app::setLaunchOnLoginEnabled(false, exe)) << "removing a missing entry";
}

#include "AppDelegateTest.moc"

// A session the service ended (its token refused) comes back to the login window saying so; a
// logout the user chose shows no error.
TEST_F(AppDelegateTest, ALogoutForARefusedTokenSaysSoInTheLoginWindow) {
  // The reason key is what produces the message: the same map without it, checked below, gives an
  // empty text.
  const QVariantMap refused{
      {"needlogout", 1},
      {LoginManager::kLogoutReasonKey, QString::fromLatin1(LoginManager::kLogoutReasonTokenRefused)}};
  const QString message = AppDelegate::logoutMessage(refused);
  EXPECT_EQ(message, QStringLiteral("Your session has ended. Please log in again."));
  EXPECT_EQ(AppDelegate::logoutMessage({{"needlogout", 1}}), QString());

  // Login windows are collected and deleted at the end, because each is still the delegate's
  // current window when its round finishes.
  QList<QWidget*> logins;
  // The first round passes the message and the second an empty text, so the label is checked both
  // shown and hidden.
  for (const QString& shown : {message, QString()}) {
    // The main window is the delegate's to close once the login window replaces it.
    delegate.changeMainWindowController(new MainWindowController(new EscHandlingContent));
    delegate.logout(shown);
    auto* login = qobject_cast<LoginWindowController*>(delegate.currentWindowController());
    ASSERT_TRUE(login);
    logins << login;
    QLabel* label = login->contentViewController()->incorrectInputLabel();
    // isVisibleTo asks whether the label would show if the login window did, so the check does not
    // depend on that window being on screen.
    EXPECT_EQ(label->isVisibleTo(login), !shown.isEmpty());
    if (!shown.isEmpty()) {
      EXPECT_EQ(label->text(), shown);
    }
  }
  // The menu bar leaves the login windows before they go.
  MainWindowController last(new EscHandlingContent);
  delegate.changeMainWindowController(&last);
  qDeleteAll(logins);
}
