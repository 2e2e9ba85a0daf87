// The login window against the emulator: device id and ticket, the QR payload, polling and the
// countdown, the QR sign-in, the ticket's failures, the password form's own checks, and the
// password sign-in typed into the form with its two-factor and forgot-password overlay.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/signin/PasswordLoginModel.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"
#include "ui/foundation/AvoidSelectAllSecureTextField.h"
#include "ui/foundation/AvoidSelectAllTextField.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/signin/InputLoginVerifyCodeView.h"
#include "ui/signin/LoginWindowController.h"
#include "ui/signin/WebLoginViewController.h"

using foundation::localized;

namespace {

// Runs the real login window against an emulator that stands for the service and, through
// control(), for the phone that confirms a ticket or deposits a key archive. Tests prepare the
// account, the keys or canned answers, open the window, wait for the code where they need it, act
// on the widgets and spin the event loop until the outcome shows. Results are then read from three
// places: the widgets, the requests the emulator recorded, and the stored login state. What the
// window asks for as it opens must be prepared before open().
const QString kHostName41 = QStringLiteral("a-computer-name-that-is-41-characters-lon");
const QString kBobEmail = QStringLiteral("bob@example.com");
const QString kBobPassword = QStringLiteral("correct horse");
// This whole sentence is a localization key and goes through localized() before it is compared
// with the overlay's label.
const char* const kCodeMismatch =
    "The code you entered doesn't match the one on your phone. Please click the \"Update Code\" button on your phone "
    "and enter the new code.";

// Hashes the UTF-8 bytes and gives 64 lowercase hex characters.
QString sha256Hex(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A fresh RSA key pair as the account keeps it: Base64 of the PKCS #1 private key and of the
// SubjectPublicKeyInfo public key.
std::pair<QString, QString> makeRsaPair() {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  // Takes over the buffer that OpenSSL allocated: the bytes are copied into the text first and
  // then released, so each encoded key must pass through here exactly once.
  const auto base64 = [](unsigned char* der, int length) {
    const QString text = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(der), length).toBase64());
    OPENSSL_free(der);
    return text;
  };
  // A null pointer tells the i2d functions to allocate the buffer themselves.
  unsigned char* der = nullptr;
  const int privateLength = i2d_PrivateKey(key, &der);
  const QString privateKey = base64(der, privateLength);
  // The lambda got a copy of the pointer, so this one still holds the address of released memory.
  // Left as it is, the next call would write the public key there instead of allocating a new
  // buffer.
  der = nullptr;
  const int publicLength = i2d_PUBKEY(key, &der);
  const QString publicKey = base64(der, publicLength);
  EVP_PKEY_free(key);
  // The public key comes first, and the structured binding at the call depends on that order.
  return {publicKey, privateKey};
}

class LoginWindowTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    if (HasFatalFailure()) return;
    // The name must be exactly one character over the 40 that are sent, so that left(40) drops one
    // character and an uncut name is told apart from a cut one.
    ASSERT_EQ(kHostName41.size(), 41);
    PasswordLoginModel::setHostNameSourceForTesting([] { return kHostName41; });
    // Automatic login starts switched off, so a test that finds it on afterwards knows that the
    // form switched it on.
    LoginManager::instance().setAutoLoginEnable(false);
  }
  void TearDown() override {
    // The window is destroyed before the host name source, the configuration and the engine it
    // works with are put back.
    window.reset();
    PasswordLoginModel::setHostNameSourceForTesting({});
    platform::Bundle::overrideConfigurationFile(QString());
    enginetest::EngineTest::TearDown();
  }

  // The returned controller is owned by the window and is gone once the window is reset. Waiting
  // for exposure runs the event loop, so the first requests may already have been sent when this
  // returns.
  WebLoginViewController* open() {
    window = std::make_unique<LoginWindowController>();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window->contentViewController();
  }
  // Waits until a ticket's code is shown and polled.
  static bool waitForCode(WebLoginViewController* view) {
    // Both conditions are needed: an image alone does not show that its ticket is being asked
    // about, and polling alone does not show that there is a code to scan.
    return testsupport::spinUntil([view] { return view->isPolling() && !view->qrImage().isNull(); }, 15000);
  }
  // Gives an empty object when the request has no JSON body, so the comparisons of its fields then
  // fail instead of crashing.
  QJsonObject lastPollBody() {
    return emulator->lastRequest(QStringLiteral("/web/login")).value(QStringLiteral("json")).toObject();
  }
  // Bob signs in with an e-mail address and a password (the service keeps its SHA-384 digest).
  void giveBobAPassword() {
    // The emulator's present record is read, extended and handed back whole, so that the account's
    // other fields stay. An empty record means that the account is not there.
    QJsonObject bob =
        emulator->control(QStringLiteral("account"), {{QStringLiteral("name"), QStringLiteral("bob")}}).toObject();
    ASSERT_FALSE(bob.isEmpty());
    bob.insert(QStringLiteral("email"), kBobEmail);
    bob.insert(
        QStringLiteral("password"),
        QString::fromLatin1(QCryptographicHash::hash(kBobPassword.toUtf8(), QCryptographicHash::Sha384).toHex()));
    emulator->control(QStringLiteral("addAccount"), bob);
  }
  // keyClicks() adds to what a field already holds, so this expects an empty form with the
  // password still hidden. The login button is clicked without waiting for the outcome; the caller
  // does that.
  static void typeAndLogIn(WebLoginViewController* view, const QString& email, const QString& password) {
    view->emailField()->setFocus();
    QTest::keyClicks(view->emailField(), email);
    view->securePasswordField()->setFocus();
    QTest::keyClicks(view->securePasswordField(), password);
    QTest::mouseClick(view->loginButton(), Qt::LeftButton);
  }
  // The form's controls that the overlay disables, and whether all of them are enabled.
  static bool formEnabled(WebLoginViewController* view) {
    return view->emailField()->isEnabled() && view->securePasswordField()->isEnabled() &&
           view->loginButton()->isEnabled() && view->refreshButton()->isEnabled();
  }
  // This is not the opposite of formEnabled(). With some controls on and others off both give
  // false, so a form that is only partly switched fails whichever check a test makes.
  static bool formDisabled(WebLoginViewController* view) {
    return !view->emailField()->isEnabled() && !view->securePasswordField()->isEnabled() &&
           !view->loginButton()->isEnabled() && !view->refreshButton()->isEnabled();
  }

  std::unique_ptr<LoginWindowController> window;
};

TEST_F(LoginWindowTest, FirstStartFetchesADeviceIdThenShowsAndPollsTheCode) {
  // An empty stored id makes the window ask the service for one. The window is built here by hand
  // because open() would run the event loop, and a ticket could arrive before the first state has
  // been looked at.
  LoginManager::instance().setWebLoginDeviceId(QString());
  window = std::make_unique<LoginWindowController>();
  window->show();
  WebLoginViewController* view = window->contentViewController();
  // Request-again state until a ticket arrives: looked at before the event loop can bring one.
  EXPECT_FALSE(view->isQRCodeShown());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(waitForCode(view));
  const QString deviceId = LoginManager::instance().getWebLoginDeviceId();
  EXPECT_FALSE(deviceId.isEmpty());
  // One request is expected: the id is fetched once, stored, and then used for the ticket, as the
  // next check shows.
  EXPECT_EQ(emulator->requests(QStringLiteral("/web/deviceId")).size(), 1);
  EXPECT_EQ(emulator->lastRequest(QStringLiteral("/web/ticket/login"))
                .value(QStringLiteral("json"))
                .toObject()
                .value(QStringLiteral("deviceId")),
            deviceId);
  EXPECT_TRUE(view->isQRCodeShown());
  EXPECT_TRUE(view->isCountingDown());
  EXPECT_EQ(view->verifyTime(), WebLoginViewController::kVerifySeconds);
  EXPECT_EQ(view->tempUUID(), deviceId);

  // The first poll goes out at once, with the host name cut to 40 characters.
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/web/login"), 1));
  const QJsonObject poll = lastPollBody();
  EXPECT_EQ(poll.value(QStringLiteral("deviceId")), deviceId);
  EXPECT_EQ(poll.value(QStringLiteral("deviceName")), kHostName41.left(40));
  // The ticket id travels in the query of the poll, while the device id and the name are in its
  // body.
  EXPECT_EQ(emulator->lastRequest(QStringLiteral("/web/login"))
                .value(QStringLiteral("query"))
                .toObject()
                .value(QStringLiteral("ticketId")),
            view->tempTicketId());
  testsupport::saveSnapshot(window.get(), QStringLiteral("LoginWindow-qrcode"));
}

TEST_F(LoginWindowTest, QRPayloadIsEncryptedJsonWithTheCutHostName) {
  apitest::useDomainSet(QString());
  // The payload is made by a static function from its three arguments, so this test needs no
  // window and no ticket.
  const QString text =
      WebLoginViewController::qrCodeText(QStringLiteral("ticket-1"), QStringLiteral("device-1"), QStringLiteral("k"));
  ASSERT_FALSE(text.isEmpty());
  // Undoes the layers in reverse order: the outer encoding gives Base64, and the Base64 gives the
  // JSON.
  const QString base64 = PasswordLoginModel::decodeAuthBase64String(text);
  const QJsonObject payload = QJsonDocument::fromJson(QByteArray::fromBase64(base64.toLatin1())).object();
  EXPECT_EQ(payload.value(QStringLiteral("ticketId")), QStringLiteral("ticket-1"));
  EXPECT_EQ(payload.value(QStringLiteral("deviceId")), QStringLiteral("device-1"));
  EXPECT_EQ(payload.value(QStringLiteral("encodeKey")), QStringLiteral("k"));
  EXPECT_EQ(payload.value(QStringLiteral("deviceName")), kHostName41.left(40));
  EXPECT_EQ(payload.value(QStringLiteral("appName")), QStringLiteral("Brisvane"));
  // The five fields above must be the whole payload, so a field added to the code is noticed here.
  EXPECT_EQ(payload.size(), 5);

  // The name in the code depends on the domain set: ST gives the staging name, while Prod gives
  // the same name as the empty set used above.
  apitest::useDomainSet(QStringLiteral("ST"));
  EXPECT_EQ(WebLoginViewController::qrAppName(), QStringLiteral("BrisvaneStaging"));
  apitest::useDomainSet(QStringLiteral("Prod"));
  EXPECT_EQ(WebLoginViewController::qrAppName(), QStringLiteral("Brisvane"));
}

TEST_F(LoginWindowTest, ConfirmedTicketSignsTheAccountInAndLeaves) {
  WebLoginViewController* view = open();
  ASSERT_TRUE(waitForCode(view));
  QTest::mouseClick(view->autoLoginButton(), Qt::LeftButton);
  ASSERT_TRUE(view->checkAutoLogin());

  QSignalSpy leaving(window.get(), &LoginWindowController::openMainWindow);
  // The emulator acts as the phone and confirms the ticket on show for bob. That is why the code
  // had to be waited for first: before then there is no ticket id to hand over.
  emulator->control(QStringLiteral("account.scanTicket"), {{QStringLiteral("ticketId"), view->tempTicketId()},
                                                           {QStringLiteral("name"), QStringLiteral("bob")}});
  // Asks about the ticket at once instead of waiting for the next turn of the polling timer.
  view->checkLogin();
  // Status 1 stops both timers before anything is stored.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->isPolling(); }, 15000));
  // The countdown has to stop together with the polling; if it ran on, it could end and replace
  // the code while the sign-in is still being stored.
  EXPECT_FALSE(view->isCountingDown());
  ASSERT_TRUE(testsupport::spinUntil([&] { return leaving.count() == 1; }, 15000));
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(LoginManager::instance().loginAccountName(), QStringLiteral("bob"));
  AccountPreferenceManager& preferences = AccountPreferenceManager::instance();
  EXPECT_FALSE(preferences.getJWTTokenByAccountName(QStringLiteral("bob")).isEmpty());
  const QString archivePassword = preferences.getLoginVerifyCodeByAccountName(QStringLiteral("bob"));
  EXPECT_EQ(archivePassword.size(), 64);
  EXPECT_TRUE(preferences.getKeyZipStringByAccountName(QStringLiteral("bob")).isEmpty());
  // SetUp() stored false, so the true found here comes from the box ticked above and was saved
  // along with the sign-in.
  EXPECT_TRUE(LoginManager::instance().getAutoLoginEnable());
}

// A keychain that takes no write (a file stands where its folder goes): the confirmed code signs
// nobody in; the window stays with a plain text and offers a new code.
TEST_F(LoginWindowTest, ConfirmedTicketTheKeychainRefusesStaysWithAPlainText) {
  WebLoginViewController* view = open();
  ASSERT_TRUE(waitForCode(view));
  // Kept to show at the end that the refused sign-in left the current account as it was.
  const QString current = LoginManager::instance().loginAccountName();
  const QString workingStore = platform::Keychain::fileStorePath();
  const QString blocker = testsupport::freshDir(QStringLiteral("refusing")) + QStringLiteral("/not-a-folder");
  QFile file(blocker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The store is swapped once the code is on show, so that the sign-in is what meets the refusal
  // and not the requests before it. A path below a regular file cannot be created, whatever rights
  // the test runs with.
  platform::Keychain::useFileStoreForTesting(blocker + QStringLiteral("/keychain.json"));
  // Values cached from the working store would otherwise still be answered from memory.
  AccountPreferenceManager::instance().clearCacheForTesting();

  QSignalSpy leaving(window.get(), &LoginWindowController::openMainWindow);
  emulator->control(QStringLiteral("account.scanTicket"), {{QStringLiteral("ticketId"), view->tempTicketId()},
                                                           {QStringLiteral("name"), QStringLiteral("bob")}});
  view->checkLogin();
  const QString refused = localized(QString::fromLatin1(PasswordLoginModel::kKeychainRefusedText));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return view->incorrectInputLabel()->isVisible() && view->incorrectInputLabel()->text() == refused; },
      15000));
  // The shown text must differ from its key, which proves that the language table has an entry for
  // it.
  EXPECT_NE(refused, QString::fromLatin1(PasswordLoginModel::kKeychainRefusedText));
  EXPECT_FALSE(view->isQRCodeShown());
  EXPECT_TRUE(view->refreshButton()->isVisible());
  // The reload button is its picture, not a text glyph.
  EXPECT_FALSE(view->refreshButton()->icon().isNull());
  EXPECT_TRUE(view->refreshButton()->text().isEmpty());
  // The checks below are about things that must not happen, so work still under way is given the
  // chance to happen first.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(leaving.count(), 0);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(LoginManager::instance().loginAccountName(), current);
  EXPECT_FALSE(LoginManager::instance().checkAccountNameIsInAppAccounts(QStringLiteral("bob")));
  testsupport::saveSnapshot(window.get(), QStringLiteral("LoginWindow-keychain-refused"));

  // The store path is put back before the cache is emptied, so that whatever is read next comes
  // from the working store.
  platform::Keychain::useFileStoreForTesting(workingStore);
  AccountPreferenceManager::instance().clearCacheForTesting();
}

TEST_F(LoginWindowTest, RefusedTicketAsksToReloadAndShowsOneAlert) {
  // The refusal sits in the body: the HTTP status is 200 and the JSON status is 5. It is set up
  // for two requests, one made as the window opens and one by the reload button, and must be there
  // before open() sends the first.
  emulator->respond({{QStringLiteral("method"), QStringLiteral("POST")},
                     {QStringLiteral("path"), QStringLiteral("/web/ticket/login")},
                     {QStringLiteral("status"), 200},
                     {QStringLiteral("times"), 2},
                     {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 5}}}});
  WebLoginViewController* view = open();
  // Moves the window off its first position, so that an alert centred on it differs from one
  // placed by default.
  window->move(10, 20);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->alertWindowController() != nullptr; }, 15000));
  EXPECT_FALSE(view->isQRCodeShown());
  EXPECT_FALSE(view->isPolling());
  PopupAlertWindowController* alert = view->alertWindowController();
  // Over the middle of the login window, not where the window system would put a new window.
  EXPECT_LE((alert->frameGeometry().center() - window->frameGeometry().center()).manhattanLength(), 2)
      << "the alert is at " << alert->x() << "," << alert->y();
  // The status from the body is appended to the general text, so 5 ends up as "(5)" behind it.
  EXPECT_EQ(alert->contentViewController()->alertMsg(),
            QStringLiteral("%1 (5)").arg(localized(QStringLiteral("msg_unknown_error"))));
  testsupport::saveSnapshot(window.get(), QStringLiteral("LoginWindow-reload"));

  // A second failure while the alert is open is not shown.
  QTest::mouseClick(view->refreshButton(), Qt::LeftButton);
  // The total is 2, the refused first request plus the one from the click. Draining afterwards
  // lets the second refusal reach the window before the alert is looked at.
  ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/web/ticket/login"), 2));
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // The same pointer means that the first alert is still the one shown and was not replaced.
  EXPECT_EQ(view->alertWindowController(), alert);
  EXPECT_FALSE(view->isQRCodeShown());
}

TEST_F(LoginWindowTest, CountdownEndStopsPollingAndRefreshStartsAgain) {
  WebLoginViewController* view = open();
  ASSERT_TRUE(waitForCode(view));
  const QString firstTicket = view->tempTicketId();
  // The remaining time is shortened and the tick is called by hand, which saves waiting for the
  // whole countdown. From 2, the first tick leaves the polling on and the second ends it.
  view->setVerifyTime(2);
  view->updateTimerLabel();
  EXPECT_TRUE(view->isPolling());
  view->updateTimerLabel();
  EXPECT_FALSE(view->isPolling());
  EXPECT_FALSE(view->isCountingDown());
  EXPECT_FALSE(view->isQRCodeShown());
  EXPECT_TRUE(view->refreshButton()->isVisible());

  QTest::mouseClick(view->refreshButton(), Qt::LeftButton);
  ASSERT_TRUE(waitForCode(view));
  // Reloading must bring another ticket and not show the expired one again; the countdown then
  // starts from its full length.
  EXPECT_NE(view->tempTicketId(), firstTicket);
  EXPECT_EQ(view->verifyTime(), WebLoginViewController::kVerifySeconds);
  EXPECT_TRUE(view->isQRCodeShown());
}

TEST_F(LoginWindowTest, FormChecksItsFieldsBeforeSigningIn) {
  WebLoginViewController* view = open();
  // With both fields empty the address is complained about first; the password gets its turn once
  // an address is there.
  QTest::mouseClick(view->loginButton(), Qt::LeftButton);
  EXPECT_TRUE(view->incorrectInputLabel()->isVisible());
  EXPECT_EQ(view->incorrectInputLabel()->text(), localized(QStringLiteral("msg_change_email_holder")));

  view->emailField()->setFocus();
  QTest::keyClicks(view->emailField(), QStringLiteral("bob@example.com"));
  // Return in the e-mail field moves on to the password field.
  QTest::keyClick(view->emailField(), Qt::Key_Return);
  EXPECT_TRUE(view->securePasswordField()->hasFocus());
  // Return in the password field submits the form, which now has an address but no password.
  QTest::keyClick(view->securePasswordField(), Qt::Key_Return);
  EXPECT_EQ(view->incorrectInputLabel()->text(), localized(QStringLiteral("msg_enter_passwd")));

  // Show-password carries the text across and the login button reads the field in use.
  QTest::keyClicks(view->securePasswordField(), QStringLiteral("secret"));
  // The click hides the secure field and shows the plain one in its place, so the text has to be
  // copied over for the login to use what was typed.
  QTest::mouseClick(view->showPasswordButton(), Qt::LeftButton);
  EXPECT_TRUE(view->plainPasswordField()->isVisible());
  EXPECT_FALSE(view->securePasswordField()->isVisible());
  EXPECT_EQ(view->plainPasswordField()->text(), QStringLiteral("secret"));
  testsupport::saveSnapshot(window.get(), QStringLiteral("LoginWindow-form"));
}

TEST_F(LoginWindowTest, AutoLoginBoxFollowsTheStoredChoice) {
  // The choice is stored before the window is built, because the box takes its first state from
  // there.
  LoginManager::instance().setAutoLoginEnable(true);
  WebLoginViewController* view = open();
  EXPECT_TRUE(view->checkAutoLogin());
  QTest::mouseClick(view->autoLoginButton(), Qt::LeftButton);
  EXPECT_FALSE(view->checkAutoLogin());
  // The click alone changes the stored choice; no sign-in is needed for it.
  EXPECT_FALSE(LoginManager::instance().getAutoLoginEnable());
}

TEST_F(LoginWindowTest, WrongPasswordShowsTheServicesTextAndLeavesTheFormUsable) {
  giveBobAPassword();
  WebLoginViewController* view = open();
  typeAndLogIn(view, kBobEmail, QStringLiteral("not the password"));
  // The label on its own could appear while the progress view still covers the form, so the wait
  // asks for both.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return view->incorrectInputLabel()->isVisible() && view->hudView() == nullptr; }, 15000));
  EXPECT_EQ(view->incorrectInputLabel()->text(), localized(QStringLiteral("incorrect_password")));
  EXPECT_EQ(emulator->lastRequest(QStringLiteral("/web/login/password"))
                .value(QStringLiteral("json"))
                .toObject()
                .value(QStringLiteral("email")),
            kBobEmail);
  EXPECT_FALSE(view->isVerifyViewShown());
  EXPECT_TRUE(formEnabled(view));
  EXPECT_NE(LoginManager::instance().loginAccountName(), QStringLiteral("bob"));
}

TEST_F(LoginWindowTest, AccountWithoutLocalKeysOpensTheCodeOverlayAndAWrongCodeIsReported) {
  // The password is right in this test, but nothing puts a key pair for bob on this computer, and
  // that is what leads to the overlay instead of the main window.
  giveBobAPassword();
  WebLoginViewController* view = open();
  // The code must already be polled before the sign-in, so that the check under the overlay shows
  // polling that went on and not polling that had yet to begin.
  ASSERT_TRUE(waitForCode(view));
  typeAndLogIn(view, kBobEmail, kBobPassword);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->isVerifyViewShown() && view->hudView() == nullptr; }, 15000));

  InputLoginVerifyCodeView* overlay = view->verifyView();
  EXPECT_EQ(overlay->viewMode(), InputLoginVerifyCodeView::kViewModeCode);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(view->maskView()->geometry(), view->rect());
  EXPECT_EQ(overlay->size(), QSize(630, 368));
  EXPECT_EQ(overlay->geometry().center(), view->maskView()->rect().center());
  EXPECT_TRUE(formDisabled(view));
  EXPECT_TRUE(view->isPolling());  // the QR code is still polled underneath
  testsupport::saveSnapshot(window.get(), QStringLiteral("LoginWindow-verify"));

  // The phone deposits its archive under the code it shows; another code does not open it.
  const QString archive = HashKey::getZipCompressString(
      QStringLiteral("{}"), PasswordLoginModel::encodeAuthBase64String(sha256Hex(QStringLiteral("482913"))));
  // The archive holds an empty JSON object, locked with a password derived from the code 482913:
  // its SHA-256 in hex, encoded once more. Typing 111111 leads to another password, so the archive
  // cannot be opened with it.
  ASSERT_FALSE(archive.isEmpty());
  // The archive has to be deposited before Continue is clicked, because the click is what makes
  // the window fetch it.
  emulator->control(QStringLiteral("maintenance.prepareKeySync"),
                    {{QStringLiteral("name"), QStringLiteral("bob")}, {QStringLiteral("key"), archive}});
  overlay->inputCodeTextField()->setFocus();
  QTest::keyClicks(overlay->inputCodeTextField(), QStringLiteral("111111"));
  QTest::mouseClick(overlay->continueButton(), Qt::LeftButton);
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return overlay->errorLabel()->isVisible() && view->hudView() == nullptr; }, 15000));
  EXPECT_EQ(overlay->errorLabel()->text(), localized(QString::fromLatin1(kCodeMismatch)));
  // One fetch belongs to one click: a wrong code is reported from the archive received and is not
  // tried again by itself.
  EXPECT_EQ(emulator->requests(QStringLiteral("/AccountSystem/dunmar/user_service/key_sync_get")).size(), 1);
  EXPECT_TRUE(view->isVerifyViewShown());
  // Password and address were right, yet the account must not become the current one before the
  // code is right as well.
  EXPECT_NE(LoginManager::instance().loginAccountName(), QStringLiteral("bob"));
  testsupport::saveSnapshot(window.get(), QStringLiteral("LoginWindow-verify-mismatch"));

  // Closing the overlay gives the form back.
  QTest::mouseClick(overlay->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(view->isVerifyViewShown());
  EXPECT_TRUE(formEnabled(view));
}

TEST_F(LoginWindowTest, PublishedAndStoredKeyPairSignsInFromTheFormAndLeaves) {
  giveBobAPassword();
  const auto [publicKey, privateKey] = makeRsaPair();
  AccountPreferenceManager& preferences = AccountPreferenceManager::instance();
  // The same public key is stored here and published at the service below. With this pair in place
  // the sign-in goes straight through, where the test before, without it, ended at the overlay.
  preferences.setDefaultPubkey(publicKey, QStringLiteral("bob"));
  preferences.setDefaultPrikey(privateKey, QStringLiteral("bob"));
  emulator->control(QStringLiteral("keys.setDefaultKey"), {{QStringLiteral("account"), QStringLiteral("bob")},
                                                           {QStringLiteral("defaultKey"), publicKey},
                                                           {QStringLiteral("createDate"), 1700000000000LL}});
  WebLoginViewController* view = open();
  // Listens to the view's own signal, whereas the QR tests listen to the signal of the window
  // around it.
  QSignalSpy leaving(view, &WebLoginViewController::gotoMainWindow);
  typeAndLogIn(view, kBobEmail, kBobPassword);
  ASSERT_TRUE(testsupport::spinUntil([&] { return leaving.count() == 1; }, 15000));
  EXPECT_FALSE(view->isVerifyViewShown());
  EXPECT_FALSE(view->isPolling());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(LoginManager::instance().loginAccountName(), QStringLiteral("bob"));
  EXPECT_FALSE(preferences.getJWTTokenByAccountName(QStringLiteral("bob")).isEmpty());
  // Let the new account's key check end before the fixture takes the service away.
  testsupport::spinUntil([] { return !LoginManager::instance().checkingSyncKey(); }, 15000);
}

TEST_F(LoginWindowTest, ForgotPasswordOverlayAsksForTheAddressAndStaysOpenAfterTheReset) {
  // The service must know the address before the reset is asked for, as the answer expected below
  // is the success message.
  giveBobAPassword();
  WebLoginViewController* view = open();
  QTest::mouseClick(view->forgetPasswordButton(), Qt::LeftButton);
  ASSERT_TRUE(view->isVerifyViewShown());
  InputLoginVerifyCodeView* overlay = view->verifyView();
  EXPECT_EQ(overlay->viewMode(), InputLoginVerifyCodeView::kViewModeEmail);
  EXPECT_TRUE(formDisabled(view));

  overlay->inputCodeTextField()->setFocus();
  QTest::keyClicks(overlay->inputCodeTextField(), kBobEmail);
  QTest::mouseClick(overlay->continueButton(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->alertWindowController() != nullptr; }, 15000));
  EXPECT_EQ(view->alertWindowController()->contentViewController()->alertMsg(),
            localized(QStringLiteral("msg_forget_password_ok")));
  // The reset sends the address as a form field, unlike the password sign-in, whose address is in
  // a JSON body.
  EXPECT_EQ(emulator->lastRequest(QStringLiteral("/AccountSystem/dunmar/user_service/reset_passwd"))
                .value(QStringLiteral("form"))
                .toObject()
                .value(QStringLiteral("email")),
            kBobEmail);
  // Success is reported in an alert of its own and does not close the overlay, so the form behind
  // it is not given back by the reset.
  EXPECT_TRUE(view->isVerifyViewShown());
}

}  // namespace
