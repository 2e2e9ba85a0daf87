// The logout dialog: its three answers, the confirmation before deleting data, and the title
// filled with the account's display name.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Keychain.h"
#include "support/account/AccountTestSupport.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/signin/LogOutViewController.h"

namespace {

class LogOutViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A keychain file of the test's own: tests run in parallel on one Secret Service.
    accounttest::freshKeychain();
    ASSERT_TRUE(LoginManager::instance().setLoginAccountName(QStringLiteral("logout.dialog")));
    ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Ann 100% %@ %d")));
    dialog = std::make_unique<LogOutViewController>();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  }
  void TearDown() override {
    dialog.reset();
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }
  std::unique_ptr<LogOutViewController> dialog;
};

TEST_F(LogOutViewControllerTest, TitleShowsTheDisplayNameUnchangedAndTheLooks) {
  // The name fills the format; its own "%" sequences are not conversions.
  EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Log out of Ann 100% %@ %d"));
  EXPECT_TRUE(dialog->titleLabel()->font().bold());
  EXPECT_EQ(dialog->titleLabel()->font().pixelSize(), 16);
  EXPECT_EQ(dialog->logoutAndClearBtn()->style(), 0);
  EXPECT_EQ(dialog->logoutBtn()->style(), 2);
  EXPECT_EQ(dialog->cancelBtn()->style(), 1);
  EXPECT_EQ(dialog->noBtn()->style(), 1);
  EXPECT_FALSE(dialog->isAlertViewShown());
  EXPECT_TRUE(dialog->grayView()->isHidden());
  EXPECT_TRUE(dialog->alertView()->isHidden());
  testsupport::saveSnapshot(dialog.get(), QStringLiteral("LogOutViewController"));
}

TEST_F(LogOutViewControllerTest, LogoutAndCancelAnswerAtOnce) {
  QSignalSpy logout(dialog.get(), &LogOutViewController::onLogoutBlock);
  QSignalSpy cancel(dialog.get(), &LogOutViewController::onCancelBlock);
  QSignalSpy clear(dialog.get(), &LogOutViewController::onLogoutAndClearBlock);
  QTest::mouseClick(dialog->logoutBtn(), Qt::LeftButton);
  EXPECT_EQ(logout.count(), 1);
  EXPECT_EQ(cancel.count(), 0);
  QTest::mouseClick(dialog->cancelBtn(), Qt::LeftButton);
  EXPECT_EQ(cancel.count(), 1);
  EXPECT_EQ(logout.count(), 1);
  EXPECT_EQ(clear.count(), 0);
}

TEST_F(LogOutViewControllerTest, DeletingDataNeedsTheConfirmationsYes) {
  QSignalSpy clear(dialog.get(), &LogOutViewController::onLogoutAndClearBlock);
  QSignalSpy logout(dialog.get(), &LogOutViewController::onLogoutBlock);

  QTest::mouseClick(dialog->logoutAndClearBtn(), Qt::LeftButton);
  EXPECT_EQ(clear.count(), 0);
  ASSERT_TRUE(dialog->isAlertViewShown());
  EXPECT_TRUE(dialog->grayView()->isVisible());
  EXPECT_EQ(dialog->grayView()->geometry(), dialog->rect());
  testsupport::saveSnapshot(dialog.get(), QStringLiteral("LogOutViewController-confirm"));

  // No goes back to the three choices without answering.
  QTest::mouseClick(dialog->noBtn(), Qt::LeftButton);
  EXPECT_FALSE(dialog->isAlertViewShown());
  EXPECT_EQ(clear.count(), 0);

  QTest::mouseClick(dialog->logoutAndClearBtn(), Qt::LeftButton);
  ASSERT_TRUE(dialog->isAlertViewShown());
  QTest::mouseClick(dialog->yesBtn(), Qt::LeftButton);
  EXPECT_EQ(clear.count(), 1);
  EXPECT_EQ(logout.count(), 0);
}

// Log Out keeps the data and only the deletion removes it: the sentence under the title says
// what each button does, in every language, and the "will be removed" question belongs to the
// deletion's confirmation alone.
TEST_F(LogOutViewControllerTest, EachButtonSaysWhatItDoesWithTheDataInEveryLanguage) {
  for (const char* language : {"en", "ja", "my", "vi", "th", "zh-Hans", "zh-Hant"}) {
    SCOPED_TRACE(language);
    BundleEx::setLanguage(QString::fromLatin1(language));
    LogOutViewController shown;
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    const QString choices = shown.subTitleLabel()->text();
    // The whole sentence fits above the buttons, and the buttons keep their height.
    QLabel* label = shown.subTitleLabel();
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << qPrintable(choices);
    EXPECT_EQ(shown.logoutBtn()->height(), 36);
    EXPECT_LE(shown.logoutBtn()->geometry().bottom(), shown.height());
    EXPECT_TRUE(choices.contains(shown.logoutBtn()->text())) << qPrintable(choices);
    EXPECT_TRUE(choices.contains(shown.logoutAndClearBtn()->text())) << qPrintable(choices);
    EXPECT_NE(choices, shown.alertLabel()->text());
    EXPECT_EQ(shown.alertLabel()->text(), BundleEx::localizedStringForKey(QStringLiteral(
                                              "Do you want to logout? Local data, including account "
                                              "information, contacts and chat history will be removed.")));
    // A translated sentence, never the English one standing in for a missing entry.
    if (QLatin1String(language) != QLatin1String("en")) {
      EXPECT_FALSE(choices.contains(QLatin1String("keeps"))) << qPrintable(choices);
    }
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
