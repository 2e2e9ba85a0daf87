// The application menu as the user meets it: every item titled in every language, About opening
// the about window from the login window and the settings window's pages from the main window,
// the function keys' feature windows, and the version prompt reaching the login window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "RecordTestSupport.h"
#include "TestSupport.h"
#include "app/AppDelegate.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DetectUtil.h"
#include "core/session/LoginManager.h"
#include "platform/Bundle.h"
#include "ui/main/MainViewController.h"
#include "ui/shell/AboutViewController.h"
#include "ui/shell/AboutWindowController.h"
#include "ui/shell/MainWindowController.h"
#include "ui/signin/LoginWindowController.h"
#include "ui/signin/WebLoginViewController.h"

namespace {

// Both language loops below walk this list, one for the menu titles and one for the about page's
// tip, so a code added here is checked in both places.
const QStringList kLanguages{QStringLiteral("en"), QStringLiteral("zh-Hant"), QStringLiteral("zh-Hans"),
                             QStringLiteral("vi"), QStringLiteral("th"),      QStringLiteral("ja"),
                             QStringLiteral("my")};

// The about windows on screen.
QList<AboutWindowController*> shownAboutWindows() {
  QList<AboutWindowController*> shown;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // topLevelWidgets() also lists hidden windows and windows of other types. The cast gives null
    // for another type, and the visibility check leaves out an about window that exists but is
    // closed.
    if (auto* about = qobject_cast<AboutWindowController*>(widget); about && about->isVisible()) shown.append(about);
  }
  return shown;
}

void closeAboutWindows() {
  // The loop runs over a list returned by value, so a window that stops being visible while it
  // closes does not disturb the iteration.
  for (AboutWindowController* about : shownAboutWindows()) about->closeWindow();
  // A deleteLater() normally waits for the event loop. Sending the deferred deletes here, with a
  // null receiver standing for every object, finishes them before the next step of the teardown.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class AppMenuTest : public recordtest::SignedInTest {
 protected:
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    // The hooks and the new-version flag are shared by the whole process, not held per test, so
    // they are put back both before and after each test.
    MainViewController::resetHooksForTesting();
    LoginManager::instance().setHaveNewVersionInStore(false);
  }
  void TearDown() override {
    // The windows go first, while the language and the signed-in session they were built under are
    // still in place; the base fixture ends the session last.
    closeAboutWindows();
    BundleEx::setLanguage(QStringLiteral("en"));
    LoginManager::instance().setHaveNewVersionInStore(false);
    MainViewController::resetHooksForTesting();
    recordtest::SignedInTest::TearDown();
  }

  // Triggers the menu's About and answers the about window that came up.
  AboutWindowController* clickAbout(AppDelegate& delegate) {
    delegate.aboutMenu()->trigger();
    // Waits for exactly one visible about window and answers null on a timeout, so the caller has
    // to check the result before using it.
    if (!testsupport::spinUntil([] { return shownAboutWindows().size() == 1; })) return nullptr;
    return shownAboutWindows().constFirst();
  }
};

TEST_F(AppMenuTest, EveryItemHasATitleInEveryLanguage) {
  for (const QString& language : kLanguages) {
    BundleEx::setLanguage(language);
    // Constructed anew in each pass and only after setLanguage(), so the menu is built with the
    // language already chosen.
    AppDelegate delegate;
    int titled = 0;
    for (QAction* action : delegate.appMenu()->actions()) {
      if (action->isSeparator()) continue;
      EXPECT_FALSE(action->text().trimmed().isEmpty()) << language.toStdString() << " item " << titled;
      // "%@" is a format placeholder; a title that still shows it never had its argument filled
      // in.
      EXPECT_FALSE(action->text().contains(QStringLiteral("%@"))) << action->text().toStdString();
      ++titled;
    }
    // Separators are skipped above, so six counts real items only. An item added to or taken from
    // the menu changes this number.
    EXPECT_EQ(titled, 6) << language.toStdString();
    EXPECT_EQ(delegate.feedbackMenu()->text(), foundation::localized(QStringLiteral("title_feedback")));
    // The comparison before this one would also pass if the lookup merely gave the key back.
    // Comparing with the raw key rules that out.
    EXPECT_NE(delegate.feedbackMenu()->text(), QStringLiteral("title_feedback")) << language.toStdString();
    EXPECT_TRUE(delegate.aboutMenu()->text().contains(platform::Bundle::displayName())) << language.toStdString();
  }
}

TEST_F(AppMenuTest, AboutOpensTheAboutWindowFromTheLoginWindow) {
  AppDelegate delegate;
  auto* login = new LoginWindowController;
  // The window is on the heap and deletes itself when closed, so login must not be used after the
  // close() at the end.
  login->setAttribute(Qt::WA_DeleteOnClose);
  delegate.changeMainWindowController(login);
  login->show();

  AboutWindowController* about = clickAbout(delegate);
  ASSERT_NE(about, nullptr);
  auto* page = qobject_cast<AboutViewController*>(about->contentViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->nameLabel()->text(), platform::Bundle::displayName());
  EXPECT_TRUE(page->versionLabel()->text().contains(DetectUtil::appVersion()));
  EXPECT_TRUE(page->versionTipLabel()->text().contains(platform::Bundle::displayName()));
  // Every label fits the page: nothing is cut off.
  for (QLabel* label : {page->nameLabel(), page->versionLabel(), page->versionTipLabel()}) {
    // geometry() is in the coordinates of the label's parent, so comparing it with the page's own
    // rect relies on the labels being direct children of the page.
    EXPECT_TRUE(page->rect().contains(label->geometry())) << label->text().toStdString();
    // Wrapped text needs more height the narrower the label is, so the height is checked against
    // the label's actual width.
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
  }
  testsupport::saveSnapshot(about, QStringLiteral("AboutWindow"));

  // A second About brings the same window forward.
  delegate.aboutMenu()->trigger();
  // The lists compare pointers: one window is still shown, and it is the one from the first click.
  EXPECT_EQ(shownAboutWindows(), QList<AboutWindowController*>{about});
  login->close();
}

TEST_F(AppMenuTest, MenuItemsAndFunctionKeysOfTheMainWindowOpenTheSettingsPagesAndFeatureWindows) {
  QStringList opened;
  MainViewController::FeatureWindows features;
  // The optional page tells a request for a certain page from a plain one: page 2 is noted as
  // "settings 2", no page as "settings".
  features.showSetting = [&](MainViewController*, std::optional<int> page) {
    opened << (page ? QStringLiteral("settings %1").arg(*page) : QStringLiteral("settings"));
  };
  const auto content = [&](const char* which) {
    // which is captured by value because the outer lambda's parameter is gone by the time this
    // runs. The hook notes its name and hands back the page it was given, so no real feature page
    // is built.
    return [&opened, which](MainViewController*, QWidget* current, const mainview::FeatureRequest&) {
      opened << QString::fromLatin1(which);
      return current;
    };
  };
  features.momentContent = content("moments");
  features.meContent = content("me");
  features.safeboxContent = content("safe box");
  features.boardMeContent = content("kanban");
  MainViewController::setFeatureWindows(features);
  AppDelegate delegate;
  auto* main = new MainWindowController(new MainViewController);
  main->setAttribute(Qt::WA_DeleteOnClose);
  delegate.changeMainWindowController(main);
  main->show();

  delegate.aboutMenu()->trigger();
  delegate.feedbackMenu()->trigger();
  delegate.settingMenu()->trigger();
  // The order follows the three triggers: About asks for page 1, feedback for page 2, and the
  // settings item for no page.
  EXPECT_EQ(opened, (QStringList{"settings 1", "settings 2", "settings"}));
  EXPECT_TRUE(shownAboutWindows().isEmpty()) << "the main window's About is the settings window's page";

  opened.clear();
  // The key monitor, as the finished launch installs it.
  qApp->installEventFilter(&delegate);
  // F1 goes through the settings hook with page 3; F2 to F5 go through the four content hooks, in
  // the order expected below.
  for (const Qt::Key key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5}) QTest::keyClick(main, key);
  EXPECT_EQ(opened, (QStringList{"settings 3", "moments", "me", "safe box", "kanban"}));
  // With a modifier the keys are no shortcut of these.
  opened.clear();
  QTest::keyClick(main, Qt::Key_F1, Qt::ControlModifier);
  QTest::keyClick(main, Qt::Key_F5, Qt::ShiftModifier);
  EXPECT_TRUE(opened.isEmpty()) << opened.join(QStringLiteral(", ")).toStdString();
  // The delegate lives on the stack, so it stops watching the application's events before the
  // window closes and the test ends.
  qApp->removeEventFilter(&delegate);
  main->close();
}

TEST_F(AppMenuTest, AboutPageSaysWhenANewerVersionIsKnownInEveryLanguage) {
  for (const QString& language : kLanguages) {
    BundleEx::setLanguage(language);
    LoginManager::instance().setHaveNewVersionInStore(false);
    AboutViewController current;
    LoginManager::instance().setHaveNewVersionInStore(true);
    // Both tips are read further down while the flag is true, so the comparison needs each page to
    // keep the text it was constructed with.
    AboutViewController outdated;
    EXPECT_EQ(outdated.versionTipLabel()->text(), foundation::localized(QStringLiteral("update_reason_app")));
    EXPECT_NE(current.versionTipLabel()->text(), outdated.versionTipLabel()->text()) << language.toStdString();
    EXPECT_TRUE(current.versionTipLabel()->text().contains(platform::Bundle::displayName())) << language.toStdString();
  }
  // The expected text below is English, while the loop ended in the list's last language.
  BundleEx::setLanguage(QStringLiteral("en"));
  EXPECT_EQ(AboutViewController::versionText(QStringLiteral("2.5.1"), QStringLiteral("310")),
            QStringLiteral("Version 2.5.1 (310)"));
}

TEST_F(AppMenuTest, VersionPromptReachesTheLoginWindow) {
  AppDelegate delegate;
  auto* login = new LoginWindowController;
  login->setAttribute(Qt::WA_DeleteOnClose);
  delegate.changeMainWindowController(login);
  login->show();
  delegate.handleVersionResult(504);
  // Read right after the call with no event loop in between, so the prompt has to be created
  // before handleVersionResult() returns.
  QWidget* prompt = login->contentViewController()->checkVersionWindow();
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(prompt->isVisible());
  // The prompt is closed before the login window, which deletes itself on closing.
  prompt->close();
  login->close();
}

}  // namespace
