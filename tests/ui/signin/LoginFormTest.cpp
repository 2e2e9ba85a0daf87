// The login form as a user meets it: one product name in every language, the password-reveal
// and check-box images, the error line that moves nothing, Return wherever the focus is, and the
// e-mail remembered after a logout.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDirIterator>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ApiTestSupport.h"
#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Bundle.h"
#include "ui/foundation/AvoidSelectAllSecureTextField.h"
#include "ui/foundation/AvoidSelectAllTextField.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/signin/InputLoginVerifyCodeView.h"
#include "ui/signin/LoginWindowController.h"
#include "ui/signin/WebLoginViewController.h"

using foundation::localized;

namespace {

// Checks the form's texts, drawing, layout and keyboard handling on real login windows, with an
// emulator answering the sign-in requests. Tests about wording build a window without showing it
// and collect its texts, while tests that need focus, clicks or pixels go through open(), which
// shows and activates it. Language and bundle configuration are shared by the whole process and
// are set before the window that should read them is built; TearDown() puts them back after the
// window is gone. Sign-in attempts are counted by the requests that reached the emulator.
const QStringList kLanguages{QStringLiteral("en"), QStringLiteral("zh-Hant"), QStringLiteral("zh-Hans"),
                             QStringLiteral("vi"), QStringLiteral("th"),      QStringLiteral("ja"),
                             QStringLiteral("my")};
// The number of requests recorded under this path is the number of password sign-ins the form has
// tried.
const QString kPasswordPath = QStringLiteral("/web/login/password");

// Every text a widget and its children show.
QStringList shownTexts(QWidget* root) {
  // The title is added by hand because it belongs to the root itself. findChildren() searches the
  // whole tree and includes hidden widgets, so texts that are not on screen at the moment are
  // collected too.
  QStringList texts{root->windowTitle()};
  for (QLabel* label : root->findChildren<QLabel*>()) texts << label->text();
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) texts << button->text();
  for (QLineEdit* field : root->findChildren<QLineEdit*>()) texts << field->placeholderText();
  return texts;
}

// Compares channel by channel, with the tolerance included. Against (0, 215, 144) and the default
// 24, the pixel (20, 200, 150) differs by 20, 15 and 6 and is near, while (0, 190, 144) differs by
// 25 in green and is not.
bool near(QRgb pixel, QColor colour, int tolerance = 24) {
  return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance &&
         qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

class LoginFormTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    // A fatal assertion in the base SetUp() returns from that function alone, so without this
    // check the code below would run on a fixture that was not set up.
    if (HasFatalFailure()) return;
    LoginManager::instance().setAutoLoginEnable(false);
  }
  void TearDown() override {
    // The window goes first, while the language, the configuration and the engine it was built on
    // are still in place.
    window.reset();
    BundleEx::setLanguage(QStringLiteral("en"));
    platform::Bundle::overrideConfigurationFile(QString());
    enginetest::EngineTest::TearDown();
  }

  // The returned controller belongs to the window and dies with it, so a pointer from an earlier
  // call must not be used after the window is reset or replaced. The window has to be active, not
  // just exposed, because hasFocus() is true only inside an active window.
  WebLoginViewController* open() {
    window = std::make_unique<LoginWindowController>();
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window->contentViewController();
  }
  // The window as drawn, with the widget's rectangle in it.
  QImage drawn(QWidget* widget, QRect* where) {
    // Pending layout and paint work runs first, so that the image and the widget's rectangle
    // describe the same state. The rectangle is in window coordinates and is used directly as
    // image pixels, which fits a device pixel ratio of 1.
    QCoreApplication::processEvents();
    const QImage image = window->grab().toImage();
    *where = QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    return image;
  }

  std::unique_ptr<LoginWindowController> window;
};

TEST_F(LoginFormTest, EveryTextNamesTheProgramByItsOwnNameInEveryLanguage) {
  const QString name = platform::Bundle::displayName();
  for (const QString& language : kLanguages) {
    BundleEx::setLanguage(language);
    LoginWindowController login;
    WebLoginViewController* view = login.contentViewController();
    QStringList texts = shownTexts(&login);
    // Each mode puts its own texts into the same labels, so they are collected after each switch;
    // a single pass would see one mode and miss the other.
    view->verifyView()->useVerifyUI();
    texts << shownTexts(view->verifyView());
    view->verifyView()->useForgetPasswordUI();
    texts << shownTexts(view->verifyView());
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QStringLiteral("brisvane"), Qt::CaseInsensitive)) << language.toStdString();
    // A placeholder still readable here means that a format string was shown without its name
    // being filled in.
    EXPECT_FALSE(all.contains(QStringLiteral("%@"))) << language.toStdString();
    // The QR description and the overlay's first step both name the program.
    EXPECT_GE(all.count(name), 3) << language.toStdString() << all.toStdString();
  }
  // Every language table's texts, not only the login window's.
  QDirIterator tables(QStringLiteral(":/i18n"), {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
  int read = 0;
  while (tables.hasNext()) {
    QFile table(tables.next());
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QJsonObject texts = QJsonDocument::fromJson(table.readAll()).object();
    for (auto it = texts.begin(); it != texts.end(); ++it) {
      // A table value can hold more than one text, so each of its forms is looked at rather than
      // the value as a whole.
      for (const QString& text : testsupport::tableForms(it.value())) {
        EXPECT_FALSE(text.contains(QStringLiteral("brisvane"), Qt::CaseInsensitive))
            << table.fileName().toStdString() << ": " << it.key().toStdString();
      }
    }
    ++read;
  }
  // At least 133 tables must have been read. Without this bound the loop would pass just as well
  // if the resource folder were empty or had moved.
  EXPECT_GE(read, 7 * 19);
}

TEST_F(LoginFormTest, TheNameComesFromTheBundle) {
  QFile shipped(QStringLiteral(":/config/bundle.json"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  // One entry is changed in a copy of the shipped configuration, so the other settings the window
  // reads stay as they are. The override has to be in place before the window is built, and
  // TearDown() ends it with an empty path.
  QJsonObject bundle = QJsonDocument::fromJson(shipped.readAll()).object();
  bundle.insert(QStringLiteral("CFBundleDisplayName"), QStringLiteral("Orrelby"));
  const QString path = testsupport::writeFreshFile("bundle", "bundle.json", QJsonDocument(bundle).toJson());
  ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
  LoginWindowController login;
  EXPECT_EQ(login.windowTitle(), QStringLiteral("Orrelby"));
  const QString all = shownTexts(&login).join(QLatin1Char('\n'));
  EXPECT_TRUE(all.contains(QStringLiteral("Open Orrelby on your phone"))) << all.toStdString();
  EXPECT_FALSE(all.contains(QStringLiteral("Dunmar"))) << all.toStdString();
}

TEST_F(LoginFormTest, RevealButtonAndCheckBoxAreDrawnImages) {
  WebLoginViewController* view = open();
  QAbstractButton* reveal = view->showPasswordButton();
  QAbstractButton* box = view->autoLoginButton();
  // No text glyphs: both are images, and the reveal image changes with its state.
  EXPECT_TRUE(reveal->text().isEmpty());
  EXPECT_TRUE(box->text().isEmpty());
  ASSERT_FALSE(reveal->icon().isNull());
  // QIcon has no comparison of its contents, so both states are rendered at the same size and the
  // images are compared. This one has to be taken before the click changes the state.
  const QImage hiddenIcon = reveal->icon().pixmap(20, 20).toImage();
  QTest::mouseClick(reveal, Qt::LeftButton);
  ASSERT_TRUE(reveal->isChecked());
  ASSERT_FALSE(reveal->icon().isNull());
  EXPECT_NE(reveal->icon().pixmap(20, 20).toImage(), hiddenIcon);

  // The checked box: green with a white check mark, its corners the form's background (no
  // pressed panel behind the image).
  QTest::mouseClick(box, Qt::LeftButton);
  ASSERT_TRUE(view->checkAutoLogin());
  QRect rect;
  const QImage image = drawn(box, &rect);
  const QColor background(0xFA, 0xFA, 0xFA);
  // With a tolerance of 6 around 250, each channel may lie between 244 and 255. The green of the
  // checked box, with 0 in red, is far outside, so a fill or panel reaching into a corner is
  // noticed.
  for (const QPoint corner : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()})
    EXPECT_TRUE(near(image.pixel(corner), background, 6)) << QColor(image.pixel(corner)).name().toStdString();
  int green = 0;
  int white = 0;
  // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
  // inclusive bounds.
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      green += near(image.pixel(x, y), QColor(0x00, 0xD7, 0x90)) ? 1 : 0;
      white += near(image.pixel(x, y), Qt::white, 10) ? 1 : 0;
    }
  }
  // More than a third of the box must be green: for a box of 20 by 20 pixels, 400 / 3 gives 133,
  // so at least 134 pixels.
  EXPECT_GT(green, rect.width() * rect.height() / 3);
  EXPECT_GT(white, 8);
  testsupport::saveSnapshot(window.get(), QStringLiteral("LoginForm-checked-revealed"));
}

TEST_F(LoginFormTest, ErrorLineMovesNothingAndFitsInEveryLanguage) {
  WebLoginViewController* view = open();
  QCoreApplication::processEvents();
  // The positions are taken after the pending events have run, so that a first layout still under
  // way is not mistaken for movement caused by the error line.
  const QRect button = view->loginButton()->geometry();
  const QRect options = view->autoLoginButton()->geometry();
  QTest::mouseClick(view->loginButton(), Qt::LeftButton);
  ASSERT_TRUE(view->incorrectInputLabel()->isVisible());
  QCoreApplication::processEvents();
  EXPECT_EQ(view->loginButton()->geometry(), button);
  EXPECT_EQ(view->autoLoginButton()->geometry(), options);
  testsupport::saveSnapshot(window.get(), QStringLiteral("LoginForm-error"));

  // The error texts the form shows fit the line, in every language.
  QLabel* line = view->incorrectInputLabel();
  for (const QString& language : kLanguages) {
    BundleEx::setLanguage(language);
    for (const QString& text :
         {localized(QStringLiteral("msg_change_email_holder")), localized(QStringLiteral("msg_enter_passwd")),
          localized(QStringLiteral("incorrect_password")), localized(QStringLiteral("msg_email_error")),
          localized(QStringLiteral("msg_unknown_error")) + QStringLiteral(" (-1004)")}) {
      // The texts are set on the label directly, which spares provoking each failure.
      // heightForWidth() gives the height the text needs once wrapped at the label's width, so a
      // text that needs one line too many exceeds the label's height.
      line->setText(text);
      EXPECT_LE(line->heightForWidth(line->width()), line->height()) << language.toStdString() << text.toStdString();
    }
  }
}

TEST_F(LoginFormTest, ReturnLogsInWhereverTheFocusIsInTheFormAndOnlyOnce) {
  WebLoginViewController* view = open();
  view->emailField()->setFocus();
  QTest::keyClicks(view->emailField(), QStringLiteral("nobody@example.com"));
  view->securePasswordField()->setFocus();
  QTest::keyClicks(view->securePasswordField(), QStringLiteral("not the password"));

  int expected = 0;
  const auto attemptsReach = [&](int count) {
    return testsupport::spinUntil(
        [&] {
          // An attempt is over when its request has arrived, the progress view is gone and the
          // error is back. The count is compared for equality, so two requests from one Return do
          // not pass as one.
          return emulator->requests(kPasswordPath).size() == count && view->hudView() == nullptr &&
                 view->incorrectInputLabel()->isVisible();
        },
        15000);
  };
  // The check box, the reveal button and the password field: each Return is one attempt.
  for (QWidget* control :
       {static_cast<QWidget*>(view->autoLoginButton()), static_cast<QWidget*>(view->showPasswordButton()),
        static_cast<QWidget*>(view->plainPasswordField())}) {
    // The click on the reveal button swaps the password fields, which is why the plain field, not
    // the secure one, comes last in the list. For that field the cast gives null and there is no
    // click.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) QTest::mouseClick(button, Qt::LeftButton);
    control->setFocus();
    ASSERT_TRUE(control->hasFocus());
    // The error of the previous pass would otherwise still be visible and satisfy the wait before
    // the new attempt has failed.
    view->incorrectInputLabel()->hide();
    QTest::keyClick(control, Qt::Key_Return);
    ASSERT_TRUE(attemptsReach(++expected)) << control->metaObject()->className();
  }
  // A surplus request could still be on its way when the wait above ends. After draining, the
  // count must still be 3, one for each control.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(kPasswordPath).size(), expected);
  // Return in the e-mail field still moves on to the password, without an attempt.
  view->emailField()->setFocus();
  QTest::keyClick(view->emailField(), Qt::Key_Return);
  EXPECT_TRUE(view->plainPasswordField()->hasFocus());
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(emulator->requests(kPasswordPath).size(), expected);
}

TEST_F(LoginFormTest, EmailOfTheLastAccountIsShownAfterALogoutAndForgottenWithItsData) {
  // Zoë signed in on this computer with her e-mail address, as sign-in leaves it.
  const QString email = QStringLiteral("zoe@example.com");
  addAccount(QStringLiteral("zoe"));
  ASSERT_TRUE(AccountPreferenceManager::instance().setEmail(email, QStringLiteral("zoe")));
  LoginManager::instance().addAccountNameToInAppAccounts(QStringLiteral("zoe"));
  signIn(QStringLiteral("zoe"));
  {
    // At the next start, the account still the current one, the address is filled in.
    WebLoginViewController* view = open();
    // The address may be filled in after the window opens, so the field is waited for rather than
    // read once.
    ASSERT_TRUE(testsupport::spinUntil([&] { return view->emailField()->text() == email; }));
    window.reset();
  }

  // With false the account's data stays, and the remembered address with it; the call with true
  // further down removes both.
  LoginManager::instance().logoutCurrentAccount(false);
  WebLoginViewController* view = open();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->emailField()->text() == email; }));
  EXPECT_EQ(window->windowTitle(), email + QStringLiteral(" — ") + platform::Bundle::displayName());
  testsupport::saveSnapshot(window.get(), QStringLiteral("LoginForm-remembered"));
  window.reset();

  // "Logout and delete data" forgets it.
  LoginManager::instance().addAccountNameToInAppAccounts(QStringLiteral("zoe"));
  LoginManager::instance().logoutCurrentAccount(true);
  view = open();
  // An address that does not appear cannot be waited for. Pending work is run to its end first, so
  // that the empty field means forgotten and not merely not filled in yet.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(view->emailField()->text().isEmpty());
  EXPECT_EQ(window->windowTitle(), platform::Bundle::displayName());
}

}  // namespace
