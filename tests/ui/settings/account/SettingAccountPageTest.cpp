// The account page against the service emulator: the shown values, saving the name and the bio
// (only the changed value goes out), the limit toast, the copy menu, automatic login, the idle
// limit and logging out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "../SettingsServiceTest.h"
#include "../SettingsUiTestSupport.h"
#include "LabelFit.h"
#include "Placeholders.h"
#include "ServiceEmulator.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/signin/IdleLogout.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/CheckFocusTextField.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/settings/account/SettingAccountViewController.h"
#include "ui/settings/fields/SettingInputTextView.h"
#include "ui/settings/fields/SettingInputView.h"
#include "ui/settings/privacy/PrivacyCheckBox.h"
#include "ui/settings/window/SettingsMainViewController.h"
#include "ui/settings/window/SettingsWindow.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

QString loc(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// Counts the notifications posted under one name while the object lives. The callback writes
// through a captured this, so the object has to stay where it was built, and the destructor
// removes the observer before the counter goes away. Declare it ahead of the action under test,
// since earlier posts are not counted.
class Posted {
 public:
  explicit Posted(const QString& name) {
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        name, {}, nullptr, [this](const platform::Notification&) { ++count; });
  }
  ~Posted() { platform::NotificationCenter::defaultCenter().removeObserver(token_); }
  int count = 0;

 private:
  platform::NotificationCenter::ObserverToken token_;
};

class SettingAccountPageTest : public settingsuitest::SettingsServiceTest {
 protected:
  // Starts each test from the name "Ann" and the bio "old bio". Later checks lean on these values:
  // a save that changes nothing, a refused save that must leave "Ann" stored, and an emptied bio
  // that has to differ from the start.
  void SetUp() override {
    settingsuitest::SettingsServiceTest::SetUp();
    LoginManager::instance().setLoginDisplayName(QStringLiteral("Ann"));
    LoginManager::instance().setLoginStatusMessage(QStringLiteral("old bio"));
  }
  // Builds a page at a fixed size and makes it the active window, so that its fields can take the
  // focus for typing. Set the account values a test needs before calling this; after a later
  // change the page needs reloadInfo(), as the first test does. The caller owns the page.
  std::unique_ptr<SettingAccountViewController> shownPage() {
    auto page = std::make_unique<SettingAccountViewController>();
    page->resize(600, 760);
    page->show();
    QApplication::setActiveWindow(page.get());
    return page;
  }
  // The user ID comes from the preferences filled in by the base fixture, so with 4242 this gives
  // "/brisvane/user/4242/profile". The same path serves to look up recorded requests and to
  // prepare a reply.
  QString profilePath() const {
    return QStringLiteral("/brisvane/user/%1/profile")
        .arg(AccountPreferenceManager::instance().getAccountID(accountName));
  }
  // Gives an empty string while there is no alert window, or one without content, so a test can
  // poll it until the alert appears.
  static QString alertText(SettingAccountViewController& page) {
    auto* window = qobject_cast<PopupAlertWindowController*>(page.alertWindowController());
    return window && window->contentViewController() ? window->contentViewController()->alertLabel()->text()
                                                     : QString();
  }
  // Searches the whole widget tree under the page and counts the toasts that exist at that moment,
  // so an earlier toast that is still there adds to a later count.
  static int toasts(QWidget& page) { return static_cast<int>(page.findChildren<ToastTipView*>().size()); }
};

}  // namespace

TEST_F(SettingAccountPageTest, ShowsTheAccountsValues) {
  AccountPreferenceManager& prefs = AccountPreferenceManager::instance();
  // Each value here takes the fallback route: an empty custom ID gives way to the account name,
  // while the empty email and the phone "0" both read as not set. The idle limit of 600 lies
  // between the offered 300 and 900, so no choice's title fits it.
  prefs.setCustomID(QString(), accountName);
  prefs.setPhone(QStringLiteral("0"), accountName);
  LoginManager::instance().setLoginAccountEmail(QString());
  IdleLogout::idleCheck_setIdeleCheckTime(600);
  const auto page = shownPage();
  EXPECT_EQ(page->nameInputView->getContent(), QStringLiteral("Ann"));
  EXPECT_EQ(page->bioInputTextView->getContent(), QStringLiteral("old bio"));
  EXPECT_EQ(page->idSubLabel->text(), accountName) << "no custom ID: the account name";
  EXPECT_EQ(page->emailSubLabel->text(), loc("not set"));
  EXPECT_EQ(page->phoneSubLabel->text(), loc("not set")) << "a phone of \"0\" is no number";
  // The camera badge on the avatar and the fields' pens are pictures, not characters.
  for (const QAbstractButton* button : {static_cast<QAbstractButton*>(page->clearCaremaButton),
                                        static_cast<QAbstractButton*>(page->nameInputView->editButton),
                                        static_cast<QAbstractButton*>(page->bioInputTextView->editButton)}) {
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_TRUE(button->text().isEmpty()) << button->text().toStdString();
  }
  // A label that shows "not set" holds nothing worth copying, so it gets no menu at all rather
  // than one that would copy the placeholder words.
  EXPECT_EQ(page->showCopyIdMenu(page->phoneSubLabel), nullptr);
  EXPECT_EQ(page->showCopyIdMenu(page->emailSubLabel), nullptr);
  EXPECT_TRUE(page->autoLogoutSettingLabel->text().isEmpty()) << "600 is none of the choices";
  EXPECT_EQ(page->nameAvatarContentView->nameLabel->text(), QStringLiteral("A"));
  EXPECT_TRUE(page->nameInputView->inputTextField->isReadOnly());
  // The height tells whether the row of confirm buttons is open: 0 while the field is only read,
  // 38 while it is being edited.
  EXPECT_EQ(page->nameConfirmButtonContentH(), 0);

  // The explanation says plainly what an idle logout takes with it.
  const QString explanation = page->autoLogoutLabel->text();
  EXPECT_TRUE(explanation.contains(QStringLiteral("deleted"))) << explanation.toStdString();

  QMenu* menu = page->showCopyIdMenu(page->idSubLabel);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().first()->text(), loc("item_msg_copy"));
  menu->actions().first()->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), accountName);
  menu->close();
  prefs.setCustomID(QStringLiteral("ann.lee"), accountName);
  page->reloadInfo();
  // The clipboard still holds the account name from the menu step, so finding "ann.lee" there
  // proves that this direct copy took the label's new text.
  page->onIdCopy(page->idSubLabel);
  EXPECT_EQ(page->idSubLabel->text(), QStringLiteral("ann.lee"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ann.lee"));
}

// Takes one page through four attempts: unchanged, emptied, Enter, and a real save. The first
// three each expect an empty request list for the whole test so far, so the save that does send
// must stay last.
TEST_F(SettingAccountPageTest, NameSaveSendsOnlyTheNickname) {
  Posted reloads(foundation::kReloadProfileNotification);
  const auto page = shownPage();
  const QString logoutTitle = page->logoutButton->text();
  QTest::mouseClick(page->nameInputView->editButton, Qt::LeftButton);
  EXPECT_EQ(page->nameConfirmButtonContentH(), 38);
  EXPECT_FALSE(page->nameConfirmButton->isHidden());

  // Unchanged: editing ends, nothing sent.
  page->onNameConfirmButton();
  EXPECT_EQ(page->nameConfirmButtonContentH(), 0);
  EXPECT_TRUE(page->nameInputView->inputTextField->isReadOnly());
  // Pending work has to run out before the request list is read; otherwise a request still on its
  // way would be missed and the check would pass for nothing.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests(profilePath()).isEmpty());

  // Emptied: nothing at all, the buttons stay.
  QTest::mouseClick(page->nameInputView->editButton, Qt::LeftButton);
  page->nameInputView->setContent(QString());
  page->onNameConfirmButton();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests(profilePath()).isEmpty());
  EXPECT_EQ(page->nameConfirmButtonContentH(), 38);

  // Enter neither saves nor leaves edit mode.
  page->nameInputView->setContent(QStringLiteral("Zoe"));
  page->nameInputView->inputTextField->setFocus();
  QTest::keyClick(page->nameInputView->inputTextField, Qt::Key_Return);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(emulator->requests(profilePath()).isEmpty());
  EXPECT_FALSE(page->nameInputView->inputTextField->isReadOnly());

  page->onNameConfirmButton();
  // The stored name changes only once the service accepts the save, as the refused case shows by
  // keeping "Ann". Waiting for it therefore covers the request and its reply.
  ASSERT_TRUE(testsupport::spinUntil([&] { return LoginManager::instance().loginDisplayName() == "Zoe"; }, 15000));
  // Compares the whole JSON object, so an additional key fails the test just as a wrong nickname
  // does.
  EXPECT_EQ(emulator->lastRequest(profilePath()).value("json").toObject(), (QJsonObject{{"nickname", "Zoe"}}))
      << "the bio is not sent along";
  ASSERT_TRUE(testsupport::drain());
  // The counter has run since before the page was built, so a total of 1 also shows that the three
  // attempts without a save posted no reload.
  EXPECT_EQ(reloads.count, 1);
  EXPECT_EQ(page->nameAvatarContentView->nameLabel->text(), QStringLiteral("Z"));
  EXPECT_EQ(page->nameConfirmButtonContentH(), 0);
  EXPECT_EQ(page->logoutButton->text(), logoutTitle) << "built with the name of its time";
}

// Unlike the name, which is not sent when emptied, an empty bio is a valid value and goes out as
// an empty string.
TEST_F(SettingAccountPageTest, EmptiedBioIsSentAloneAndShowsThePlaceholder) {
  const auto page = shownPage();
  QTest::mouseClick(page->bioInputTextView->editButton, Qt::LeftButton);
  EXPECT_EQ(page->bioConfirmButtonContentH(), 38);
  page->bioInputTextView->setContent(QString());
  page->onBioConfirmButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return LoginManager::instance().loginStatusMessage().isEmpty(); }, 15000));
  EXPECT_EQ(emulator->lastRequest(profilePath()).value("json").toObject(), (QJsonObject{{"bio", ""}}));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(page->bioInputTextView->getContent().isEmpty());
  EXPECT_EQ(page->bioInputTextView->textView->placeHolderString().toPlainText(), loc("not set"));
  EXPECT_EQ(page->bioConfirmButtonContentH(), 0);
}

TEST_F(SettingAccountPageTest, RefusedSaveShowsTheErrorAndKeepsTheTypedText) {
  const auto page = shownPage();
  // The reply must be in place before the confirm button is used. It answers the PUT on the
  // profile path with status 803, which the page turns into the "limit exceeded" alert.
  emulator->respond({{"method", "PUT"}, {"path", profilePath()}, {"json", QJsonObject{{"status", 803}}}});
  QTest::mouseClick(page->nameInputView->editButton, Qt::LeftButton);
  page->nameInputView->setContent(QStringLiteral("Much too popular"));
  page->onNameConfirmButton();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !alertText(*page).isEmpty(); }, 15000));
  EXPECT_EQ(alertText(*page), loc("limit exceeded"));
  // The field keeps the typed text and the confirm row stays open at 38, so the user can shorten
  // the name and try again, while the stored name is still the old one.
  EXPECT_EQ(page->nameInputView->getContent(), QStringLiteral("Much too popular"));
  EXPECT_EQ(page->nameConfirmButtonContentH(), 38);
  EXPECT_EQ(LoginManager::instance().loginDisplayName(), QStringLiteral("Ann"));
}

TEST_F(SettingAccountPageTest, LimitToastForNameAndBio) {
  const auto page = shownPage();
  QTest::mouseClick(page->nameInputView->editButton, Qt::LeftButton);
  // Starts two short of the limit: the first key makes 59 characters and no toast, the second
  // makes 60 and brings the toast, and the third leaves the length at 60.
  page->nameInputView->setContent(QString(58, QLatin1Char('n')));
  // Moves the cursor to the end without selecting, so the keys append; typing over a selection
  // would replace the text and spoil the count.
  page->nameInputView->inputTextField->end(false);
  QTest::keyClick(page->nameInputView->inputTextField, Qt::Key_N);
  EXPECT_EQ(toasts(*page), 0);
  QTest::keyClick(page->nameInputView->inputTextField, Qt::Key_N);
  EXPECT_EQ(toasts(*page), 1) << "the 60th character";
  QTest::keyClick(page->nameInputView->inputTextField, Qt::Key_N);
  EXPECT_EQ(page->nameInputView->getContent().size(), 60) << "the 61st is refused";

  QTest::mouseClick(page->bioInputTextView->editButton, Qt::LeftButton);
  page->bioInputTextView->setContent(QString());
  page->bioInputTextView->textView->setFocus();
  // Pasting goes past the limit in one step instead of key by key: of the 250 characters the first
  // 200 fit and the rest are dropped. The expected toast count of 2 includes the one from the name
  // field.
  QApplication::clipboard()->setText(QString(250, QLatin1Char('b')));
  QTest::keyClick(page->bioInputTextView->textView, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(page->bioInputTextView->getContent().size(), 200);
  EXPECT_EQ(toasts(*page), 2);
}

TEST_F(SettingAccountPageTest, AutomaticLoginIdleLimitAndLogout) {
  // Switched off first so that both clicks have a known result: the label turns the box on, then
  // the box itself turns it off, and the login manager follows each time.
  LoginManager::instance().setAutoLoginEnable(false);
  const auto page = shownPage();
  EXPECT_FALSE(page->loginAutoCheckBox->isChecked());
  QTest::mouseClick(page->loginAutoCheckLabel, Qt::LeftButton);
  EXPECT_TRUE(page->loginAutoCheckBox->isChecked());
  EXPECT_TRUE(LoginManager::instance().getAutoLoginEnable());
  QTest::mouseClick(page->loginAutoCheckBox, Qt::LeftButton);
  EXPECT_FALSE(LoginManager::instance().getAutoLoginEnable());

  QMenu* menu = page->onAutoLoginButton();
  QStringList titles;
  QList<int> seconds;
  for (QAction* action : menu->actions()) {
    titles.append(action->text());
    seconds.append(action->data().toInt());
    EXPECT_FALSE(action->isChecked());
  }
  // Each action carries its limit in seconds, from 300 (five minutes) to 10800 (three hours), and
  // -1 stands for no idle logout. The order matters too, because the first entry is triggered
  // below as the "off" choice.
  EXPECT_EQ(seconds, (QList<int>{-1, 300, 900, 1800, 3600, 10800}));
  EXPECT_EQ(titles.first(), loc("idle_logout_off"));
  menu->actions().first()->trigger();
  menu->close();
  EXPECT_EQ(IdleLogout::idleCheck_getCuurentIdleCheckTime(), -1);
  EXPECT_EQ(page->autoLogoutSettingLabel->text(), loc("idle_logout_off"));

  Posted logout(foundation::kPopupLogoutNotification);
  QTest::mouseClick(page->logoutButton, Qt::LeftButton);
  EXPECT_EQ(logout.count, 1);
}

// The avatar's letter is the name's first character as written, a whole emoji or Thai cluster.
TEST_F(SettingAccountPageTest, TheAvatarsLetterIsAWholeCharacter) {
  // The thumbs-up with its skin tone is two code points in four UTF-16 units, and the Thai cluster
  // is a consonant with two marks in three units. Taking the first QChar would cut both apart. The
  // plain "ann" shows that the letter is not raised to a capital.
  const struct {
    const char* name;
    const char* letter;
  } cases[] = {
      {"\U0001F44D\U0001F3FD Kim", "\U0001F44D\U0001F3FD"},
      {"\u0E01\u0E35\u0E48 friend", "\u0E01\u0E35\u0E48"},
      {"ann", "a"},
  };
  for (const auto& c : cases) {
    LoginManager::instance().setLoginDisplayName(QString::fromUtf8(c.name));
    const auto page = shownPage();
    EXPECT_EQ(page->nameAvatarContentView->nameLabel->text(), QString::fromUtf8(c.letter)) << c.name;
  }
}

// Has no expectations of its own and only saves pictures to look at. The language scope comes
// before the page because the texts are looked up while the page is built.
TEST_F(SettingAccountPageTest, RenderedInTwoLanguages) {
  for (const QString& code : {QStringLiteral("en"), QStringLiteral("my")}) {
    const settingsuitest::LanguageScope language(code);
    const auto page = shownPage();
    testsupport::saveSnapshot(page.get(), QStringLiteral("settings-account-") + code);
  }
}

// In the settings window at its default size, in every language: every label shows its whole text
// and no sentence keeps a hole; the page shows whole without scrolling, down to the log-out button
// (which the scroll bar would still reach on a smaller window); the camera badge sits wholly inside
// the round avatar.
TEST_F(SettingAccountPageTest, FitsTheSettingsWindowInEveryLanguage) {
  for (const QString& code : testsupport::allLanguages()) {
    SCOPED_TRACE(code.toStdString());
    const settingsuitest::LanguageScope language(code);
    SettingsWindow opener;
    opener.open(0, nullptr);
    auto* page = qobject_cast<SettingAccountViewController*>(opener.viewController()->rightViewController());
    ASSERT_TRUE(page);
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll && scroll->widget());
    QWidget* content = scroll->widget();
    QWidget* window = opener.windowController();
    // Sizes and positions mean nothing until the window has been shown and laid out, so the
    // measurements below wait for a visible window and a page with some height.
    ASSERT_TRUE(testsupport::spinUntil([&] { return window->isVisible() && page->height() > 0; }));
    testsupport::drain();

    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // offending labels.
    EXPECT_EQ(testsupport::labelOverflows(*page), QStringList());
    EXPECT_EQ(testsupport::placeholderLeftovers(*page), QStringList());
    const QRect shown(page->mapTo(window, QPoint(0, 0)), page->size());
    EXPECT_TRUE(window->rect().contains(shown)) << "the page stays inside the window";
    QScrollBar* bar = scroll->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 0) << "the page shows whole, unscrolled, at the window's default size";
    const QRect logout(page->logoutButton->mapTo(content, QPoint(0, 0)), page->logoutButton->size());
    EXPECT_LE(logout.bottom(), content->height());
    if (logout.bottom() >= scroll->viewport()->height()) {
      EXPECT_TRUE(bar->isVisible()) << "the page scrolls to what the window cannot show";
      // QRect::bottom() is the last row inside the rectangle, hence the + 1. A button at y 700
      // with height 40 has its bottom at 739, so the scroll range plus the viewport height must
      // reach 740.
      EXPECT_GE(bar->maximum() + scroll->viewport()->height(), logout.bottom() + 1);
    }

    QWidget* host = page->clearCaremaButton->parentWidget();
    ASSERT_TRUE(host);
    // The geometry is relative to the parent, whose half width serves as the circle's radius and
    // centre. The badge's farthest point lies at the distance between the centres plus its own
    // radius. In a host 80 wide, a 20 wide badge at (46, 46) is offset by (16, 16) and reaches
    // about 32.6, within 40; at (56, 56) it would reach about 46.8 and fail.
    const QRectF badge = page->clearCaremaButton->geometry();
    const double radius = host->width() / 2.0;
    const QPointF off = badge.center() - QPointF(radius, radius);
    EXPECT_LE(std::hypot(off.x(), off.y()) + badge.width() / 2.0, radius) << "the badge stays inside the circle";
    testsupport::saveSnapshot(window, QStringLiteral("settings-account-window-") + code);
    bar->setValue(bar->maximum());
    testsupport::saveSnapshot(window, QStringLiteral("settings-account-window-end-") + code);
    opener.closeAll();
  }
}

// An account whose display name is not known yet is named on the log-out button by its account
// name, in every language, rather than leaving the sentence with a hole.
TEST_F(SettingAccountPageTest, LogoutButtonNamesAnAccountWithoutDisplayName) {
  LoginManager::instance().setLoginDisplayName(QString());
  for (const QString& code : testsupport::allLanguages()) {
    SCOPED_TRACE(code.toStdString());
    const settingsuitest::LanguageScope language(code);
    // Built without shownPage() because the title is already set on construction and is checked
    // before the page appears.
    auto page = std::make_unique<SettingAccountViewController>();
    const QString title = page->logoutButton->text();
    EXPECT_EQ(testsupport::placeholderLeftover(title), QString());
    EXPECT_TRUE(title.contains(LoginManager::instance().loginAccountName())) << title.toStdString();
    page->resize(640, 640);
    page->show();
    // The scroll bar clamps the value to its maximum, so the large number just means the very end,
    // where the log-out button is.
    page->findChild<QScrollArea*>()->verticalScrollBar()->setValue(100000);
    testsupport::saveSnapshot(page.get(), QStringLiteral("settings-account-noname-") + code);
  }
}
