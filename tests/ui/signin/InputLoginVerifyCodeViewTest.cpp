// The two-factor code and forgot-password panel driven with key and mouse events: the checks
// of each mode, the Return key, the error label across mode switches, and its snapshots.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Bundle.h"
#include "ui/signin/InputLoginVerifyCodeView.h"

namespace {

// Drives one shown panel through its own widgets and listens on its signals, following typed text
// to either an error label or a signal that carries the text. The fixture shows a panel of its own
// for each test and waits until it is exposed, because real key and mouse events are sent to it. A
// submit is type(), which replaces the field's text, followed by clickContinue() or a Return key.
// The panel starts in code mode, and the mode in force when the submit comes decides which rule,
// message and signal apply.
QString text(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

// The English sentence is itself the localization key, so it goes through text() before it is
// compared with the label.
const char* const kMismatch =
    "The code you entered doesn't match the one on your phone. Please click the \"Update Code\" button on your phone "
    "and enter the new code.";

class InputLoginVerifyCodeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  // Clearing first keeps the value of an earlier pass from standing in front of the new one. An
  // empty string types nothing and leaves the field empty, which is how the no-input case is made.
  void type(const QString& typed) {
    view.inputCodeTextField()->clear();
    QTest::keyClicks(view.inputCodeTextField(), typed);
  }
  void clickContinue() { QTest::mouseClick(view.continueButton(), Qt::LeftButton); }
  // isVisibleTo() asks whether the label would show if the panel did, so a hidden panel does not
  // by itself make the answer false.
  bool errorShown() const { return view.errorLabel()->isVisibleTo(&view); }

  InputLoginVerifyCodeView view;
};

TEST_F(InputLoginVerifyCodeViewTest, CodeModeAcceptsExactlySixCharactersOfAnyKind) {
  QSignalSpy codes(&view, &InputLoginVerifyCodeView::onContinueCheckCode);
  QSignalSpy emails(&view, &InputLoginVerifyCodeView::onEmailCountinu);
  EXPECT_EQ(view.viewMode(), InputLoginVerifyCodeView::kViewModeCode);
  EXPECT_FALSE(errorShown());
  EXPECT_EQ(view.titleLabel()->text(), text("Two-Factor Authentication Required"));
  EXPECT_EQ(view.descLabel1()->text(), QStringLiteral("1. Open %1 on your phone").arg(platform::Bundle::displayName()));
  EXPECT_TRUE(view.descLabel2()->text().contains("settings_login"));
  EXPECT_EQ(view.inputCodeTextField()->placeholderText(), text("Enter the 6-digit code"));
  testsupport::saveSnapshot(&view, QStringLiteral("InputLoginVerifyCodeView-code"));

  // Five and seven characters sit on either side of the accepted six, and the empty string covers
  // no input. All three get the same message and emit nothing.
  for (const char* wrong : {"12345", "1234567", ""}) {
    SCOPED_TRACE(wrong);
    type(QString::fromLatin1(wrong));
    clickContinue();
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(view.errorLabel()->text(), text("msg_verificode_title"));
  }
  EXPECT_TRUE(codes.isEmpty());
  testsupport::saveSnapshot(&view, QStringLiteral("InputLoginVerifyCodeView-code-not-input"));

  // Six letters pass although the placeholder asks for digits: in code mode the length decides,
  // not the kind of character.
  type(QStringLiteral("abcdef"));
  clickContinue();
  ASSERT_EQ(codes.size(), 1);
  EXPECT_EQ(codes.at(0).at(0).toString(), "abcdef");
  EXPECT_TRUE(emails.isEmpty());
}

TEST_F(InputLoginVerifyCodeViewTest, ReturnInTheFieldContinuesAndIsSwallowed) {
  QSignalSpy codes(&view, &InputLoginVerifyCodeView::onContinueCheckCode);
  type(QStringLiteral("482913"));
  // The event is built by hand so that its accepted flag can be read afterwards; QTest::keyClick()
  // would keep its event to itself. sendEvent() delivers before it returns, so the signal can be
  // counted straight away.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(view.inputCodeTextField(), &press);
  EXPECT_TRUE(press.isAccepted());
  ASSERT_EQ(codes.size(), 1);
  EXPECT_EQ(codes.at(0).at(0).toString(), "482913");
  QTest::keyClick(view.inputCodeTextField(), Qt::Key_Enter);
  EXPECT_EQ(codes.size(), 2);
}

TEST_F(InputLoginVerifyCodeViewTest, EmailModeChecksTheAddressPattern) {
  QSignalSpy emails(&view, &InputLoginVerifyCodeView::onEmailCountinu);
  QSignalSpy codes(&view, &InputLoginVerifyCodeView::onContinueCheckCode);
  view.useForgetPasswordUI();
  EXPECT_EQ(view.viewMode(), InputLoginVerifyCodeView::kViewModeEmail);
  EXPECT_EQ(view.titleLabel()->text(), text("Forgot Password"));
  EXPECT_EQ(view.descLabel1()->text(), text("msg_forget_pwd_tip_1_1"));
  EXPECT_EQ(view.descLabel2()->text(), text("msg_forget_pwd_tip_1_2"));
  EXPECT_EQ(view.descLabel2()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(view.descLabel3()->text().isEmpty());
  EXPECT_EQ(view.inputCodeTextField()->placeholderText(), text("msg_change_email_holder"));

  // These lack a dot in the domain, have a hyphen in it, or have no at sign. The last one is six
  // characters long and would pass in code mode, so its refusal shows that the rule changed with
  // the mode.
  for (const char* wrong : {"bob@example", "bob@exa-mple.com", "123456"}) {
    SCOPED_TRACE(wrong);
    type(QString::fromLatin1(wrong));
    clickContinue();
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(view.errorLabel()->text(), text("msg_email_error"));
  }
  EXPECT_TRUE(emails.isEmpty());
  testsupport::saveSnapshot(&view, QStringLiteral("InputLoginVerifyCodeView-email-error"));

  type(QStringLiteral("bob@example.com"));
  QTest::keyClick(view.inputCodeTextField(), Qt::Key_Return);
  ASSERT_EQ(emails.size(), 1);
  EXPECT_EQ(emails.at(0).at(0).toString(), "bob@example.com");
  EXPECT_TRUE(codes.isEmpty());
}

TEST_F(InputLoginVerifyCodeViewTest, MismatchStaysAcrossCodeModeAndGoesWithEmailMode) {
  QSignalSpy closes(&view, &InputLoginVerifyCodeView::onClose);
  type(QStringLiteral("111111"));
  view.showCodeNotMatch();
  EXPECT_TRUE(errorShown());
  EXPECT_EQ(view.errorLabel()->text(), text(kMismatch));
  testsupport::saveSnapshot(&view, QStringLiteral("InputLoginVerifyCodeView-code-mismatch"));

  QTest::mouseClick(view.closeButton(), Qt::LeftButton);
  EXPECT_EQ(closes.size(), 1);
  // The login window hides the panel and opens it again in code mode: the message and the code
  // typed before are still there.
  view.hide();
  // Asking for code mode while already in it must not clear anything; the switch to e-mail mode
  // further down is what takes the message away.
  view.useVerifyUI();
  view.show();
  EXPECT_TRUE(errorShown());
  EXPECT_EQ(view.errorLabel()->text(), text(kMismatch));
  EXPECT_EQ(view.inputCodeTextField()->text(), "111111");

  view.useForgetPasswordUI();
  EXPECT_FALSE(errorShown());
  testsupport::saveSnapshot(&view, QStringLiteral("InputLoginVerifyCodeView-email"));
  view.resetUI();
  EXPECT_TRUE(view.inputCodeTextField()->text().isEmpty());
}

}  // namespace
